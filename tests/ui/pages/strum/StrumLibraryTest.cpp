#include "generators/KVVocabulary.h"
#include "params/LocalParameters.h"
#include "presets/KVPatternFile.h"
#include "support/ProcessorFixture.h"
#include "ui/pages/strum/ChordPresetContent.h"
#include "ui/pages/strum/KGStrumPanelV2.h"
#include "ui/pages/strum/KVChordFileSaveWindowV1.h"
#include "ui/pages/strum/KVSEQPatternSaveWindowV1.h"
#include "ui/pages/strum/PatternPresetContent.h"
#include "ui/pages/PageTestSupport.h"
#include "ui/foundation/KVPictures.h"

#include <gtest/gtest.h>


namespace
{
PresetInfo preset (const char* name, const char* category, const char* key, const char* author, int month,
                   float rating = 0.0f)
{
    PresetInfo info;
    info.name = name;
    info.path = juce::String ("/library/") + name + ".chords";
    info.category = category;
    info.key = key;
    info.author = author;
    info.lastModified = juce::Time (2026, month - 1, 10, 14, 30);
    info.rating = rating;
    info.valid = true;
    return info;
}

PresetInfo pattern (const char* name, const char* category, const char* signature, const char* quantize, int bpm)
{
    PresetInfo info;
    info.name = name;
    info.path = juce::String ("/library/") + name + ".strumseq";
    info.category = category;
    info.timeSignature = signature;
    info.quantize = quantize;
    info.tempo = bpm;
    info.lastModified = juce::Time (2026, 0, 5, 9, 0);
    return info;
}

using pagetest::shownNames;

struct LibraryFixture
{
    LibraryFixture()
    {
        pagetest::useUtc();
    }

    ProcessorFixture fixture;
    KNGParameterList& list = fixture.processor->getParameterList();
    KVPresetManager& chords = *list.getPresetManager (chordBankPreset);
    KVPresetManager& patterns = *list.getPresetManager (strumPatternPreset);
    juce::TemporaryFile folderFile { "" };
    juce::File folder = folderFile.getFile();
};
} // namespace

TEST (StrumLibrary, chordRowsFilterByCategoryAndSearchEveryShownText)
{
    LibraryFixture f;
    ChordPresetContent page (f.list, f.chords);
    const std::vector<PresetInfo> all { preset ("beta", "Rock", "c#", "Ann", 3), preset ("Alpha", "Pop", "C", "Bo", 5),
                                        preset ("Gamma", "rock", "D", "Cy", 3) };
    struct Case { int category; const char* search; std::vector<juce::String> shown; };
    const std::vector<Case> cases {
        { 1, "", { "beta", "Alpha", "Gamma" } },  { 1, "*", { "beta", "Alpha", "Gamma" } },
        { 1 + 1 + 2, "", {} },                     // "Metal"-like category nobody has
        { 1, "03/", { "beta", "Gamma" } },         { 1, "ALP", { "Alpha" } },
        { 1, "cy", { "Gamma" } },                  { 1, "c#", { "beta" } },
    };
    for (const auto& c : cases)
    {
        page.categoryFilter.setSelectedId (c.category, juce::dontSendNotification);
        page.searchField.setText (c.search, false);
        page.filterList (all);
        EXPECT_EQ (shownNames (page), c.shown) << c.category << " " << c.search;
    }
    const int rockId = indexOfName (CATEGORIES, "Rock") + 2;
    ASSERT_GT (rockId, 1);
    page.categoryFilter.setSelectedId (rockId, juce::dontSendNotification);
    page.searchField.setText ("", false);
    page.filterList (all);
    EXPECT_EQ (shownNames (page), (std::vector<juce::String> { "beta", "Gamma" })) << "category ignores case";
}

TEST (StrumLibrary, chordColumnsSortStablyWithKeyIgnoringCase)
{
    LibraryFixture f;
    ChordPresetContent page (f.list, f.chords);
    page.filterList ({ preset ("beta", "Rock", "c#", "Ann", 3, 2.0f), preset ("Alpha", "Pop", "D", "bo", 5, 4.0f),
                       preset ("Gamma", "Jazz", "C", "Bo", 1, 1.0f) });
    struct Case { int column; bool forwards; std::vector<juce::String> order; };
    for (const auto& c : std::vector<Case> { { 1, true, { "Alpha", "Gamma", "beta" } },
                                             { 1, false, { "beta", "Gamma", "Alpha" } },
                                             { 2, true, { "Gamma", "beta", "Alpha" } },
                                             { 3, true, { "beta", "Gamma", "Alpha" } },
                                             { 4, false, { "Alpha", "beta", "Gamma" } },
                                             { 5, true, { "Gamma", "beta", "Alpha" } },
                                             { 6, true, { "Gamma", "Alpha", "beta" } } })
    {
        page.setSort (c.column, c.forwards);
        EXPECT_EQ (shownNames (page), c.order) << "column " << c.column;
    }
    page.setSort (1, true);
    EXPECT_EQ (page.getColumnString (0, 2), "05/10/2026 14:30");
    EXPECT_EQ (page.getColumnString (0, 5), "D");
    EXPECT_EQ (page.getColumnString (0, 4), "");
    EXPECT_EQ (page.getColumnString (3, 1), "");
    EXPECT_EQ (page.getColumnString (0, 7), "");
}

TEST (StrumLibrary, eachFilteringReportsItsCountOnce)
{
    LibraryFixture f;
    ChordPresetContent page (f.list, f.chords);
    testing::internal::CaptureStderr();
    page.filterList ({ preset ("a", "Rock", "C", "x", 1), preset ("b", "Rock", "C", "x", 1) });
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "finishing filtering preset files:2\n");
}

TEST (StrumLibrary, aChordRowWithoutKeyOrCategoryLoadsAsBAndOther)
{
    struct Case { const char* key; const char* category; int keyIndex, categoryIndex; };
    for (const auto& c : std::vector<Case> { { "", "", 11, 12 }, { "D", "Rock", 2, indexOfName (CATEGORIES, "Rock") },
                                             { "d", "rock", 11, 12 } })
    {
        const auto file = ChordPresetContent::chordFileFor (preset ("Bank", c.category, c.key, "Me", 1));
        EXPECT_EQ (file.key, c.keyIndex) << c.key;
        EXPECT_EQ (file.categoryIndex, c.categoryIndex) << c.category;
        EXPECT_EQ (file.folder, "/library");
        EXPECT_EQ (file.name, "Bank");
    }
}

TEST (StrumLibrary, patternRowsFilterBySignatureAndSearchTheirTempo)
{
    LibraryFixture f;
    PatternPresetContent page (f.list, f.patterns);
    const std::vector<PresetInfo> all { pattern ("Shuffle", "Rock", "6/8", "1/16", 120),
                                        pattern ("Ballad", "rock", "4/4", "1/8", 90),
                                        pattern ("Waltz", "Pop", "6/8", "1/8", 100) };
    const int rock = indexOfName (CATEGORIES, "Rock") + 2;
    const int sixEight = indexOfName (TIME_SIGNATURES, "6/8") + 2;
    struct Case { int category, signature; const char* search; std::vector<juce::String> shown; };
    for (const auto& c : std::vector<Case> { { rock, sixEight, "", { "Shuffle" } },
                                             { 1, sixEight, "", { "Shuffle", "Waltz" } },
                                             { 1, 1, "120", { "Shuffle" } },
                                             { 1, 1, "1/8", { "Ballad", "Waltz" } },
                                             { rock, 1, "*", { "Shuffle", "Ballad" } } })
    {
        page.categoryFilter.setSelectedId (c.category, juce::dontSendNotification);
        page.signatureFilter.setSelectedId (c.signature, juce::dontSendNotification);
        page.searchField.setText (c.search, false);
        page.filterList (all);
        EXPECT_EQ (shownNames (page), c.shown) << c.category << "/" << c.signature << "/" << c.search;
    }
    EXPECT_EQ (page.signatureFilter.getNumItems(), 12);

    page.categoryFilter.setSelectedId (1, juce::dontSendNotification);
    page.signatureFilter.setSelectedId (1, juce::dontSendNotification);
    page.searchField.setText ("", false);
    page.filterList (all);
    page.setSort (7, true);
    EXPECT_EQ (shownNames (page), (std::vector<juce::String> { "Ballad", "Waltz", "Shuffle" })) << "BPM sorts as a number";
    page.setSort (5, true);
    EXPECT_EQ (shownNames (page), (std::vector<juce::String> { "Shuffle", "Ballad", "Waltz" })) << "1/16 before 1/8";
    EXPECT_EQ (page.getColumnString (0, 7), "120");
    EXPECT_EQ (page.getColumnString (0, 6), "6/8");
    EXPECT_EQ (page.getColumnString (0, 5), "1/16");
}

TEST (StrumLibrary, namesAndTemposAreCheckedBeforeAnythingIsWritten)
{
    struct NameCase { const char* name; const char* problem; };
    for (const auto& c : std::vector<NameCase> { { "", "Name cannot be empty." },
                                                 { "a/b", "Name cannot contain /\\:*.?\"<>|" },
                                                 { "my.riff", "Name cannot contain /\\:*.?\"<>|" },
                                                 { "what?", "Name cannot contain /\\:*.?\"<>|" },
                                                 { "Groove 1", "" } })
        EXPECT_EQ (KVLibrarySaveDialog::nameProblem (c.name), c.problem) << c.name;

    struct BpmCase { const char* text; int bpm; };
    for (const auto& c : std::vector<BpmCase> { { "95abc", 95 }, { "abc", 0 }, { " 120", 120 }, { "-5", -5 } })
        EXPECT_EQ (KVSEQPatternSaveWindowV1::bpmFromText (c.text), c.bpm) << c.text;
}

TEST (StrumLibrary, aPatternSaveWithoutATempoWritesNothing)
{
    LibraryFixture f;
    ASSERT_TRUE (f.folder.createDirectory());
    KVSEQPatternSaveWindowV1 dialog (f.list, f.patterns, 0, 120, 2, 2);
    juce::StringArray told;
    dialog.tellUser = [&told] (const juce::String& m) { told.add (m); };
    dialog.folder = f.folder.getFullPathName();
    dialog.nameField.setText ("Zero", false);
    dialog.bpmField.setText ("abc", false);
    dialog.save();
    EXPECT_EQ (told, juce::StringArray ("BPM must be a number from 1 to 300."));
    EXPECT_EQ (dialog.getResult(), 0);
    EXPECT_FALSE (f.folder.getChildFile ("Zero.strumseq").exists());
}

TEST (StrumLibrary, aSavedPatternNamesTheSlotAndKeepsTheSequencersOwnSignature)
{
    LibraryFixture f;
    ASSERT_TRUE (f.folder.createDirectory());
    auto& slot = f.list.strumPatterns[1];
    slot.name = "*Old";
    slot.saved = false;
    slot.notes = { { 72, 90, 0, 1 } };
    auto& seq = f.fixture.processor->getCtrlModule().getSequencer();
    const int sequencerSignature = seq.timeSignature;
    KVSEQPatternSaveWindowV1 dialog (f.list, f.patterns, 1, 120, 2, 2);
    EXPECT_EQ (dialog.nameField.getText(), "Old");
    dialog.folder = f.folder.getFullPathName();
    dialog.nameField.setText ("Groove", false);
    dialog.bpmField.setText ("95abc", false);
    dialog.signatureBox.setSelectedId (4, juce::dontSendNotification);   // 6/8
    dialog.save();
    EXPECT_EQ (dialog.getResult(), 1);
    EXPECT_TRUE (f.folder.getChildFile ("Groove.strumseq").existsAsFile());
    EXPECT_EQ (slot.name, "Groove");
    EXPECT_TRUE (slot.saved);
    EXPECT_EQ (slot.bpm, 95);
    EXPECT_EQ (slot.timeSignature, 3);
    EXPECT_EQ (seq.timeSignature, sequencerSignature);
}

TEST (StrumLibrary, aFailedWriteIsReportedAndAppliesNothing)
{
    LibraryFixture f;
    auto& record = f.list.currentChordFile;
    record.name = "Mine";
    record.key = 0;
    record.unmodified = false;
    KVChordFileSaveWindowV1 dialog (f.list, f.chords);
    juce::StringArray told;
    dialog.tellUser = [&told] (const juce::String& m) { told.add (m); };
    dialog.folder = f.folder.getChildFile ("missing/deeper").getFullPathName();
    dialog.keyBox.setSelectedId (8, juce::dontSendNotification);
    dialog.save();
    EXPECT_EQ (dialog.getResult(), 0);
    ASSERT_EQ (told.size(), 1);
    EXPECT_EQ (told[0], juce::translate ("Failed to save the preset, please check if the specified directory does "
                                         "exist on the file system!"));
    EXPECT_EQ (record.name, "Mine");
    EXPECT_EQ (record.key, 0);
    EXPECT_FALSE (record.unmodified) << "the bank is still unsaved";

    KVSEQPatternSaveWindowV1 patternDialog (f.list, f.patterns, 0, 120, 2, 2);
    patternDialog.tellUser = [&told] (const juce::String& m) { told.add (m); };
    patternDialog.folder = dialog.folder;
    patternDialog.nameField.setText ("Lost", false);
    f.list.strumPatterns[0].saved = false;
    patternDialog.save();
    EXPECT_EQ (patternDialog.getResult(), 0);
    EXPECT_FALSE (f.list.strumPatterns[0].saved);
}

TEST (StrumLibrary, aSavedChordBankSetsItsKeyAsTheTranspositionWithoutMovingTheSlots)
{
    LibraryFixture f;
    f.fixture.prepare (48000.0);
    ASSERT_TRUE (f.folder.createDirectory());
    KGStrumPanelV2 page (KVPictures::get ("strumPageBackground"), f.fixture.processor.get(), &f.list,
                         &f.fixture.processor->getPluginController(), nullptr,
                         f.fixture.processor->getCtrlModule().getStrummer().chord,
                         f.fixture.processor->getCtrlModule().getSequencer(),
                         f.fixture.processor->getCtrlModule().getOpenStrings().data());
    const float rootBefore = f.list.getParameter (327);
    KVChordFileSaveWindowV1 dialog (f.list, f.chords);
    dialog.folder = f.folder.getFullPathName();
    dialog.nameField.setText ("Bank", false);
    dialog.keyBox.setSelectedId (8, juce::dontSendNotification);   // G
    dialog.save();
    ASSERT_EQ (dialog.getResult(), 1);
    EXPECT_TRUE (f.folder.getChildFile ("Bank.chords").existsAsFile());
    EXPECT_EQ (f.list.currentChordFile.key, 7);
    EXPECT_TRUE (f.list.currentChordFile.unmodified);

    KGStrumPanelV2::chordSaved (dialog.getResult(), &page);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    f.list.applyPendingChanges();
    EXPECT_EQ (f.list.getParameter (29), 7.0f);
    EXPECT_EQ (page.transposeBox->getSelectedId(), 8);
    EXPECT_EQ (f.list.getParameter (327), rootBefore) << "the slots stay as the file holds them";
}

TEST (StrumLibrary, aPatternRowIsNamedInTheSlotOnlyOnceItsFileWasRead)
{
    LibraryFixture f;
    ASSERT_TRUE (f.folder.createDirectory());
    const int current = (int) f.list.getParameter (406);
    auto& slot = f.list.strumPatterns[(size_t) current];
    slot.name = "Work";
    slot.saved = false;
    slot.notes = { { 72, 90, 0, 0 } };

    PatternPresetContent page (f.list, f.patterns);
    bool loaded = false;
    juce::String failed;
    page.onLoaded = [&loaded] { loaded = true; };
    page.onLoadFailed = [&failed] (const juce::String& path) { failed = path; };
    auto missing = pattern ("Gone", "Rock", "4/4", "1/16", 120);
    missing.path = f.folder.getChildFile ("Gone.strumseq").getFullPathName();
    page.filterList ({ missing });
    page.onRowDoubleClicked (0);
    EXPECT_FALSE (loaded);
    EXPECT_EQ (failed, missing.path);
    EXPECT_EQ (slot.name, "Work");
    EXPECT_FALSE (slot.saved) << "an unread file never marks the slot saved";
    EXPECT_EQ (slot.notes.size(), 1u);

    KVPatternData data;
    data.folder = f.folder.getFullPathName();
    data.name = "Found";
    data.notes = { { 83, 70, 2, 3 }, { 62, 50, 4, 4 } };
    ASSERT_TRUE (KVPatternFile::save (data));
    auto found = pattern ("Found", "Rock", "4/4", "1/16", 120);
    found.path = KVPatternFile::getFile (data).getFullPathName();
    page.filterList ({ found });
    page.onRowDoubleClicked (0);
    EXPECT_TRUE (loaded);
    EXPECT_EQ (slot.name, "Found");
    EXPECT_TRUE (slot.saved);
    EXPECT_EQ (slot.notes.size(), 2u);
}
