#include "KitGallery.h"
#include "KitTestSupport.h"
#include "support/ProcessorFixture.h"
#include "ui/foundation/KVAlertWindow.h"

#include <gtest/gtest.h>

namespace
{
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}
} // namespace

TEST (KitGallery, DrawsEveryWidgetAndFollowsTheParameters)
{
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    KitGallery gallery (*fixture.processor, list);
    const auto before = gallery.render();
    ASSERT_EQ (before.getWidth(), KitGallery::galleryWidth);

    // Not blank: many colours, not one flat fill.
    juce::SortedSet<juce::uint32> colours;
    for (int y = 0; y < before.getHeight(); y += 3)
        for (int x = 0; x < before.getWidth(); x += 3)
            colours.add (before.getPixelAt (x, y).getARGB());
    EXPECT_GT (colours.size(), 200);

    fixture.processor->setParameterFromGUI (2, 0.1f, nullptr);    // master volume: knob, read-out, meters
    fixture.processor->setParameterFromGUI (9, 1.0f, nullptr);    // doubling on: the lamp lights
    fixture.processor->setParameterFromGUI (32, 5.0f, nullptr);   // another quantize
    list.refreshFlaggedWidgets();
    const auto after = gallery.render();
    EXPECT_GT (differingPixels (before, after), 500);
}

TEST (KitGallery, ShowsTheProductsOwnAlertBox)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "an alert box is a window and needs a display (the test script starts Xvfb)";
    ProcessorFixture fixture;
    KitGallery gallery (*fixture.processor, fixture.processor->getParameterList());
    const auto shown = gallery.render().getClippedImage (KitGallery::alertBoxArea());

    // The same question in a box of its own, over the gallery's backdrop.
    KVAlertWindow box ("Unsaved chords", juce::translate ("Unsaved changes will be lost. Do you want to proceed?"), true);
    box.removeFromDesktop();
    juce::Image own (juce::Image::ARGB, box.getWidth(), box.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (own);
        g.fillAll (juce::Colour (0xffe2e4e7));
        box.paintEntireComponent (g, true);
    }
    ASSERT_EQ (shown.getBounds(), own.getBounds());
    EXPECT_EQ (differingPixels (shown, own), 0) << "the gallery draws the alert box the product shows";
    EXPECT_GT (differingPixels (shown, juce::Image (juce::Image::ARGB, 460, 180, true)), 20000) << "not an empty place";
}
