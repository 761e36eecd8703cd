// Hover looks that follow the display's real pointer: the list box's hover and
// open frames and the sideways bar's dimming. These suites run alone
// (Pointer*), so that no other test's window comes under the pointer.

#include "KitTestSupport.h"

#include "ui/foundation/KVSimpleComboBox.h"
#include "ui/foundation/KVSliderH.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Runs messages between polls until done holds, for at most 2000 turns, and reports whether it
// came to hold, so that callers can assert on the result.
bool waitFor (const std::function<bool()>& done)
{
    // Generous: the pointer's events come through the display's queue.
    for (int i = 0; i < 2000; ++i)
    {
        if (done())
            return true;
        kittest::runMessages (10);
    }
    // The last turn's messages may have brought the awaited state, so it is asked once more.
    return done();
}

// Moves the real pointer and returns before the component hears of it, so the test waits on
// isMouseOver before it paints.
void movePointerTo (juce::Component& c)
{
    juce::Desktop::getInstance().setMousePosition (c.getScreenBounds().getCentre());
}
} // namespace

TEST (PointerHover, TheListBoxAndTheSidewaysBarShowTheirHoverLookOnlyUnderThePointer)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "needs a display (the test script starts Xvfb)";
    juce::Component window;
    window.setBounds (200, 200, 300, 120);
    KVSimpleComboBox box (nullptr, kittest::strip (40, 26, 3));
    box.addItem ("one", 1);
    box.setBounds (10, 10, 40, 26);
    KVSliderH bar (nullptr, kittest::strip (40, 5, 96), nullptr, 0, 1.0);
    bar.setRange (0.0, 1.0, 0.0);
    bar.setBounds (150, 10, 40, 26);
    juce::Component away;
    away.setBounds (150, 70, 40, 40);
    // The casts give the list one element type, without which its type could not be deduced.
    for (auto* c : { (juce::Component*) &box, (juce::Component*) &bar, &away })
        window.addAndMakeVisible (c);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (waitFor ([&] { return window.isShowing(); }));

    auto boxFrame = [&] { return kittest::frameAt (kittest::paint (box), 20, 13); };
    auto barAlpha = [&] { return (int) kittest::paint (bar).getPixelAt (20, 12).getAlpha(); };

    // The pointer may lie anywhere at the start, so it is first parked on a plain component to get
    // the resting looks.
    movePointerTo (away);
    ASSERT_TRUE (waitFor ([&] { return away.isMouseOver (true); })) << "the pointer did not reach the window";
    EXPECT_EQ (boxFrame(), 0);
    EXPECT_EQ (barAlpha(), 255);

    movePointerTo (box);
    ASSERT_TRUE (waitFor ([&] { return box.isMouseOver (true); }));
    EXPECT_EQ (boxFrame(), 1) << "hover";

    movePointerTo (bar);
    ASSERT_TRUE (waitFor ([&] { return bar.isMouseOver (true); }));
    // Full alpha times 0.75 is 191.25; the tolerance of 2 takes up rounding.
    EXPECT_NEAR (barAlpha(), 191, 2) << "dimmed to 0.75 under the pointer";
    EXPECT_EQ (boxFrame(), 0) << "the box is at rest again";

    movePointerTo (away);
    ASSERT_TRUE (waitFor ([&] { return ! bar.isMouseOver (true); }));
    EXPECT_EQ (barAlpha(), 255);

    movePointerTo (box);
    ASSERT_TRUE (waitFor ([&] { return box.isMouseOver (true); }));
    box.showPopup();
    ASSERT_TRUE (waitFor ([&] { return box.isPopupActive(); }));
    EXPECT_EQ (boxFrame(), 2) << "open under the pointer";
    // The popup is closed, and its closing waited for, before the window that holds its box leaves
    // the desktop.
    box.hidePopup();
    ASSERT_TRUE (waitFor ([&] { return ! box.isPopupActive(); }));
    window.removeFromDesktop();
}
