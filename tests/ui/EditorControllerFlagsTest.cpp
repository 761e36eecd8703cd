// What the controller's refresh does to the open editor for the flags that
// concern the riff page and the floating windows, and the update check the
// editor starts when it opens.

#include "params/LocalParameters.h"
#include "plugin/LocalAppInfo.h"
#include "plugin/LocalPluginController.h"
#include "presets/KVProperty.h"
#include "presets/KVUpdateCheck.h"
#include "support/ProcessorFixture.h"
#include "ui/KitTestSupport.h"
#include "ui/pages/editor/KNGMainPanel.h"
#include "ui/pages/editor/KVMidiKeyboardComponent.h"
#include "ui/pages/editor/Kgrt3AudioProcessorEditor.h"
#include "ui/pages/riff/KVBendMap.h"
#include "ui/pages/riff/KVRiffCommandBar.h"
#include "ui/pages/riff/KVRiffMapV2.h"
#include "ui/pages/riff/KVRiffDicePanelV3.h"
#include "ui/pages/riff/KVRiffPanelV3.h"
#include "ui/pages/settings/KVSampleEditorWindowV1.h"
#include "ui/pages/settings/KVSettingsPanelV1.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
/** An open editor on the riff page, noted by the controller. */
struct OpenEditor
{
    OpenEditor()
    {
        editor.reset (fixture.processor->createEditorIfNeeded());
        view = dynamic_cast<Kgrt3AudioProcessorEditor*> (editor.get());
        if (view != nullptr)
            view->showPage ("riff");
        controller().timerCallback();
    }
    ~OpenEditor() { editor.reset(); }

    KGLocalPluginController& controller() { return fixture.processor->getPluginController(); }
    KVRiffPanelV3& riffPage() { return dynamic_cast<KVRiffPanelV3&> (*view->findPage ("riff")); }
    KNGParameterList& list() { return fixture.processor->getParameterList(); }

    ProcessorFixture fixture;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    Kgrt3AudioProcessorEditor* view = nullptr;
};
} // namespace

TEST (EditorControllerFlags, TheHostsTempoReachesTheRiffPagesTempoLabel)
{
    OpenEditor e;
    ASSERT_NE (e.view, nullptr);
    auto& label = *e.riffPage().getCommands().hostTempoLabel;
    const auto before = label.getText();
    for (double bpm : { 97.6, 143.0 })
    {
        e.fixture.processor->updateBpm (bpm, 4);   // as a block with the host's new tempo does
        e.controller().timerCallback();
        EXPECT_EQ (label.getText(), juce::String ((int) bpm)) << "was " << before;
    }
}

TEST (EditorControllerFlags, TheRiffPagesChoicesFollowTheRiffer)
{
    OpenEditor e;
    ASSERT_NE (e.view, nullptr);
    auto& page = e.riffPage();
    auto& riffer = *e.list().riffer;
    const struct { int quantize, timeSignature; } cases[] = { { 1, 3 }, { 4, 0 } };
    for (const auto& c : cases)
    {
        riffer.quantize = c.quantize;
        riffer.timeSignature = c.timeSignature;
        e.controller().raiseGuiFlag (kgFlagRiffBoxes);
        e.controller().timerCallback();
        EXPECT_EQ (page.getQuantizeBox().getSelectedId(), c.quantize + 1);
        EXPECT_EQ (page.getTimeSignatureBox().getSelectedId(), c.timeSignature + 1);
    }
}

TEST (EditorControllerFlags, TheAlwaysOnTopSettingReachesEveryFloatingWindow)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "no display";
    OpenEditor e;
    ASSERT_NE (e.view, nullptr);
    e.view->setVisible (true);
    e.view->addToDesktop (0);
    e.list().dialogsOnTop = true;

    // The bend editor opens on the first selected note when it is a string
    // note: the only note of the riff, selected on the grid (the default riff's
    // strummed chords would come first).
    auto& riffer = *e.list().riffer;
    riffer.editedRiff->clear();
    auto* note = riffer.addNote (4, 2, 5, 90, false);
    ASSERT_NE (note, nullptr);
    ASSERT_EQ (note->kind, KVRiffNote::stringNote);
    note->end = 7;
    riffer.riffModified();
    // The page takes the changed riff at the controller's tick, which resets
    // the grid's selection: select after it, and open before another tick.
    e.riffPage().applyGuiFlag (kgFlagRiffChanged);
    e.controller().timerCallback();
    e.riffPage().getGrid().selectAll();
    e.riffPage().openBendMap();
    e.riffPage().openDicePanel();
    e.view->openSettings (true);
    e.view->openSampleEditor (true);
    const std::pair<const char*, juce::Component*> windows[] = {
        { "dice", e.riffPage().getDicePanel() }, { "bend", e.riffPage().getBendMap() },
        { "settings", e.view->getSettingsWindow() }, { "sample editor", e.view->getSampleEditorWindow() } };
    for (const auto& [name, window] : windows)
    {
        ASSERT_NE (window, nullptr) << name;
        ASSERT_TRUE (window->isOnDesktop()) << name << " floats in a window of its own";
        EXPECT_TRUE (window->isAlwaysOnTop()) << name << " opens on top while the setting is on";
    }

    for (bool onTop : { false, true, false })
    {
        e.list().dialogsOnTop = onTop;   // as the Display page's switch does, before raising the flag
        e.controller().raiseGuiFlag (kgFlagAlwaysOnTop);
        e.controller().timerCallback();
        for (const auto& [name, window] : windows)
            EXPECT_EQ (window->isAlwaysOnTop(), onTop) << name;
    }
    e.view->closeSettings (false);
    kittest::runMessages (20);
}

TEST (EditorControllerFlags, TheKeyboardSkinFlagRedrawsTheKeysInTheChosenSkin)
{
    OpenEditor e;
    ASSERT_NE (e.view, nullptr);
    e.view->showPage ("main");
    auto* main = e.view->getMainPanel();
    ASSERT_NE (main, nullptr);
    auto& keys = *main->keyboardViewport;

    // The longest dark run down from the top of any column: the dark keys' length.
    auto darkKeyLength = [] (const juce::Image& image) {
        int longest = 0;
        for (int x = 0; x < image.getWidth(); ++x)
        {
            int run = 0;
            while (run < image.getHeight() && image.getPixelAt (x, run).getPerceivedBrightness() < 0.25f)
                ++run;
            longest = juce::jmax (longest, run);
        }
        return longest;
    };
    ASSERT_EQ (e.list().keyboardSkin, 1);
    const auto before = kittest::paint (keys);
    e.list().keyboardSkin = 2;   // as the Display page's box does, before raising the flag
    e.controller().raiseGuiFlag (kgFlagKeyboardSkin);
    e.controller().timerCallback();
    const auto after = kittest::paint (keys);
    EXPECT_EQ (keys.getHeight(), 130);
    EXPECT_LT (darkKeyLength (after), darkKeyLength (before)) << "the second skin's dark keys are shorter";

    e.list().keyboardSkin = 1;
    e.controller().raiseGuiFlag (kgFlagKeyboardSkin);
    e.controller().timerCallback();
    const auto back = kittest::paint (keys);
    ASSERT_EQ (back.getBounds(), before.getBounds());
    int differing = 0;
    for (int y = 0; y < back.getHeight(); ++y)
        for (int x = 0; x < back.getWidth(); ++x)
            differing += back.getPixelAt (x, y) != before.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0) << "the first skin again, key for key";
}

// A tip under a resting pointer needs the real pointer (and JUCE shows tips
// only while the process holds the display's focus, which the pointer gives it
// under the test display's window manager): a suite run alone.
TEST (PointerTooltips, ATipAppearsUnderARestingPointerOnlyWhileTipsAreOn)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "no display";
    OpenEditor e;
    ASSERT_NE (e.view, nullptr);
    e.view->showPage ("main");
    e.view->setVisible (true);
    e.view->addToDesktop (0);
    e.view->toFront (true);
    auto& window = e.view->getTooltipWindow();
    const auto restOn = [&] (Kgrt3AudioProcessorEditor::PageButton b) {
        juce::Desktop::setMousePosition (e.view->getPageButton (b).getScreenBounds().getCentre());
    };
    // Rests the pointer on the button and waits for a tip to show (or, with a
    // short deadline, to stay away). The pointer is put back on the button
    // while it waits: the window manager may still be placing the window,
    // which moves the button from under a pointer put there once.
    const auto tipWithin = [&] (Kgrt3AudioProcessorEditor::PageButton b, int milliseconds) {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        restOn (b);
        while (! window.isVisible() && juce::Time::getMillisecondCounter() < end)
        {
            kittest::runMessages (50);
            restOn (b);
        }
        return window.isVisible();
    };
    const auto switchTips = [&] (bool off) {
        e.list().tooltipsOff = off;   // as the Display page's switch does, before raising the flag
        e.controller().raiseGuiFlag (kgFlagTooltips);
        e.controller().timerCallback();
    };

    ASSERT_TRUE (tipWithin (Kgrt3AudioProcessorEditor::mainButton, 30000)) << "tips are on at first";
    switchTips (true);
    EXPECT_FALSE (window.isVisible()) << "the tip showing goes";
    EXPECT_FALSE (tipWithin (Kgrt3AudioProcessorEditor::strumButton, 4000))
        << "no tip under a resting pointer while tips are off (the delay is 1 s)";
    switchTips (false);
    EXPECT_TRUE (tipWithin (Kgrt3AudioProcessorEditor::riffButton, 30000)) << "tips again once on";
    switchTips (true);
}

TEST (EditorControllerFlags, OpeningTheEditorAsksTheUpdateServerOnce)
{
    // A first instance of the process installs its settings (the server
    // included) before the key below is set, as a user's settings stand.
    {
        ProcessorFixture first;
    }
    const auto app = LocalAppInfo::getInstance().getAppName();
    KVProperty::setKey ("info", app, "UpdateServer", "updates.korvane.example");
    KVUpdateCheck::resetForTesting();
    std::atomic<int> asked { 0 };
    KVUpdateCheck::setFetchFunction ([&asked] (const juce::URL&, juce::String& reply) {
        ++asked;
        reply = "3.5.0";
        return true;
    });
    {
        OpenEditor e;
        ASSERT_NE (e.view, nullptr);
        ASSERT_TRUE (KVUpdateCheck::waitUntilFinished (2000));
        EXPECT_EQ (asked.load(), 1);
    }
    {
        OpenEditor again;   // once per process
        ASSERT_TRUE (KVUpdateCheck::waitUntilFinished (2000));
        EXPECT_EQ (asked.load(), 1);
    }
    KVUpdateCheck::setFetchFunction (nullptr);
    KVUpdateCheck::resetForTesting();
    KVProperty::setKey ("info", app, "UpdateServer", "");
}

