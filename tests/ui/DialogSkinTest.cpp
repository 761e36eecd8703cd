// Every question, prompt, alert, dialog and window the editor can open is
// drawn in the white skin: alerts are the product's white alert box, dialogs
// and windows take the white skin themselves, whichever window holds them.

#include "KitTestSupport.h"

#include "generators/KVRiff.h"
#include "support/ProcessorFixture.h"
#include "ui/foundation/KVAlertWindow.h"
#include "ui/foundation/KVAlertWindowComponentWhite.h"
#include "ui/foundation/KVAutomationWindowV1.h"
#include "ui/foundation/KVKnob.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVPictures.h"
#include "ui/pages/riff/KVRiffLoadWindowV1.h"
#include "ui/pages/riff/KVRiffSaveWindowV1.h"
#include "ui/pages/settings/FXPresetSaveDialog.h"
#include "ui/pages/settings/GlobalPresetSaveDialog.h"
#include "ui/pages/settings/KVPresetLoadingWindow.h"
#include "ui/pages/settings/KVSampleEditorWindowV1.h"
#include "ui/pages/settings/KVSettingsPanelV1.h"
#include "ui/pages/settings/PresetContent.h"
#include "ui/pages/strum/KVChordFileLoadWindowV1.h"
#include "ui/pages/strum/KVChordFileSaveWindowV1.h"
#include "ui/pages/strum/KVSEQPatternLoadWindowV1.h"
#include "ui/pages/strum/KVSEQPatternSaveWindowV1.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
/** What in a dialog is not white-skinned: the dialog itself when it is not
    drawn by the white skin, and any alert box in it that is not ours. */
juce::String notWhite (juce::Component& dialog)
{
    // An empty result means nothing was wrong. Each finding adds a line of its own, so one failure
    // lists them all.
    juce::String found;
    // A component without a look of its own takes its nearest parent's, or else the default one. A
    // dialog built here with no parent therefore passes only through its own look or the default.
    if (dynamic_cast<KVLookAndFeelWhite*> (&dialog.getLookAndFeel()) == nullptr)
        found << typeid (dialog).name() << " \"" << dialog.getName() << "\" is not in the white skin\n";
    // A std::function rather than auto, because the lambda calls itself by name to go down through
    // the children.
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c) {
        if (dynamic_cast<juce::AlertWindow*> (&c) != nullptr && dynamic_cast<KVAlertWindow*> (&c) == nullptr)
            found << typeid (c).name() << " \"" << c.getName() << "\" is a stock alert box\n";
        for (auto* child : c.getChildren())
            walk (*child);
    };
    walk (dialog);
    return found;
}

/** The box an action opens, checked and closed again. */
void expectWhiteBox (const juce::String& what, const std::function<void()>& open)
{
    // A box left open earlier would be mistaken for the one under test. A failed ASSERT leaves
    // only this helper, so the calling test goes on to its next box.
    ASSERT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << "nothing open before " << what;
    open();
    juce::Component* box = nullptr;
    // Modal boxes start on the message thread: wait for it, generously.
    for (int i = 0; i < 2000 && box == nullptr; ++i)
    {
        // Opening is asynchronous, so messages are run until something turns modal. The loop ends
        // with the first box found, and after 2000 empty rounds the assertion below reports that
        // nothing opened.
        kittest::runMessages (10);
        box = juce::Component::getCurrentlyModalComponent();
    }
    ASSERT_NE (box, nullptr) << what << " opened nothing";
    EXPECT_EQ (notWhite (*box), "") << what;
    EXPECT_NE (dynamic_cast<KVAlertWindow*> (box), nullptr) << what << " is not the product's alert box";
    // Ends the box with result 0 and runs messages until nothing is modal, which the next call's
    // first assertion relies on.
    box->exitModalState (0);
    for (int i = 0; i < 2000 && juce::Component::getCurrentlyModalComponent() != nullptr; ++i)
        kittest::runMessages (10);
}

// Owns the processor that the dialogs point into. Each test declares it first, so it is destroyed
// after the dialogs and windows built from it.
struct DialogRig
{
    KNGParameterList& list() { return fixture.processor->getParameterList(); }
    KVPresetManager& manager (PresetType kind) { return *list().getPresetManager (kind); }
    ProcessorFixture fixture;
};
} // namespace

TEST (DialogSkin, EveryDialogAndWindowTheEditorOpensIsWhite)
{
    DialogRig rig;
    // Holds factories instead of finished dialogs: each is built in the loop below and destroyed
    // before the next one. The lambdas refer to the rig, which outlives them.
    std::vector<std::pair<juce::String, std::function<std::unique_ptr<juce::Component>()>>> dialogs {
        { "instrument preset save", [&] { return std::make_unique<GlobalPresetSaveDialog> (nullptr, &rig.list(), &rig.fixture.processor->getInstrument()); } },
        { "chord bank save", [&] { return std::make_unique<KVChordFileSaveWindowV1> (rig.list(), rig.manager (chordBankPreset)); } },
        { "strum pattern save", [&] { return std::make_unique<KVSEQPatternSaveWindowV1> (rig.list(), rig.manager (strumPatternPreset), 0, 120, 2, 2); } },
        { "settings", [&] { return std::make_unique<KVSettingsPanelV1> (rig.fixture.processor.get(), &rig.list(), &rig.fixture.processor->getInstrument(), &rig.fixture.processor->getPluginController()); } },
    };
    // The kind is captured by value because the loop variable is gone by the time the factory
    // runs. The rig is captured by reference, as it lasts for the whole test.
    for (auto kind : { compressorPreset, delayPreset, eqPreset, reverbPreset, fxRackPreset, ampPreset })
        dialogs.push_back ({ "effect preset save " + juce::String ((int) kind),
                             [&rig, kind] { return std::make_unique<FXPresetSaveDialog> (nullptr, &rig.list(), kind); } });
    // Declared outside the factory because the lambda keeps a reference to it and runs only in the
    // loop below.
    KVRiff riff;
    dialogs.push_back ({ "riff save", [&] { return std::make_unique<KVRiffSaveWindowV1> (rig.list(), rig.manager (riffPreset), riff, 2, 2, 120); } });
    for (const auto& [what, make] : dialogs)
    {
        // The dialogs are checked as built, without being shown, so this half of the test also
        // runs where there is no display.
        auto dialog = make();
        EXPECT_EQ (notWhite (*dialog), "") << what;
    }

    // Skipping returns from the test here, after the dialogs above have been checked.
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "the windows need a display (the test script starts Xvfb)";
    std::vector<std::pair<juce::String, std::function<std::unique_ptr<juce::Component>()>>> windows {
        { "chord bank library", [&] { return std::make_unique<KVChordFileLoadWindowV1> (rig.list(), rig.manager (chordBankPreset), false); } },
        { "strum pattern library", [&] { return std::make_unique<KVSEQPatternLoadWindowV1> (rig.list(), rig.manager (strumPatternPreset), false); } },
        { "riff library", [&] { return std::make_unique<KVRiffLoadWindowV1> (rig.list(), rig.manager (riffPreset), false); } },
        { "sample editor", [&] { return std::make_unique<KVSampleEditorWindowV1> (&rig.list(), &rig.fixture.processor->getInstrument()); } },
    };
    // The browser is tried with the instrument kind too, whose save dialog is a class of its own
    // in the first list. The effect rack kind is only in the save list.
    for (auto kind : { instrumentPreset, compressorPreset, delayPreset, eqPreset, reverbPreset, ampPreset })
        windows.push_back ({ "browser " + juce::String ((int) kind),
                             [&rig, kind] { return std::make_unique<KVPresetLoadingWindow> (nullptr, &rig.list(), kind); } });
    for (const auto& [what, make] : windows)
    {
        auto window = make();
        EXPECT_EQ (notWhite (*window), "") << what;
        // The content is checked on its own because notWhite looks at the skin of only the
        // component it is given; below that it searches just for alert boxes. Content that set
        // another look would otherwise go unnoticed.
        if (auto* document = dynamic_cast<juce::DocumentWindow*> (window.get()); document != nullptr
                                                                             && document->getContentComponent() != nullptr)
            EXPECT_EQ (notWhite (*document->getContentComponent()), "") << what << " content";
    }
    // The window is built on the knob, so the knob is declared first and destroyed last.
    KVKnob knob (nullptr, KVPictures::get ("mainKnob"), &rig.list(), 5, 0.1);
    KVAutomationWindowV1 controllerWindow (knob);
    EXPECT_EQ (notWhite (controllerWindow), "") << "MIDI-controller window";
}

TEST (DialogSkin, EveryQuestionPromptAndAlertIsTheWhiteAlertBox)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "alert boxes are windows and need a display (the test script starts Xvfb)";
    DialogRig rig;
    // The browser itself is not made modal, so the first modal component to appear is the box its
    // page opens.
    KVPresetLoadingWindow browser (nullptr, &rig.list(), instrumentPreset);
    auto* page = browser.getPage();
    ASSERT_NE (page, nullptr);
    // Each action gets its own call, and each box is closed before the next opens. The callbacks
    // passed along do nothing, so the result 0 used for closing has no effect on presets.
    expectWhiteBox ("the browser's message", [page] { page->tell ("The file could not be read."); });
    expectWhiteBox ("the browser's question", [page] { page->ask ("Warning", "Delete the preset?", [] (bool) {}); });
    expectWhiteBox ("the browser's rename prompt", [page] { page->askName ("Clean", [] (const juce::String&) {}); });

    // From here the save dialog asks the questions. It too stays non-modal, leaving its boxes as
    // the only modal components.
    GlobalPresetSaveDialog save (nullptr, &rig.list(), &rig.fixture.processor->getInstrument());
    expectWhiteBox ("the save dialog's message", [&save] { save.tell ("No name given."); });
    expectWhiteBox ("the save dialog's question", [&save] { save.askReplace ([] (bool) {}); });
    expectWhiteBox ("the save dialog's failure", [&save] { save.reportFailure(); });

    expectWhiteBox ("a question with its own answers",
                    [] { KVAlertWindow::askAsync ("Proceed?", "Yes", "No", nullptr, [] (bool) {}); });
    // Calls JUCE's own function instead of the product's. JUCE has the look and feel of the
    // component passed last create the box, so this passes only if that look supplies a
    // KVAlertWindow.
    expectWhiteBox ("JUCE's message box through the white carrier", [] {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Korvane", "Notice",
                                                {}, &KVAlertWindowComponentWhite::getDefault());
    });
}
