/*
 * Checks how chord banks and strum patterns are listed, loaded and saved. The first tests call the
 * list pages and save dialogs directly; the later ones use a library on disk and the real windows,
 * ending with the strum page's buttons. Rows travel from a PresetInfo through filtering and
 * sorting to the table, and a double-click reads the file into the shared parameter list. Saving
 * goes the other way, and a failed read or write has to leave the slot or bank record as it was.
 * Many changes arrive through the message loop, so it is run before results are read.
 */
#include "generators/KVVocabulary.h"
#include "params/LocalParameters.h"
#include "presets/KVChordBankFile.h"
#include "presets/KVPatternFile.h"
#include "presets/KVUserFileXml.h"
#include "support/ProcessorFixture.h"
#include "ui/pages/strum/ChordPresetContent.h"
#include "ui/pages/strum/KGStrumPanelV2.h"
#include "ui/pages/strum/KVChordFileLoadWindowV1.h"
#include "ui/pages/strum/KVChordFileSaveWindowV1.h"
#include "ui/pages/strum/KVSEQPatternLoadWindowV1.h"
#include "ui/pages/strum/KVSEQPatternSaveWindowV1.h"
#include "ui/pages/strum/PatternPresetContent.h"
#include "ui/pages/PageTestSupport.h"
#include "ui/LegibilityCheck.h"
#include "ui/foundation/KVPictures.h"
#include "ui/foundation/KVStarsV1.h"

#include <gtest/gtest.h>


namespace
{
using pagetest::LibraryHost;

// Makes a chord row in memory, without a file behind it. The month is given from 1 to 12.
PresetInfo preset (const char* name, const char* category, const char* key, const char* author, int month,
                   float rating = 0.0f)
{
    PresetInfo info;
    info.name = name;
    info.path = juce::String ("/library/") + name + ".chords";
    info.category = category;
    info.key = key;
    info.author = author;
    // juce::Time counts months from 0, so 5 for May has to become 4. Day and time are the same in
    // all rows, so the month alone decides the order by date.
    info.lastModified = juce::Time (2026, month - 1, 10, 14, 30);
    info.rating = rating;
    info.valid = true;
    return info;
}

// The counterpart for patterns, with signature, quantize and tempo in place of key and author. All
// rows share one date, 5 January 2026.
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

/** Lists one file on a page and opens it as a double-click does: what the page told the user, empty for nothing. */
template <typename Page>
juce::String openTheOnlyRow (Page& page, const PresetInfo& row)
{
    juce::String told;
    // The callback refers to the local string, so it fits this one opening. A later opening
    // through this helper sets a new one.
    page.tell = [&told] (const juce::String& text) { told = text; };
    // With a single row given, row 0 is that file, provided the page's current filters let it
    // through.
    page.filterList ({ row });
    page.onRowDoubleClicked (0);
    return told;
}


struct LibraryFixture
{
    LibraryFixture()
    {
        // Dates are shown as text, and a fixed time zone keeps that text the same on each machine.
        pagetest::useUtc();
    }

    ProcessorFixture fixture;
    // The references are taken from the processor, so the fixture has to stay declared above them.
    KNGParameterList& list = fixture.processor->getParameterList();
    KVPresetManager& chords = *list.getPresetManager (chordBankPreset);
    KVPresetManager& patterns = *list.getPresetManager (strumPatternPreset);
    // Provides a unique path but creates nothing there. Tests that write have to call
    // createDirectory() first, and the failed write test relies on the folder being absent.
    juce::TemporaryFile folderFile { "" };
    juce::File folder = folderFile.getFile();
};
} // namespace

TEST (StrumLibrary, chordRowsFilterByCategoryAndSearchEveryShownText)
{
    LibraryFixture f;
    ChordPresetContent page (nullptr, f.list, f.chords);
    const std::vector<PresetInfo> all { preset ("beta", "Rock", "c#", "Ann", 3), preset ("Alpha", "Pop", "C", "Bo", 5),
                                        preset ("Gamma", "rock", "D", "Cy", 3) };
    struct Case { int category; const char* search; std::vector<juce::String> shown; };
    // Category id 1 lets all rows through, and "*" acts like an empty search. The search ignores
    // case and looks in the shown texts: "03/" finds the two rows dated 03/10/2026, "cy" an author
    // and "c#" a key.
    const std::vector<Case> cases {
        { 1, "", { "beta", "Alpha", "Gamma" } },  { 1, "*", { "beta", "Alpha", "Gamma" } },
        { 1 + 1 + 2, "", {} },                     // "Metal"-like category nobody has
        { 1, "03/", { "beta", "Gamma" } },         { 1, "ALP", { "Alpha" } },
        { 1, "cy", { "Gamma" } },                  { 1, "c#", { "beta" } },
    };
    for (const auto& c : cases)
    {
        // Filters are set without a notification, so the list is filtered by the explicit
        // filterList() call with these rows.
        page.categoryBox->setSelectedId (c.category, juce::dontSendNotification);
        page.searchField->setText (c.search, juce::dontSendNotification);
        page.filterList (all);
        EXPECT_EQ (shownNames (page), c.shown) << c.category << " " << c.search;
    }
    // Id 1 means all categories, so the name at index 0 has id 2.
    const int rockId = indexOfName (CATEGORIES, "Rock") + 2;
    // An index of -1 for a name that was not found would give id 1, which shows all rows and would
    // hide the mistake.
    ASSERT_GT (rockId, 1);
    page.categoryBox->setSelectedId (rockId, juce::dontSendNotification);
    page.searchField->setText ("", juce::dontSendNotification);
    page.filterList (all);
    EXPECT_EQ (shownNames (page), (std::vector<juce::String> { "beta", "Gamma" })) << "category ignores case";
}

TEST (StrumLibrary, chordColumnsSortStablyWithKeyIgnoringCase)
{
    LibraryFixture f;
    ChordPresetContent page (nullptr, f.list, f.chords);
    page.filterList ({ preset ("beta", "Rock", "c#", "Ann", 3, 2.0f), preset ("Alpha", "Pop", "D", "bo", 5, 4.0f),
                       preset ("Gamma", "Jazz", "C", "Bo", 1, 1.0f) });
    struct Case { int column; bool forwards; std::vector<juce::String> order; };
    // Names sort by case, so "beta" comes after "Gamma". Column 2 is the date, 3 the author, 4 the
    // rating and 6 the category. Keys in column 5 ignore case: C, c#, D, where a plain comparison
    // would put c# last.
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
    // Puts Alpha back in row 0, which the text checks below read.
    page.setSort (1, true);
    EXPECT_EQ (page.getColumnString (0, 2), "05/10/2026 14:30");
    EXPECT_EQ (page.getColumnString (0, 5), "D");
    // The rating has no text, even though this row is rated 4.
    EXPECT_EQ (page.getColumnString (0, 4), "");
    // Row 3 is one past the last of three rows, and column 7 does not exist on the chord page:
    // both give an empty text and no failure.
    EXPECT_EQ (page.getColumnString (3, 1), "");
    EXPECT_EQ (page.getColumnString (0, 7), "");
}

TEST (StrumLibrary, eachFilteringReportsItsCountOnce)
{
    LibraryFixture f;
    ChordPresetContent page (nullptr, f.list, f.chords);
    // Capturing starts after the page is built, so output from its construction is not counted.
    testing::internal::CaptureStderr();
    page.filterList ({ preset ("a", "Rock", "C", "x", 1), preset ("b", "Rock", "C", "x", 1) });
    // Fetching the text also ends the capture, so later output goes to the console again.
    const auto told = juce::String (testing::internal::GetCapturedStderr());
    // The base page says when it starts too; the count comes once, last.
    EXPECT_TRUE (told.endsWith ("finishing filtering preset files:2\n")) << told;
    // First and last position agree only when the word occurs once.
    EXPECT_EQ (told.indexOf ("finishing"), told.lastIndexOf ("finishing")) << told;
}

TEST (StrumLibrary, aChordRowWithoutKeyOrCategoryLoadsAsBAndOther)
{
    struct Case { const char* key; const char* category; int keyIndex, categoryIndex; };
    // The fallbacks are key index 11 and category index 12. Names have to match by case here,
    // unlike in the filter: "D" gives 2, counting C, C#, D from zero, while "d" and "rock" fall
    // back.
    for (const auto& c : std::vector<Case> { { "", "", 11, 12 }, { "D", "Rock", 2, indexOfName (CATEGORIES, "Rock") },
                                             { "d", "rock", 11, 12 } })
    {
        const auto file = ChordPresetContent::chordFileFor (preset ("Bank", c.category, c.key, "Me", 1));
        EXPECT_EQ (file.key, c.keyIndex) << c.key;
        EXPECT_EQ (file.categoryIndex, c.categoryIndex) << c.category;
        // Folder and name come from the row: /library/Bank.chords lies in /library and is called
        // Bank.
        EXPECT_EQ (file.folder, "/library");
        EXPECT_EQ (file.name, "Bank");
    }
}

TEST (StrumLibrary, patternRowsFilterBySignatureAndSearchTheirTempo)
{
    LibraryFixture f;
    PatternPresetContent page (nullptr, f.list, f.patterns);
    const std::vector<PresetInfo> all { pattern ("Shuffle", "Rock", "6/8", "1/16", 120),
                                        pattern ("Ballad", "rock", "4/4", "1/8", 90),
                                        pattern ("Waltz", "Pop", "6/8", "1/8", 100) };
    const int rock = indexOfName (CATEGORIES, "Rock") + 2;
    // Both boxes reserve id 1 for all, hence the same shift by 2 as for the category.
    const int sixEight = indexOfName (TIME_SIGNATURES, "6/8") + 2;
    struct Case { int category, signature; const char* search; std::vector<juce::String> shown; };
    // The filters combine: Rock with 6/8 leaves Shuffle, as Ballad is in 4/4. The search "120"
    // finds a tempo, and "1/8" finds the quantize of two rows without matching "1/16".
    for (const auto& c : std::vector<Case> { { rock, sixEight, "", { "Shuffle" } },
                                             { 1, sixEight, "", { "Shuffle", "Waltz" } },
                                             { 1, 1, "120", { "Shuffle" } },
                                             { 1, 1, "1/8", { "Ballad", "Waltz" } },
                                             { rock, 1, "*", { "Shuffle", "Ballad" } } })
    {
        page.categoryBox->setSelectedId (c.category, juce::dontSendNotification);
        page.signatureBox->setSelectedId (c.signature, juce::dontSendNotification);
        page.searchField->setText (c.search, juce::dontSendNotification);
        page.filterList (all);
        EXPECT_EQ (shownNames (page), c.shown) << c.category << "/" << c.signature << "/" << c.search;
    }
    EXPECT_EQ (page.signatureBox->getNumItems(), 12);

    // Opens all three filters again, so that the sorting below has all three rows.
    page.categoryBox->setSelectedId (1, juce::dontSendNotification);
    page.signatureBox->setSelectedId (1, juce::dontSendNotification);
    page.searchField->setText ("", juce::dontSendNotification);
    page.filterList (all);
    // The tempos 90, 100 and 120 sort by value. As text, "100" and "120" would come before "90".
    page.setSort (7, true);
    EXPECT_EQ (shownNames (page), (std::vector<juce::String> { "Ballad", "Waltz", "Shuffle" })) << "BPM sorts as a number";
    // Quantize sorts as text: at the third character, 1 comes before 8. Ballad and Waltz tie at
    // 1/8 and keep the order the BPM sort gave them.
    page.setSort (5, true);
    EXPECT_EQ (shownNames (page), (std::vector<juce::String> { "Shuffle", "Ballad", "Waltz" })) << "1/16 before 1/8";
    EXPECT_EQ (page.getColumnString (0, 7), "120");
    EXPECT_EQ (page.getColumnString (0, 6), "6/8");
    EXPECT_EQ (page.getColumnString (0, 5), "1/16");
}

TEST (StrumLibrary, namesAndTemposAreCheckedBeforeAnythingIsWritten)
{
    struct NameCase { const char* name; const char* problem; };
    // An empty problem text means the name is accepted. The dot is among the refused characters,
    // so a name cannot bring its own extension.
    for (const auto& c : std::vector<NameCase> { { "", "Name cannot be empty." },
                                                 { "a/b", "Name cannot contain /\\:*.?\"<>|" },
                                                 { "my.riff", "Name cannot contain /\\:*.?\"<>|" },
                                                 { "what?", "Name cannot contain /\\:*.?\"<>|" },
                                                 { "Groove 1", "" } })
        EXPECT_EQ (PresetSaveDialog::checkName (c.name), c.problem) << c.name;

    struct BpmCase { const char* text; int bpm; };
    // Leading blanks are skipped and reading stops at the first character that is no digit. Text
    // without a number gives 0 and a minus sign is kept, so the range has to be checked
    // separately.
    for (const auto& c : std::vector<BpmCase> { { "95abc", 95 }, { "abc", 0 }, { " 120", 120 }, { "-5", -5 } })
        EXPECT_EQ (KVSEQPatternSaveWindowV1::bpmFromText (c.text), c.bpm) << c.text;
}

TEST (StrumLibrary, aPatternSaveWithoutATempoWritesNothing)
{
    LibraryFixture f;
    ASSERT_TRUE (f.folder.createDirectory());
    struct Case { const char* tempo; bool written; };
    // 0 and 301 lie just outside the allowed range of 1 to 300. The case that writes comes last,
    // because a file left by an earlier round would spoil the check that none exists.
    for (const auto& c : std::vector<Case> { { "abc", false }, { "0", false }, { "301", false }, { "95abc", true } })
    {
        // The arguments after the manager are the slot, the tempo and the indexes of signature and
        // quantize.
        KVSEQPatternSaveWindowV1 dialog (f.list, f.patterns, 0, 120, 2, 2);
        juce::StringArray told;
        dialog.tell = [&told] (const juce::String& m) { told.add (m); };
        // As the Browse chooser hands over a file: its folder and its name.
        dialog.takeChosenFile (f.folder.getChildFile ("Zero.strumseq").getFullPathName());
        dialog.bpmField->setText (c.tempo, juce::dontSendNotification);
        dialog.buttonClicked (&dialog.getSaveButton());   // what a click on Save runs
        EXPECT_EQ (told, c.written ? juce::StringArray() : juce::StringArray ("BPM must be a number from 1 to 300."))
            << c.tempo;
        // The result stays 0 while nothing has been saved and becomes 1 after a successful write.
        EXPECT_EQ (dialog.getResult(), c.written ? 1 : 0) << c.tempo;
        EXPECT_EQ (f.folder.getChildFile ("Zero.strumseq").exists(), c.written) << c.tempo;
    }
}

TEST (StrumLibrary, aSavedPatternNamesTheSlotAndKeepsTheSequencersOwnSignature)
{
    LibraryFixture f;
    ASSERT_TRUE (f.folder.createDirectory());
    auto& slot = f.list.strumPatterns[1];
    // The star marks unsaved work in the slot's name; the dialog leaves it out of its name field.
    slot.name = "*Old";
    slot.saved = false;
    slot.notes = { { 72, 90, 0, 1 } };
    auto& seq = f.fixture.processor->getCtrlModule().getSequencer();
    // Remembered before the save, because the dialog is about to store another signature in the
    // slot.
    const int sequencerSignature = seq.timeSignature;
    KVSEQPatternSaveWindowV1 dialog (f.list, f.patterns, 1, 120, 2, 2);
    EXPECT_EQ (dialog.getNameField().getText(), "Old");
    dialog.takeChosenFile (f.folder.getChildFile ("Groove.strumseq").getFullPathName());
    dialog.bpmField->setText ("95abc", juce::dontSendNotification);
    // Box ids start at 1, so id 4 is stored in the slot as index 3.
    dialog.signatureBox->setSelectedId (4, juce::dontSendNotification);   // 6/8
    dialog.save();
    EXPECT_EQ (dialog.getResult(), 1);
    EXPECT_TRUE (f.folder.getChildFile ("Groove.strumseq").existsAsFile());
    EXPECT_EQ (slot.name, "Groove");
    EXPECT_TRUE (slot.saved);
    // The tempo text is cut to its leading number, so "95abc" is accepted as 95.
    EXPECT_EQ (slot.bpm, 95);
    EXPECT_EQ (slot.timeSignature, 3);
    EXPECT_EQ (seq.timeSignature, sequencerSignature);
}

TEST (StrumLibrary, aFailedWriteIsReportedAndAppliesNothing)
{
    LibraryFixture f;
    auto& record = f.list.currentChordFile;
    // Gives the bank record known, unsaved contents, so that any change made by the failing save
    // would show.
    record.name = "Mine";
    record.key = 0;
    record.unmodified = false;
    KVChordFileSaveWindowV1 dialog (f.list, f.chords);
    EXPECT_EQ (dialog.getNameField().getText(), "Mine");
    juce::StringArray told;
    dialog.tell = [&told] (const juce::String& m) { told.add (m); };
    // Replaces the dialog's own failure report with an entry in the same list, so nothing opens on
    // the screen.
    dialog.reportFailure = [&told] { told.add (juce::translate (PresetSaveDialog::failureText)); };
    // Neither this folder nor the one above it has been created, so the file cannot be written.
    const auto missing = f.folder.getChildFile ("missing/deeper");
    dialog.takeChosenFile (missing.getChildFile ("Mine.chords").getFullPathName());
    // Would store key 7 if the save were applied, which makes the unchanged 0 below a real check.
    dialog.keyBox->setSelectedId (8, juce::dontSendNotification);
    dialog.save();
    EXPECT_EQ (dialog.getResult(), 0);
    // Needed before told[0] is read, and shows that the failure was reported just once.
    ASSERT_EQ (told.size(), 1);
    EXPECT_EQ (told[0], juce::translate ("Failed to save the preset, please check if the specified directory does "
                                         "exist on the file system!"));
    EXPECT_EQ (record.name, "Mine");
    EXPECT_EQ (record.key, 0);
    EXPECT_FALSE (record.unmodified) << "the bank is still unsaved";

    KVSEQPatternSaveWindowV1 patternDialog (f.list, f.patterns, 0, 120, 2, 2);
    // The copied callbacks still refer to the same list, so the second failure brings its size to
    // 2.
    patternDialog.tell = dialog.tell;
    patternDialog.reportFailure = dialog.reportFailure;
    patternDialog.takeChosenFile (missing.getChildFile ("Lost.strumseq").getFullPathName());
    // Set after the dialog was built and before it saves. A save that applied its result would
    // mark the slot saved and take away the star.
    f.list.strumPatterns[0].saved = false;
    f.list.strumPatterns[0].name = "Work*";
    patternDialog.save();
    EXPECT_EQ (patternDialog.getResult(), 0);
    EXPECT_EQ (told.size(), 2);
    EXPECT_FALSE (f.list.strumPatterns[0].saved);
    EXPECT_EQ (f.list.strumPatterns[0].name, "Work*");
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
    // Kept for the end of the test: the new transposition must leave parameter 327 as it was.
    const float rootBefore = f.list.getParameter (327);
    KVChordFileSaveWindowV1 dialog (f.list, f.chords);
    dialog.takeChosenFile (f.folder.getChildFile ("Bank.chords").getFullPathName());
    dialog.keyBox->setSelectedId (8, juce::dontSendNotification);   // G
    dialog.save();
    ASSERT_EQ (dialog.getResult(), 1);
    EXPECT_TRUE (f.folder.getChildFile ("Bank.chords").existsAsFile());
    // Box id 8 is key index 7, and the same 7 becomes the value of parameter 29 below.
    EXPECT_EQ (f.list.currentChordFile.key, 7);
    EXPECT_TRUE (f.list.currentChordFile.unmodified);

    // Calls the page's callback directly with the dialog's result, without showing the dialog as a
    // modal window.
    KGStrumPanelV2::chordSaved (dialog.getResult(), &page);
    // The transposition does not take effect inside the callback. The message loop and then the
    // pending changes have to run before the parameter and the box are read.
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
    // Parameter 406 holds the number of the current slot, which is where a loaded pattern goes.
    const int current = (int) f.list.getParameter (406);
    auto& slot = f.list.strumPatterns[(size_t) current];
    slot.name = "Work";
    slot.saved = false;
    // One note, so that the count tells untouched contents from those of the loaded file, which
    // has two.
    slot.notes = { { 72, 90, 0, 0 } };

    LibraryHost host;
    PatternPresetContent page (&host, f.list, f.patterns);
    auto missing = pattern ("Gone", "Rock", "4/4", "1/16", 120);
    // The path points into an existing folder, but no such file was written.
    missing.path = f.folder.getChildFile ("Gone.strumseq").getFullPathName();
    const auto failed = openTheOnlyRow (page, missing);
    // The host counts the notifications from the page; a failed load must send none.
    EXPECT_EQ (host.heard(), 0);
    // The user is told which file failed: the message ends with its full path.
    EXPECT_TRUE (failed.endsWith (missing.path)) << failed;
    EXPECT_NE (f.patterns.getCurrentPath(), missing.path) << "an unread file does not become the library's current one";
    EXPECT_EQ (slot.name, "Work");
    EXPECT_FALSE (slot.saved) << "an unread file never marks the slot saved";
    EXPECT_EQ (slot.notes.size(), 1u);

    KVPatternData data;
    data.folder = f.folder.getFullPathName();
    data.name = "Found";
    data.notes = { { 83, 70, 2, 3 }, { 62, 50, 4, 4 } };
    ASSERT_TRUE (KVPatternFile::save (data));
    auto found = pattern ("Found", "Rock", "4/4", "1/16", 120);
    // Asks the file class for the path, so the row points at the very file that save() wrote.
    found.path = KVPatternFile::getFile (data).getFullPathName();
    EXPECT_EQ (openTheOnlyRow (page, found), "");
    EXPECT_EQ (host.heard(), 1);
    EXPECT_EQ (slot.name, "Found");
    EXPECT_TRUE (slot.saved);
    EXPECT_EQ (slot.notes.size(), 2u);
}

TEST (StrumLibrary, aChordRowThatCannotBeReadLeavesTheSlotsAndTheBanksRecord)
{
    LibraryFixture f;
    ASSERT_TRUE (f.folder.createDirectory());
    // The record is filled with values that differ from those of the row, so that name, folder or
    // key taken from it would be noticed.
    auto& record = f.list.currentChordFile;
    record.name = "Work";
    record.folder = "/mine";
    record.key = 3;
    record.unmodified = false;

    LibraryHost host;
    ChordPresetContent page (&host, f.list, f.chords);
    auto broken = preset ("Broken", "Rock", "D", "Me", 1);
    broken.path = f.folder.getChildFile ("Broken.chords").getFullPathName();
    // The file exists and can be opened, but its text is no chord bank. The failure therefore
    // comes from reading its contents and not from a missing path.
    ASSERT_TRUE (juce::File (broken.path).replaceWithText ("<not a chord bank"));
    const auto failed = openTheOnlyRow (page, broken);
    EXPECT_EQ (host.heard(), 0) << "the strum page is not told: its transposition stays";
    EXPECT_TRUE (failed.endsWith (broken.path)) << failed;
    EXPECT_NE (f.chords.getCurrentPath(), broken.path);
    EXPECT_EQ (record.name, "Work");
    EXPECT_EQ (record.folder, "/mine");
    EXPECT_EQ (record.key, 3);
    EXPECT_FALSE (record.unmodified);
}

namespace
{
/** How far a pixel is from another, summed over red, green and blue. */
int difference (juce::Colour a, juce::Colour b)
{
    // Ranges from 0 for equal colours to 765 between black and white; alpha is left out.
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
         + std::abs (a.getBlue() - b.getBlue());
}

/** Whether a widget draws its own frame on the face it sits on: the middle of
    its left edge differs from the face just left of it. */
bool drawsAFrame (const juce::Image& shown, const juce::Component& widget)
{
    // The bounds are relative to the parent and are used as pixel positions, so the picture has to
    // show the whole parent at its natural size.
    const auto b = widget.getBounds();
    const auto face = shown.getPixelAt (b.getX() - 3, b.getCentreY());
    int edge = 0;
    // Takes the strongest of the first three pixels, so a frame drawn one or two pixels inside the
    // edge is still found.
    for (int x = b.getX(); x < b.getX() + 3; ++x)
        edge = juce::jmax (edge, difference (shown.getPixelAt (x, b.getCentreY()), face));
    // The difference has to exceed 24 in sum: 8 in each colour gives 24 and is not enough, 9 in
    // each gives 27 and counts.
    return edge > 24;
}

/** Whether a picture holds anything drawn (some pixel not see-through). */
bool holdsAPicture (const juce::Image& image)
{
    // A pixel counts when its alpha is above 128, so a faint haze alone is not taken for a
    // picture. An empty image has no pixels and gives false.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 128)
                return true;
    return false;
}

/** A chord and a pattern library on disk: Rock and Jazz folders. */
struct StrumFolders : LibraryFixture
{
    StrumFolders()
    {
        // Uses EXPECT because the ASSERT macros return from the function, which a constructor does
        // not allow.
        EXPECT_TRUE (folder.createDirectory());
        // The same three names go into both libraries, so a chord bank and a pattern called Walk
        // exist side by side in separate folders.
        for (auto [sub, name] : { std::pair<const char*, const char*> { "Rock", "Rider" }, { "Rock", "Stomp" },
                                  { "Jazz", "Walk" } })
        {
            KVChordBankData bank;
            bank.folder = folder.getChildFile ("chords").getChildFile (sub).getFullPathName();
            bank.name = name;
            // The folder has to exist before saving, since saving into a missing folder fails.
            juce::File (bank.folder).createDirectory();
            EXPECT_TRUE (KVChordBankFile::save (bank));
            KVPatternData pattern;
            pattern.folder = folder.getChildFile ("patterns").getChildFile (sub).getFullPathName();
            pattern.name = name;
            juce::File (pattern.folder).createDirectory();
            EXPECT_TRUE (KVPatternFile::save (pattern));
        }
        for (auto [manager, sub] : { std::pair<KVPresetManager*, const char*> { &chords, "chords" }, { &patterns, "patterns" } })
        {
            // Read in after the files are written. The tree is filled from the folder first, and
            // the manager then refreshes its list of presets.
            manager->fillTreeNode (manager->root, folder.getChildFile (sub).getFullPathName(), false);
            manager->refreshPresetList();
        }
    }
    juce::String path (const char* relative) const { return folder.getChildFile (relative).getFullPathName(); }
};

/** The widgets every library page shows, and where, as the riff page shows them. */
void expectTheBrowsersWidgets (PresetContent& page, int tableWidth, int folderWidth, const char* what)
{
    // Adds the page's name to each failure below, since both libraries run through the same
    // checks.
    SCOPED_TRACE (what);
    // The parts join without gaps: the tree covers 11 to 200, its edge is the single column 201
    // and the table starts at 202. On a page 420 high they are 298 high. With a folder button of
    // 400, the refresh button starts at 202 + 400 + 10 = 612.
    const std::pair<juce::Component*, juce::Rectangle<int>> placed[] = {
        { &page.folderTree, { 11, 61, 190, page.getHeight() - 122 } },
        { page.treeEdge.get(), { 201, 61, 1, page.getHeight() - 122 } },
        { page.presetTable.get(), { 202, 61, tableWidth, page.getHeight() - 122 } },
        { page.pageIcon.get(), { 22, 21, 27, 27 } },
        { page.folderButton.get(), { 202, 21, folderWidth, 26 } },
        { page.refreshButton.get(), { 202 + folderWidth + 10, 21, 26, 26 } },
    };
    for (auto [widget, bounds] : placed)
    {
        // Leaves this helper and not the calling test, and keeps the following lines from using a
        // null pointer.
        ASSERT_NE (widget, nullptr) << bounds.toString();
        EXPECT_TRUE (widget->isVisible()) << bounds.toString();
        EXPECT_EQ (widget->getBounds(), bounds);
    }
    EXPECT_TRUE (holdsAPicture (kittest::paint (*page.pageIcon))) << "the title icon shows a picture";
    EXPECT_EQ (page.searchButton->getX() + 36, page.searchField->getX());
    // The filter row is tied to the bottom edge: 420 - 47 = 373, the same y the pattern page's
    // signature box is checked for.
    for (auto* filter : { (juce::Component*) page.categoryBox.get(), (juce::Component*) page.searchButton.get(),
                          (juce::Component*) page.searchField.get() })
        EXPECT_EQ (filter->getY(), page.getHeight() - 47);
    // The category filter and the search field draw their boxes on the page's face.
    const auto shown = legibility::render (page, page.getLocalBounds());
    EXPECT_TRUE (drawsAFrame (shown, *page.categoryBox)) << "category filter";
    EXPECT_TRUE (drawsAFrame (shown, *page.searchField)) << "search field";
    const auto findings = legibility::unreadable (page);
    EXPECT_TRUE (findings.empty()) << legibility::report (findings);
}
} // namespace

TEST (StrumLibrary, theLibraryWindowsShowTheBrowsersTreeTopBarStarsAndFilters)
{
    StrumFolders f;
    KVChordFileLoadWindowV1 chordWindow (f.list, f.chords, false);
    KVSEQPatternLoadWindowV1 patternWindow (f.list, f.patterns, false);
    auto& chordPage = chordWindow.getPage();
    auto& patternPage = patternWindow.getPage();
    EXPECT_EQ (chordWindow.getContentComponent(), &chordPage);
    EXPECT_EQ (chordWindow.getName(), "presetWindow");
    // The table widths passed further down follow from these sizes: 202 + 607 + 11 = 820 for
    // chords and 202 + 1007 + 11 = 1220 for patterns.
    EXPECT_EQ (chordPage.getBounds(), juce::Rectangle<int> (0, 0, 820, 420));
    EXPECT_EQ (patternPage.getBounds(), juce::Rectangle<int> (0, 0, 1220, 420));
    for (auto* page : { (PresetContent*) &chordPage, (PresetContent*) &patternPage })
    {
        // Rows and tree are filled before the layout checks, so the legibility check sees the
        // pages with their contents.
        page->doFiltering();
        page->folderTree.update (false);
    }
    expectTheBrowsersWidgets (chordPage, 607, 400, "chord library");
    expectTheBrowsersWidgets (patternPage, 1007, 660, "pattern library");

    // The pattern page's own filter row: category, signature, search, centred with their captions.
    EXPECT_EQ (patternPage.signatureBox->getY(), 373);
    EXPECT_EQ (patternPage.signatureBox->getNumItems(), 12);
    EXPECT_LT (patternPage.categoryBox->getRight(), patternPage.signatureBox->getX());
    EXPECT_LT (patternPage.signatureBox->getRight(), patternPage.searchButton->getX());
    EXPECT_TRUE (drawsAFrame (legibility::render (patternPage, patternPage.getLocalBounds()), *patternPage.signatureBox));
    // Columns take their shares of the table.
    EXPECT_EQ (chordPage.presetTable->getHeader().getColumnWidth (1), (int) (0.23f * 607));
    EXPECT_EQ (patternPage.presetTable->getHeader().getColumnWidth (8), (int) (0.17f * 1007));

    // The tree chooses the folder listed; a search looks in every folder.
    struct Case { const char* folder; const char* search; std::vector<juce::String> shown; };
    // In the last case Jazz is selected, yet "st" finds Stomp in the Rock folder.
    for (const auto& c : std::vector<Case> { { "chords/Rock", "", { "Rider", "Stomp" } },
                                             { "chords/Jazz", "", { "Walk" } },
                                             { "chords/Jazz", "st", { "Stomp" } } })
    {
        chordPage.searchField->setText (c.search, juce::dontSendNotification);
        chordPage.folderTree.selectFolder (f.path (c.folder));
        // Delivers the tree's pending change message now, so that the page knows the folder before
        // it filters.
        chordPage.folderTree.dispatchPendingMessages();
        chordPage.doFiltering();
        auto names = shownNames (chordPage);
        // Sorted by name because this check is about which files are listed, not about their
        // order.
        std::sort (names.begin(), names.end());
        EXPECT_EQ (names, c.shown) << c.folder << " / " << c.search;
    }

    // The rating column holds stars, and a drag on them rates the file.
    patternPage.searchField->setText ("", juce::dontSendNotification);
    patternPage.folderTree.currentFolder = f.path ("patterns/Jazz");
    patternPage.doFiltering();
    ASSERT_EQ (shownNames (patternPage), std::vector<juce::String> { "Walk" });
    // Passing no existing component asks for a new one, which belongs to the caller; the
    // unique_ptr deletes it at the end.
    std::unique_ptr<juce::Component> cell (patternPage.refreshComponentForCell (0, 4, false, nullptr));
    auto* stars = dynamic_cast<KVStarsV1*> (cell.get());
    ASSERT_NE (stars, nullptr) << "the rating column holds stars";
    // The cell was never placed in a table, so it has no size yet, and a position on the stars
    // would mean nothing.
    stars->setBounds (0, 0, 75, 26);
    const juce::Point<float> down (10.0f, 13.0f);
    stars->mouseDown (kittest::mouse (*stars, down, juce::ModifierKeys::leftButtonModifier, down));
    // Drags from x 10 to x 55 of the 75 pixels. The exact number of stars is left open; it only
    // has to be above 0.
    stars->mouseDrag (kittest::mouse (*stars, down.translated (45.0f, 0.0f), juce::ModifierKeys::leftButtonModifier, down, true));
    // The new rating travels as a pending message. Once it is delivered, the page's row and the
    // file have to agree with the stars.
    stars->dispatchPendingMessages();
    EXPECT_GT (stars->getRating(), 0);
    EXPECT_EQ (patternPage.getShown()[0].rating, (float) stars->getRating());
    auto document = KVUserFileXml::readFromFile (juce::File (f.path ("patterns/Jazz/Walk.strumseq")));
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getIntAttribute ("Rating"), stars->getRating()) << "written into the file";
}

TEST (StrumLibrary, theSaveDialogsShowTheirFieldsInFramesWithTheTitleIcon)
{
    LibraryFixture f;
    // Sets indexes that differ from each other, so that the boxes checked at the end cannot match
    // by mixing up two fields.
    f.list.currentChordFile.key = 4;
    f.list.currentChordFile.categoryIndex = 2;
    f.list.strumPatterns[0].category = 3;
    KVChordFileSaveWindowV1 chord (f.list, f.chords);
    KVSEQPatternSaveWindowV1 pattern (f.list, f.patterns, 0, 96, 3, 1);
    EXPECT_EQ (chord.getBounds().getWidth(), 520);
    EXPECT_EQ (chord.getHeight(), 306);
    EXPECT_EQ (pattern.getWidth(), 520);
    EXPECT_EQ (pattern.getHeight(), 336);

    struct Placed { const char* what; juce::Component* widget; juce::Rectangle<int> bounds; };
    // Name, author, key and save end on one line at the right: 122 + 360, 382 + 100 and 392 + 90
    // all give 482.
    const std::vector<Placed> chordFields {
        { "name", &chord.getNameField(), { 122, 108, 360, 26 } },   { "author", &chord.getAuthorField(), { 122, 180, 360, 26 } },
        { "category", &chord.getCategoryBox(), { 122, 216, 200, 26 } }, { "key", chord.keyBox.get(), { 382, 216, 100, 26 } },
        { "save", &chord.getSaveButton(), { 392, 258, 90, 20 } },       { "close", &chord.getCloseButton(), { 479, 22, 26, 26 } },
    };
    const std::vector<Placed> patternFields {
        { "name", &pattern.getNameField(), { 122, 108, 360, 26 } },
        { "author", &pattern.getAuthorField(), { 122, 180, 360, 26 } },
        { "category", &pattern.getCategoryBox(), { 122, 216, 200, 26 } },
        { "BPM", pattern.bpmField.get(), { 422, 216, 60, 26 } },
        { "signature", pattern.signatureBox.get(), { 122, 252, 100, 26 } },
        { "quantize", pattern.quantizeBox.get(), { 382, 252, 100, 26 } },
        { "save", &pattern.getSaveButton(), { 392, 288, 90, 20 } },
    };
    // Both dialogs go through the same loop as pointers to their base class, each with its own
    // table of places.
    for (auto [dialog, fields] : { std::pair<PresetSaveDialog*, const std::vector<Placed>*> { &chord, &chordFields },
                                   { &pattern, &patternFields } })
    {
        const auto shown = legibility::render (*dialog, dialog->getLocalBounds());
        for (const auto& p : *fields)
        {
            ASSERT_NE (p.widget, nullptr) << p.what;
            EXPECT_EQ (p.widget->getBounds(), p.bounds) << p.what;
            EXPECT_TRUE (p.widget->isVisible()) << p.what;
            // The close button is checked for its place and visibility, but needs no frame.
            if (juce::String (p.what) != "close")
            {
                EXPECT_TRUE (drawsAFrame (shown, *p.widget)) << p.what << " has no frame";
            }
        }
        // The title icon at the top left, as the riff and preset dialogs have it.
        const juce::ImageComponent* icon = nullptr;
        // Looks through the direct children for an image component, since the dialog offers no
        // accessor for its icon here. With several of them, the last one would be checked.
        for (auto* child : dialog->getChildren())
            if (auto* picture = dynamic_cast<juce::ImageComponent*> (child))
                icon = picture;
        ASSERT_NE (icon, nullptr) << "no title icon";
        EXPECT_EQ (icon->getBounds(), juce::Rectangle<int> (22, 21, 27, 27));
        EXPECT_TRUE (holdsAPicture (icon->getImage()));
        const auto findings = legibility::unreadable (*dialog);
        EXPECT_TRUE (findings.empty()) << legibility::report (findings);
    }
    // Ids are the indexes plus 1: key 4 shows as 5 and category 2 as 3. The same goes for the
    // pattern dialog, where signature 3 and quantize 1 from its constructor show as 4 and 2.
    EXPECT_EQ (chord.keyBox->getSelectedId(), 5);
    EXPECT_EQ (chord.getCategoryBox().getSelectedId(), 3);
    EXPECT_EQ (chord.keyBox->getNumItems(), 12);
    EXPECT_EQ (pattern.bpmField->getText(), "96");
    EXPECT_EQ (pattern.signatureBox->getSelectedId(), 4);
    EXPECT_EQ (pattern.quantizeBox->getSelectedId(), 2);
    EXPECT_EQ (pattern.getCategoryBox().getSelectedId(), 4);
}

TEST (StrumLibrary, theStrumPagesButtonsOpenTheWindowsAndFollowWhatTheyLoadAndSave)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "the windows go on the desktop (the test script starts Xvfb)";
    StrumFolders f;
    f.fixture.prepare (48000.0);
    auto& module = f.fixture.processor->getCtrlModule();
    KGStrumPanelV2 page (KVPictures::get ("strumPageBackground"), f.fixture.processor.get(), &f.list,
                         &f.fixture.processor->getPluginController(), nullptr, module.getStrummer().chord,
                         module.getSequencer(), module.getOpenStrings().data());
    // Answers yes at once, so no question window can hold up the test.
    page.askQuestion = [] (const juce::String&, std::function<void (bool)> answer) { answer (true); };

    // The chord library: made once, kept hidden between uses; a loaded bank's key becomes the transposition.
    KVChordBankData bank;
    bank.folder = f.path ("chords/Jazz");
    bank.name = "Walk";
    bank.key = 9;
    // Replaces the bank that the fixture wrote, so that loading it brings a key that can be
    // recognised.
    ASSERT_TRUE (KVChordBankFile::save (bank));
    page.buttonClicked (page.chordLoadButton.get());
    ASSERT_NE (page.chordLoadWindow, nullptr);
    auto* chordWindow = page.chordLoadWindow.get();
    EXPECT_TRUE (chordWindow->isOnDesktop() && chordWindow->isVisible());
    EXPECT_NE (dynamic_cast<PresetContent*> (chordWindow->getContentComponent()), nullptr);
    auto& chordPage = chordWindow->getPage();
    chordPage.searchField->setText ("", juce::dontSendNotification);
    chordPage.folderTree.currentFolder = f.path ("chords/Jazz");
    chordPage.doFiltering();
    ASSERT_EQ (shownNames (chordPage), std::vector<juce::String> { "Walk" });
    // The load ends on the strum page through messages, so the loop runs before the record and the
    // transpose box are checked.
    chordPage.onRowDoubleClicked (0);
    kittest::runMessages (50);
    EXPECT_EQ (f.list.currentChordFile.name, "Walk");
    // Key index 9 plus 1 gives box id 10.
    EXPECT_EQ (page.transposeBox->getSelectedId(), 10) << "the bank's key A";
    // Closing hides the window and keeps the object, so the pointer can be compared after the
    // second press.
    chordWindow->closeButtonPressed();
    EXPECT_FALSE (chordWindow->isVisible());
    page.buttonClicked (page.chordLoadButton.get());
    EXPECT_EQ (page.chordLoadWindow.get(), chordWindow) << "the same window again";
    chordWindow->setVisible (false);

    // The pattern library reads a chosen file into the current slot.
    KVPatternData data;
    data.folder = f.path ("patterns/Rock");
    data.name = "Stomp";
    data.notes = { { 83, 70, 2, 3 }, { 62, 50, 4, 4 }, { 64, 50, 6, 6 } };
    // Overwrites the fixture's Stomp with three notes, a count that shows the slot was filled from
    // this file.
    ASSERT_TRUE (KVPatternFile::save (data));
    page.buttonClicked (page.loadPatternButton.get());
    ASSERT_NE (page.patternLoadWindow, nullptr);
    auto& patternPage = page.patternLoadWindow->getPage();
    // The search alone finds the file, so no folder has to be chosen first.
    patternPage.searchField->setText ("stomp", juce::dontSendNotification);
    patternPage.doFiltering();
    ASSERT_EQ (shownNames (patternPage), std::vector<juce::String> { "Stomp" });
    patternPage.onRowDoubleClicked (0);
    kittest::runMessages (50);
    // A reference to the current slot, read again near the end, where saving has to rename this
    // same slot.
    const auto& slot = f.list.strumPatterns[(size_t) (int) f.list.getParameter (406)];
    EXPECT_EQ (slot.name, "Stomp");
    EXPECT_TRUE (slot.saved);
    EXPECT_EQ (slot.notes.size(), 3u);
    page.patternLoadWindow->setVisible (false);

    // Each save makes a new dialog, modal with the page's callback; closing it changes nothing.
    page.buttonClicked (page.chordSaveButton.get());
    ASSERT_NE (page.chordSaveWindow, nullptr);
    auto* chordSave = page.chordSaveWindow.get();
    EXPECT_TRUE (chordSave->isOnDesktop() && chordSave->isVisible());
    EXPECT_TRUE (chordSave->isCurrentlyModal());
    EXPECT_EQ (chordSave->getWidth(), 520);
    EXPECT_EQ (chordSave->getHeight(), 306);
    // Closing ends the modal state with result 0. The dialog is still owned by the page, so it can
    // be read afterwards, until the next press of the button replaces it.
    chordSave->buttonClicked (&chordSave->getCloseButton());
    kittest::runMessages (50);
    EXPECT_FALSE (chordSave->isCurrentlyModal());
    EXPECT_EQ (chordSave->getResult(), 0);
    // Saved with another key: the page's callback takes it as the transposition.
    page.buttonClicked (page.chordSaveButton.get());
    ASSERT_NE (page.chordSaveWindow, nullptr);
    auto& again = *page.chordSaveWindow;
    again.takeChosenFile (f.folder.getChildFile ("chords").getChildFile ("Mine.chords").getFullPathName());
    // Id 3 is key index 2. It differs from the 9 loaded before, so parameter 29 can only reach 2
    // through this save.
    again.keyBox->setSelectedId (3, juce::dontSendNotification);   // D
    EXPECT_TRUE (again.isCurrentlyModal());
    again.buttonClicked (&again.getSaveButton());
    // The modal callback runs from the message loop, and the parameter change it makes is then
    // applied by applyPendingChanges(). Both have to happen before parameter 29 is read.
    kittest::runMessages (100);

    f.list.applyPendingChanges();
    EXPECT_EQ (again.getResult(), 1);
    EXPECT_FALSE (again.isCurrentlyModal());
    EXPECT_EQ (f.list.getParameter (29), 2.0f);
    EXPECT_EQ (page.transposeBox->getSelectedId(), 3);

    page.buttonClicked (page.savePatternButton.get());
    ASSERT_NE (page.patternSaveWindow, nullptr);
    auto& patternSave = *page.patternSaveWindow;
    EXPECT_TRUE (patternSave.isCurrentlyModal());
    EXPECT_EQ (patternSave.getHeight(), 336);
    // The dialog proposes the slot's name, which is still the one loaded from the library above.
    EXPECT_EQ (patternSave.getNameField().getText(), "Stomp");
    patternSave.takeChosenFile (f.folder.getChildFile ("patterns").getChildFile ("Mine.strumseq").getFullPathName());
    patternSave.buttonClicked (&patternSave.getSaveButton());
    kittest::runMessages (100);
    EXPECT_EQ (patternSave.getResult(), 1);
    // The name comes from the chosen file, Mine.strumseq without its extension, and replaces Stomp
    // in the slot.
    EXPECT_EQ (slot.name, "Mine");
    EXPECT_TRUE (f.folder.getChildFile ("patterns").getChildFile ("Mine.strumseq").existsAsFile());
}
