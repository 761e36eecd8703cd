// The preset bar: stepping through the kind's library with wrap-around,
// loading the stepped-to preset, the name shown, one save dialog at a time.

#include "params/LocalParameters.h"
#include "presets/KVPresetManager.h"
#include "support/ProcessorFixture.h"
#include "ui/pages/settings/FXPresetSaveDialog.h"
#include "ui/pages/settings/PresetComponent.h"

#include <gtest/gtest.h>

namespace
{
/** A compressor library of its own: three presets A, B, C differing in the attack time (62). */
struct Library
{
    // Builds the library through the real save dialog, so the files are what a user's save would
    // write. The manager's folder is emptied first, which leaves exactly the three presets, and
    // the list is read again only after the last save. Preset 0 is then loaded, so each test
    // starts on A.
    Library()
    {
        root = juce::File (manager().root.path);
        root.deleteRecursively();
        root.createDirectory();
        const float values[] = { 1.0f, 20.0f, 80.0f };
        for (int i = 0; i < 3; ++i)
        {
            list().setParameter (62, values[i]);
            FXPresetSaveDialog dialog (nullptr, &list(), compressorPreset);
            // FAIL returns from the lambda only: it marks the test as failed, but the constructor
            // carries on.
            dialog.reportFailure = [] { FAIL() << "save failed"; };
            dialog.takeChosenFile (root.getChildFile (juce::String::charToString ((juce::juce_wchar) ('A' + i)) + ".x")
                                       .getFullPathName());
            dialog.save();
            // Read back from the list instead of copied from values, so that the comparison holds
            // even if the parameter rounds what it is given.
            expected[i] = list().getParameter (62);
        }
        manager().refreshContent();
        manager().usePreset (0);
    }

    KNGParameterList& list() { return fixture.processor->getParameterList(); }
    KVPresetManager& manager() { return *list().getPresetManager (compressorPreset); }

    ProcessorFixture fixture;
    juce::File root;
    float expected[3] {};
};
} // namespace

TEST (PresetBar, StepsWrapAroundAndLoadThePresetSteppedTo)
{
    Library lib;
    ASSERT_EQ (lib.manager().getPresetList().size(), 3u);
    PresetComponent bar (&lib.list(), compressorPreset, nullptr);

    // Each row continues from the one before, starting on A: the third step wraps from C to A and
    // the fourth back from A to C. The value is an index into expected.
    const struct { int direction; const char* name; int value; } steps[] = {
        { +1, "B", 1 }, { +1, "C", 2 }, { +1, "A", 0 }, { -1, "C", 2 }, { -1, "B", 1 }, { -1, "A", 0 }, { -1, "C", 2 },
    };
    for (const auto& s : steps)
    {
        EXPECT_TRUE (bar.step (s.direction));
        EXPECT_EQ (bar.getShownName(), s.name);
        EXPECT_FLOAT_EQ (lib.list().getParameter (62), lib.expected[s.value]) << s.name;
    }
}

TEST (PresetBar, AnEmptyLibraryLoadsNothingAndKeepsTheName)
{
    Library lib;
    PresetComponent bar (&lib.list(), compressorPreset, nullptr);
    const auto shown = bar.getShownName();
    lib.root.deleteRecursively();
    lib.root.createDirectory();
    // The manager keeps its list until it is refreshed, so deleting the files alone would not
    // empty it.
    lib.manager().refreshContent();
    ASSERT_TRUE (lib.manager().getPresetList().empty());
    EXPECT_FALSE (bar.step (1));
    EXPECT_FALSE (bar.step (-1));
    EXPECT_EQ (bar.getShownName(), shown);
}

TEST (PresetBar, ButtonsSitByTheDarkLayoutAndEachKindGetsItsOwnLibrary)
{
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    PresetComponent bar (&list, instrumentPreset, &fixture.processor->getInstrument());
    // The buttons are placed relative to the bar, so its own offset of 504, 11 does not show in
    // their bounds; the last one ends at 214 + 26 = 240, within the width of 241.
    bar.setBounds (504, 11, 241, 26);
    EXPECT_EQ (bar.getPrevButton().getBounds(), juce::Rectangle<int> (0, 0, 26, 26));
    EXPECT_EQ (bar.getLoadButton().getBounds(), juce::Rectangle<int> (29, 0, 150, 26));
    EXPECT_EQ (bar.getNextButton().getBounds(), juce::Rectangle<int> (182, 0, 26, 26));
    EXPECT_EQ (bar.getSaveButton().getBounds(), juce::Rectangle<int> (214, 0, 26, 26));

    EXPECT_EQ (PresetComponentBase::managerFor (&list, eqPreset)->title, "FX-EQ");
    EXPECT_EQ (PresetComponentBase::managerFor (&list, delayPreset)->title, "FX-Echo");
    // A kind without a library and a missing parameter list both give null, so callers have to
    // check the result.
    EXPECT_EQ (PresetComponentBase::managerFor (&list, fxRackPreset), nullptr);
    EXPECT_EQ (PresetComponentBase::managerFor (nullptr, instrumentPreset), nullptr);
}

TEST (PresetBar, SavingTwiceLeavesOneDialogOfTheKindAndASaveRefreshesTheName)
{
    Library lib;
    PresetComponent bar (&lib.list(), compressorPreset, nullptr);
    bar.openSaveDialog();
    auto* first = bar.getSaveDialog();
    ASSERT_NE (first, nullptr);
    // The second call may replace the first dialog, so first is not used after it; the test counts
    // dialogs instead of comparing pointers.
    bar.openSaveDialog();
    ASSERT_NE (bar.getSaveDialog(), nullptr);
    // Inside the bar, or on the desktop when there is a screen.
    int dialogs = 0;
    // A JUCE component on the desktop has no parent, so adding up both places counts no dialog
    // twice.
    for (auto* child : bar.getChildren())
        dialogs += dynamic_cast<PresetSaveDialog*> (child) != nullptr ? 1 : 0;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        dialogs += dynamic_cast<PresetSaveDialog*> (juce::Desktop::getInstance().getComponent (i)) != nullptr ? 1 : 0;
    EXPECT_EQ (dialogs, 1);
    EXPECT_NE (dynamic_cast<FXPresetSaveDialog*> (bar.getSaveDialog()), nullptr);

    auto& dialog = *bar.getSaveDialog();
    // Answers the question about replacing a file at once, so no box can hold up the save.
    dialog.askReplace = [] (std::function<void (bool)> answer) { answer (true); };
    dialog.takeChosenFile (lib.root.getChildFile ("Fresh.x").getFullPathName());
    dialog.save();
    // Gives posted updates time to reach the bar. The dialog may be closed by then, so the
    // reference is not used again.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (bar.getShownName(), "Fresh");
}

TEST (PresetBar, AFileChosenOutsideTheListLoadsThroughTheLibrary)
{
    Library lib;
    PresetComponent bar (&lib.list(), compressorPreset, nullptr);
    // Moves the parameter away from A's saved value, so only a real load can bring it back.
    lib.list().setParameter (62, 50.0f);
    EXPECT_TRUE (bar.loadFile (lib.root.getChildFile ("A.fxcompstate").getFullPathName()));
    EXPECT_FLOAT_EQ (lib.list().getParameter (62), lib.expected[0]);
    EXPECT_EQ (bar.getShownName(), "A");
    // A failed load reports false and must leave the name of the last preset that did load.
    EXPECT_FALSE (bar.loadFile (lib.root.getChildFile ("missing.fxcompstate").getFullPathName()));
    EXPECT_EQ (bar.getShownName(), "A");
}
