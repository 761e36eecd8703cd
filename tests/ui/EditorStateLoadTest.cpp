// A host restores a project while the editor is open: on the controller's
// next refresh the pages and the database selector show what the state
// brought in, not what they showed before.

#include "params/LocalParameters.h"
#include "plugin/LocalAppInfo.h"
#include "support/ProcessorFixture.h"
#include "tab/KVTabPlayerV1.h"
#include "ui/pages/editor/KVTab.h"
#include "ui/pages/editor/KVTabViewer.h"
#include "ui/pages/editor/Kgrt3AudioProcessorEditor.h"
#include "ui/pages/editor/KVTabPanelV1.h"
#include "ui/pages/riff/KVRiffPanelV3.h"
#include "ui/pages/strum/KGStrumPanelV2.h"

#include <gtest/gtest.h>

namespace
{
/** Sets an attribute on every child element of the state with the tag. */
void setOnEvery (juce::XmlElement& state, const juce::String& tag, const juce::String& attribute, const juce::String& value)
{
    for (auto* child : state.getChildWithTagNameIterator (tag))
        child->setAttribute (attribute, value);
}

int databaseIndex (const std::string& name)
{
    const auto& info = LocalAppInfo::getInstance();
    for (int i = 0; i < info.getNumSupportedDB(); ++i)
        if (info.getSupportedDBName (i) == name)
            return i;
    return -1;
}
} // namespace

TEST (EditorStateLoad, ARestoredStateRefreshesTheOpenPagesAndTheDatabaseSelector)
{
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    auto& controller = fixture.processor->getPluginController();
    std::unique_ptr<juce::AudioProcessorEditor> editor (fixture.processor->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    auto& view = dynamic_cast<Kgrt3AudioProcessorEditor&> (*editor);
    for (const char* page : { "tab", "strum", "riff" })
        ASSERT_TRUE (view.showPage (page)) << page;
    controller.timerCallback();   // the controller notes the open editor
    auto& tabPage = dynamic_cast<KVTabPanelV1&> (*view.findPage ("tab"));
    auto& strumPage = dynamic_cast<KGStrumPanelV2&> (*view.findPage ("strum"));
    auto& riffPage = dynamic_cast<KVRiffPanelV3&> (*view.findPage ("riff"));

    // A project saved with another riff, patterns, song and database.
    const auto song = juce::File (KGRT_TESTDATA_DIR).getChildFile ("guitarpro/Chords.gp5");
    ASSERT_TRUE (song.existsAsFile());
    const std::string otherDatabase = "KGRTPk";
    ASSERT_NE (fixture.processor->getInstrument().dbName, otherDatabase);
    auto state = list.saveState();
    setOnEvery (*state, "Riff", "Name", "Restored riff");
    setOnEvery (*state, "Pattern", "Name", "Restored pattern");
    setOnEvery (*state, "Tab-Path", "Value", song.getFullPathName());
    setOnEvery (*state, "DBName", "Value", juce::String (otherDatabase));
    ASSERT_NE (riffPage.getNameLabel().getText(), "Restored riff");
    ASSERT_NE (strumPage.patternNameLabel->getText(), "Restored pattern");

    ASSERT_TRUE (list.loadState (state.get()));
    fixture.processor->waitForLoadingThread();
    controller.timerCallback();

    EXPECT_EQ (riffPage.getNameLabel().getText(), "Restored riff");
    EXPECT_EQ (strumPage.patternNameLabel->getText(), "Restored pattern");
    auto* player = list.tabPlayer;
    ASSERT_NE (player, nullptr);
    ASSERT_NE (player->song, nullptr);
    EXPECT_EQ (tabPage.getViewer().getScore().track, &player->song->tracks[0]) << "the score draws the restored song";
    EXPECT_EQ (tabPage.getTrackBox().getNumItems(), (int) player->song->tracks.size());
    EXPECT_EQ (view.getDatabaseSelector().currentIndex, databaseIndex (otherDatabase));

    editor.reset();
}
