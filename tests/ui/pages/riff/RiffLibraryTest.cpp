/*
 * Tests how riff files are listed, chosen, rated and saved. The RiffLibrary fixture owns a
 * processor and reaches its parameter list, riffer and preset manager through references;
 * RiffFolders adds riff files on disk and lets the manager scan them. List tests either hand
 * made-up rows straight to filterList or run doFiltering over the scanned folders, then compare
 * the names the table shows. Save tests open the dialog through KVRiffPanelV3, replace its message
 * hooks with recorders, and compare the edited riff's header with what reached the disk.
 */
#include "generators/KVRiffer.h"
#include "generators/KVVocabulary.h"
#include "params/LocalParameters.h"
#include "presets/KVRiffFile.h"
#include "support/ProcessorFixture.h"
#include "presets/KVUserFileXml.h"
#include "ui/KitTestSupport.h"
#include "ui/LegibilityCheck.h"
#include "ui/foundation/KVStarsV1.h"
#include "ui/pages/riff/KVRiffLoadWindowV1.h"
#include "ui/pages/riff/KVRiffPanelV3.h"
#include "ui/pages/riff/KVRiffSaveWindowV1.h"
#include "ui/pages/riff/RiffPresetContent.h"
#include "ui/pages/PageTestSupport.h"

#include <gtest/gtest.h>


namespace
{
using pagetest::LibraryHost;

// Makes a table row without any file behind it; the path is only text, so a test that loads the
// row must first write a file and set the path itself. The day also decides the rating, so one
// argument gives each row its own place in both the date order and the rating order.
PresetInfo riffRow (const char* name, const char* signature, const char* type, int tempo, int day,
                    const char* author = "Ann")
{
    PresetInfo info;
    info.name = name;
    info.path = juce::String ("/library/") + name + ".griff";
    info.author = author;
    info.category = "Rock";
    info.key = "E";
    info.quantize = "1/16";
    info.timeSignature = signature;
    info.type = type;
    info.tempo = tempo;
    // juce::Time counts months from 0, so 2 means March: day 21 is shown as "03/21/2026 09:05".
    info.lastModified = juce::Time (2026, 2, day, 9, 5);
    // The days used by the filter and sort tests, 3, 12 and 21, leave ratings of 3, 2 and 1, so
    // sorting by rating runs against sorting by date.
    info.rating = (float) (day % 5);
    info.valid = true;
    return info;
}

// Keeps the order of the table, so one comparison checks both which rows passed the filter and how
// they were sorted.
std::vector<juce::String> shownNames (const RiffPresetContent& page)
{
    std::vector<juce::String> out;
    for (const auto& info : page.getShown())
        out.push_back (info.name);
    return out;
}


// The order of the members matters: list and manager are references into the processor, so fixture
// must be built before them, and folder takes its path from folderFile. The temporary folder is
// only a name at first; a test that writes into it has to create the directory.
struct RiffLibrary
{
    RiffLibrary()
    {
        pagetest::useUtc();
        riffer().editedRiff->clear();
        riffer().riffInital (true);
    }

    KVRiffer& riffer() { return *list.riffer; }

    ProcessorFixture fixture;
    KNGParameterList& list = fixture.processor->getParameterList();
    KVPresetManager& manager = *list.getPresetManager (riffPreset);
    juce::TemporaryFile folderFile { "" };
    juce::File folder = folderFile.getFile();
};
} // namespace

// The boxes count their ids from 1, and id 1 stands for "All", so a time signature at index i of
// TIME_SIGNATURES has the id i + 2. A search of "*" has to list the same rows as no search at all.
TEST (RiffLibrary, FiltersAndSearchLookInEveryShownText)
{
    RiffLibrary f;
    RiffPresetContent page (nullptr, f.list, f.manager);
    const std::vector<PresetInfo> all { riffRow ("Zebra", "4/4", "Riff", 140, 3), riffRow ("apple", "6/8", "fill", 90, 12),
                                        riffRow ("Mango", "3/4", "ARP", 120, 21, "Bo") };
    const int sixEight = indexOfName (TIME_SIGNATURES, "6/8") + 2;
    const int fill = 3;   // "All", "Riff", "Fill"
    struct Case { int signature, type; const char* search; std::vector<juce::String> shown; };
    for (const auto& c : std::vector<Case> {
             { 1, 1, "", { "Zebra", "apple", "Mango" } },
             { 1, 1, "*", { "Zebra", "apple", "Mango" } },
             { 1, fill, "", { "apple" } },                       // the type filter ignores case
             { sixEight, 1, "", { "apple" } },
             { 1, 1, "3/4", { "Mango" } },                       // only its time signature holds it
             { 1, 1, "140", { "Zebra" } },                       // the tempo
             { 1, 1, "03/12", { "apple" } },                     // the date text
             { 1, 1, "120", { "Mango" } },
             { 1, 1, "bo", { "Mango" } },
             { 1, 1, "arp", { "Mango" } } })
    {
        page.signatureBox->setSelectedId (c.signature, juce::dontSendNotification);
        page.typeBox->setSelectedId (c.type, juce::dontSendNotification);
        page.searchField->setText (c.search, juce::dontSendNotification);
        // Gets the full set of rows in each case, so a case never starts from what the one before
        // it left over. The widgets above are set without notification, which leaves this call as
        // the one that filters.
        page.filterList (all);
        EXPECT_EQ (shownNames (page), c.shown) << c.signature << "/" << c.type << "/" << c.search;
    }
    EXPECT_EQ (page.signatureBox->getNumItems(), 12);
    EXPECT_EQ (page.typeBox->getNumItems(), 5);
}

// Text columns compare by code point, which puts "Mango" and "Zebra" before "apple". The tempo
// column compares numbers: as text "140" would come before "90", but forwards the order must be
// 90, 120, 140.
TEST (RiffLibrary, ColumnsSortByCodePointOrNumberAndShowTheirTexts)
{
    RiffLibrary f;
    RiffPresetContent page (nullptr, f.list, f.manager);
    page.filterList ({ riffRow ("Zebra", "4/4", "Riff", 140, 3), riffRow ("apple", "6/8", "Fill", 90, 12),
                       riffRow ("Mango", "3/4", "ARP", 120, 21, "Bo") });
    struct Case { int column; bool forwards; std::vector<juce::String> order; };
    for (const auto& c : std::vector<Case> { { 1, true, { "Mango", "Zebra", "apple" } },   // capitals first
                                             { 1, false, { "apple", "Zebra", "Mango" } },
                                             { 2, true, { "Zebra", "apple", "Mango" } },
                                             { 8, false, { "Zebra", "Mango", "apple" } },   // 140 before 90
                                             { 8, true, { "apple", "Mango", "Zebra" } },
                                             { 9, true, { "Mango", "apple", "Zebra" } },       // ARP, Fill, Riff
                                             { 4, false, { "Zebra", "apple", "Mango" } },
                                             { 7, true, { "Mango", "Zebra", "apple" } } })
    {
        page.setSort (c.column, c.forwards);
        EXPECT_EQ (shownNames (page), c.order) << "column " << c.column;
    }
    // Row 0 is Mango once the names run forwards, so the texts below all belong to that row. The
    // rating column 4 has no text, since its cells hold stars instead.
    page.setSort (1, true);
    struct Text { int column; const char* text; };
    for (const auto& t : std::vector<Text> { { 1, "Mango" }, { 2, "03/21/2026 09:05" }, { 3, "Bo" }, { 4, "" },
                                             { 5, "E" }, { 6, "1/16" }, { 7, "3/4" }, { 8, "120" }, { 9, "ARP" },
                                             { 10, "Rock" }, { 11, "" } })
        EXPECT_EQ (page.getColumnString (0, t.column), t.text) << "column " << t.column;
    // Three rows are shown, so row 3 is the first one past the end; asking for it must give an
    // empty text and not read beyond the list.
    EXPECT_EQ (page.getColumnString (3, 1), "");
    EXPECT_EQ (page.getRatingColumnID(), 4);
}

// The riff in the editor must survive a failed load with notes, name, folder and saved flag
// untouched. The same page then loads a readable file, which shows that the first result came from
// the file and not from a page that never loads.
TEST (RiffLibrary, AChosenRowThatCannotBeReadLeavesTheRiffAndItsHeader)
{
    RiffLibrary f;
    ASSERT_TRUE (f.folder.createDirectory());
    auto& riff = *f.riffer().editedRiff;
    // The arguments are step, lane, fret and velocity: a note on step 2 of lane 0 at fret 5. It
    // makes an accidental clearing of the riff visible.
    f.riffer().addNote (2, 0, 5, 90, false);
    riff.name = "Work*";
    riff.folder = "/mine";
    riff.saved = false;

    LibraryHost host;
    RiffPresetContent page (&host, f.list, f.manager);
    juce::String failed;
    // Takes the place of the message box, so the test can read the text; it must end with the path
    // of the file that failed.
    page.tell = [&failed] (const juce::String& text) { failed = text; };
    auto broken = riffRow ("Broken", "4/4", "Riff", 120, 1);
    broken.path = f.folder.getChildFile ("Broken.griff").getFullPathName();
    ASSERT_TRUE (juce::File (broken.path).replaceWithText ("<not a riff"));
    page.filterList ({ broken });
    page.onRowDoubleClicked (0);
    EXPECT_EQ (host.heard(), 0);
    EXPECT_TRUE (failed.endsWith (broken.path)) << failed;
    EXPECT_NE (f.manager.getCurrentPath(), broken.path) << "an unread file does not become the library's current riff";
    EXPECT_EQ (riff.name, "Work*");
    EXPECT_EQ (riff.folder, "/mine");
    EXPECT_FALSE (riff.saved) << "an unread file never marks the riff saved";
    EXPECT_EQ (riff.lanes[0].size(), 1u);

    // A readable file replaces notes and header together.
    KVRiffData data;
    data.folder = f.folder.getFullPathName();
    data.name = "Found";
    data.tempo = 95;
    KVRiffNoteData note;
    // A note's end is the last step it covers, not the one after it, so equal begin and end make a
    // note of one step.
    note.begin = note.end = 4;
    note.fret = 3;
    note.velocity = 80;
    data.strings[2].push_back (note);
    ASSERT_TRUE (KVRiffFile::save (data));
    auto found = riffRow ("Found", "4/4", "Riff", 95, 1);
    found.path = KVRiffFile::getFile (data).getFullPathName();
    page.filterList ({ found });
    page.onRowDoubleClicked (0);
    EXPECT_EQ (host.heard(), 1);
    EXPECT_EQ (f.riffer().editedRiff->name, "Found");
    EXPECT_TRUE (f.riffer().editedRiff->saved);
    EXPECT_EQ (f.riffer().editedRiff->tempo, 95);
    EXPECT_TRUE (f.riffer().editedRiff->lanes[0].empty());
    EXPECT_EQ (f.riffer().editedRiff->lanes[2].size(), 1u);
}

namespace
{
/** A riff library on disk: Rock (Rider, Stomp) and Jazz (Walk), read by the riff library. */
struct RiffFolders : RiffLibrary
{
    // Writes the three files first and only then lets the manager read the folders, because the
    // list is built from what is on disk at that moment. The checks here use EXPECT, since an
    // ASSERT returns from its function in a way a constructor does not allow.
    RiffFolders()
    {
        for (auto [sub, name] : { std::pair<const char*, const char*> { "Rock", "Rider" }, { "Rock", "Stomp" },
                                  { "Jazz", "Walk" } })
        {
            KVRiffData data;
            data.folder = folder.getChildFile (sub).getFullPathName();
            data.name = name;
            data.rating = 1;
            juce::File (data.folder).createDirectory();
            EXPECT_TRUE (KVRiffFile::save (data));
        }
        manager.fillTreeNode (manager.root, folder.getFullPathName(), false);
        manager.refreshPresetList();
    }
    juce::String path (const char* relative) const { return folder.getChildFile (relative).getFullPathName(); }
};
} // namespace

// The numbers join up: the tree spans 11 to 201, its edge takes one pixel, and the table starts at
// 202 and ends at 1209. A change to one of these bounds therefore has to be carried through to its
// neighbours.
TEST (RiffLibrary, TheFolderTreeBesideTheTableChoosesWhichRiffsAreListed)
{
    RiffFolders f;
    KVRiffLoadWindowV1 window (f.list, f.manager, false);
    auto& page = window.getPage();
    page.doFiltering();
    page.folderTree.update (false);

    // The tree on the left with its edge, the table beside it, the library's
    // folder and refresh above the table, the filters and the search below.
    const std::pair<juce::Component*, juce::Rectangle<int>> placed[] = {
        { &page.folderTree, { 11, 61, 190, 298 } },
        { page.treeEdge.get(), { 201, 61, 1, 298 } },
        { page.presetTable.get(), { 202, 61, 1007, 298 } },
        { page.pageIcon.get(), { 22, 21, 27, 27 } },
        { page.folderButton.get(), { 202, 21, 660, 26 } },
        { page.refreshButton.get(), { 872, 21, 26, 26 } },
    };
    for (auto [widget, bounds] : placed)
    {
        ASSERT_NE (widget, nullptr);
        EXPECT_TRUE (widget->isVisible()) << bounds.toString();
        EXPECT_EQ (widget->getBounds(), bounds);
    }
    for (auto* filter : { (juce::Component*) page.categoryBox.get(), (juce::Component*) page.signatureBox.get(),
                          (juce::Component*) page.typeBox.get(), (juce::Component*) page.searchButton.get(),
                          (juce::Component*) page.searchField.get() })
        EXPECT_EQ (filter->getY(), 373);
    EXPECT_EQ (page.searchButton->getX() + 36, page.searchField->getX());
    // The name column gets a fifth of the table's width, cut to whole pixels: 0.20 * 1007 is
    // 201.4, so 201.
    EXPECT_EQ (page.presetTable->getHeader().getColumnWidth (1), (int) (0.20f * 1007));

    struct Case { const char* folder; const char* search; std::vector<juce::String> shown; };
    for (const auto& c : std::vector<Case> { { "Rock", "", { "Rider", "Stomp" } },
                                             { "Jazz", "", { "Walk" } },
                                             { "Jazz", "st", { "Stomp" } } })   // a search looks in every folder
    {
        page.searchField->setText (c.search, juce::dontSendNotification);
        page.folderTree.selectFolder (f.path (c.folder));
        // The tree's change message is delivered here at once, so the page knows the new folder
        // before doFiltering runs.
        page.folderTree.dispatchPendingMessages();
        page.doFiltering();
        EXPECT_EQ (shownNames (page), c.shown) << c.folder << " / " << c.search;
    }

    // Dragging the tree's edge widens the tree; the table and the folder button follow it.
    juce::Component& edge = *page.treeEdge;
    // The tree grows by the 150 pixels of the drag, from 190 to 340, so the table now starts at 11
    // + 340 + 1 = 352. Its right edge stays at 1209, which means the table gives up the width that
    // the tree gains.
    const juce::Point<float> down (0.0f, 20.0f);
    edge.mouseDown (kittest::mouse (edge, down, juce::ModifierKeys::leftButtonModifier, down));
    edge.mouseDrag (kittest::mouse (edge, down.translated (150.0f, 0.0f), juce::ModifierKeys::leftButtonModifier, down, true));
    edge.mouseUp (kittest::mouse (edge, down.translated (150.0f, 0.0f), {}, down, true));
    EXPECT_EQ (page.folderTree.getWidth(), 340);
    EXPECT_EQ (page.presetTable->getX(), 352);
    EXPECT_EQ (page.folderButton->getX(), 352);
    EXPECT_EQ (page.presetTable->getRight(), 1209);
}

TEST (RiffLibrary, StarsDraggedInTheRatingColumnRateTheRiffFile)
{
    RiffFolders f;
    RiffPresetContent page (nullptr, f.list, f.manager);
    page.folderTree.currentFolder = f.path ("Jazz");
    page.doFiltering();
    ASSERT_EQ (shownNames (page), std::vector<juce::String> { "Walk" });

    // With no existing component passed in, the caller owns the cell that comes back, hence the
    // unique_ptr.
    std::unique_ptr<juce::Component> cell (page.refreshComponentForCell (0, page.getRatingColumnID(), false, nullptr));
    auto* stars = dynamic_cast<KVStarsV1*> (cell.get());
    ASSERT_NE (stars, nullptr) << "the rating column holds stars";
    EXPECT_EQ (stars->getRating(), 1);
    stars->setBounds (0, 0, 75, 26);
    // The press is at x 10 and the drag ends at x 55 of 75, in the fourth fifth of the width,
    // which reads as 4 stars.
    const juce::Point<float> down (10.0f, 13.0f);
    stars->mouseDown (kittest::mouse (*stars, down, juce::ModifierKeys::leftButtonModifier, down));
    stars->mouseDrag (kittest::mouse (*stars, down.translated (45.0f, 0.0f), juce::ModifierKeys::leftButtonModifier, down, true));
    // Delivers the change that writes the rating, so the file read below already holds it. The row
    // in the shown list must carry the new rating too, without another scan of the folder.
    stars->dispatchPendingMessages();
    EXPECT_EQ (stars->getRating(), 4);

    auto document = KVUserFileXml::readFromFile (juce::File (f.path ("Jazz/Walk.griff")));
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getIntAttribute ("Rating"), 4);
    EXPECT_EQ (page.getShown()[0].rating, 4.0f);
}

TEST (RiffLibrary, SaveDialogProposesTheRiffsHeaderAndTheTempoItPlaysAt)
{
    struct Case { bool synced; int shownTempo; };
    for (const auto& c : std::vector<Case> { { false, 87 }, { true, 133 } })
    {
        RiffLibrary f;
        auto& riff = *f.riffer().editedRiff;
        riff.name = "Untitled Riff*";
        riff.tempo = 87;
        riff.key = 4;
        riff.type = 1;
        riff.chord = "Em";
        riff.category = 2;
        f.list.bpm = 133.7;
        f.list.setParameter (41, c.synced ? 1.0f : 0.0f);
        KVRiffPanelV3 page (f.riffer(), f.fixture.processor.get(), &f.list, nullptr, nullptr);
        auto& dialog = page.makeSaveDialog();
        EXPECT_EQ (dialog.tempoField->getText(), juce::String (c.shownTempo)) << c.synced;
        EXPECT_EQ (dialog.getNameField().getText(), "Untitled Riff");
        EXPECT_EQ (dialog.keyBox->getSelectedId(), 5);
        EXPECT_EQ (dialog.typeBox->getText(), "Fill");
        EXPECT_EQ (dialog.chordField->getText(), "Em");
        EXPECT_EQ (dialog.getCategoryBox().getSelectedId(), 3);
        EXPECT_EQ (dialog.signatureBox->getSelectedId(), f.riffer().timeSignature + 1);
        EXPECT_EQ (dialog.quantizeBox->getSelectedId(), f.riffer().quantize + 1);
    }
}

// The cases share one riff, and the four failures come before the success, so "Work*", unsaved and
// tempo 100 must hold through each of them. Once the file is written, name, folder, type, chord
// and tempo change together, and the list remembers the folder as its riff path.
TEST (RiffLibrary, SavedRiffTakesItsHeaderOnlyOnceTheFileIsWritten)
{
    RiffLibrary f;
    auto& riff = *f.riffer().editedRiff;
    f.riffer().addNote (1, 3, 7, 90, false);
    riff.name = "Work*";
    riff.saved = false;
    riff.tempo = 100;
    KVRiffPanelV3 page (f.riffer(), f.fixture.processor.get(), &f.list, nullptr, nullptr);
    juce::StringArray told;

    struct Case { const char* folder; const char* tempo; bool written; const char* problem; };
    const Case cases[] = {
        { "missing/deeper", "120", false, "Failed to save the preset, please check if the specified directory does exist on the file system!" },
        { "", "abc", false, "BPM must be a number from 1 to 300." },   // a tempo of 0 is refused
        { "", "0", false, "BPM must be a number from 1 to 300." },
        { "", "301", false, "BPM must be a number from 1 to 300." },
        { "", "132bpm", true, "" },
    };
    ASSERT_TRUE (f.folder.createDirectory());
    for (const auto& c : cases)
    {
        told.clear();
        // Each case gets a fresh dialog, so both message hooks have to be set again. They write
        // into the same list, and joining it proves that a failure gives exactly one message,
        // whichever hook it came through.
        auto& dialog = page.makeSaveDialog();
        dialog.tell = [&told] (const juce::String& m) { told.add (m); };
        dialog.reportFailure = [&told] { told.add (juce::translate (PresetSaveDialog::failureText)); };
        // As the Browse chooser hands over a file: its folder and its name.
        dialog.takeChosenFile (f.folder.getChildFile (c.folder).getChildFile ("My Riff.griff").getFullPathName());
        dialog.tempoField->setText (c.tempo, juce::dontSendNotification);
        dialog.typeBox->setSelectedId (3, juce::dontSendNotification);
        dialog.chordField->setText ("", juce::dontSendNotification);
        dialog.buttonClicked (&dialog.getSaveButton());   // what a click on Save runs
        // The result is 1 only after a written file. "132bpm" passes because the leading number is
        // read, giving 132, while "abc" has no number, and 0 and 301 lie just outside the range of
        // 1 to 300.
        EXPECT_EQ (dialog.getResult(), c.written ? 1 : 0) << c.tempo;
        EXPECT_EQ (told.joinIntoString ("|"), c.written ? "" : juce::translate (c.problem)) << c.tempo;
        if (! c.written)
        {
            EXPECT_EQ (riff.name, "Work*");
            EXPECT_FALSE (riff.saved);
            EXPECT_EQ (riff.tempo, 100);
        }
    }
    EXPECT_TRUE (f.folder.getChildFile ("My Riff.griff").existsAsFile());
    EXPECT_EQ (riff.name, "My Riff");
    EXPECT_EQ (riff.folder, f.folder.getFullPathName());
    EXPECT_TRUE (riff.saved);
    EXPECT_EQ (riff.tempo, 132);
    EXPECT_EQ (riff.type, 2);
    EXPECT_EQ (riff.chord, "");
    EXPECT_EQ (f.list.riffPath, f.folder.getFullPathName());
    EXPECT_EQ (riff.lanes[3].size(), 1u);

    // The page follows the saved header.
    KVRiffPanelV3::riffSaved (1, &page);
    EXPECT_EQ (f.riffer().quantize, riff.quantize);
}

// The folder part of the chosen path becomes the riff's folder and the file part its name. The
// extension typed by the user is dropped and the library's own is used: "Riff One.whatever" is
// written as "Riff One.griff".
TEST (RiffLibrary, SaveDialogPathSplitsIntoFolderAndName)
{
    RiffLibrary f;
    const auto deep = f.folder.getChildFile ("A");
    ASSERT_TRUE (deep.createDirectory());
    KVRiffPanelV3 page (f.riffer(), f.fixture.processor.get(), &f.list, nullptr, nullptr);
    auto& dialog = page.makeSaveDialog();
    dialog.takeChosenFile (deep.getChildFile ("Riff One.whatever").getFullPathName());
    dialog.save();
    ASSERT_EQ (dialog.getResult(), 1);
    EXPECT_EQ (f.riffer().editedRiff->folder, deep.getFullPathName());
    EXPECT_EQ (f.riffer().editedRiff->name, "Riff One");
    EXPECT_TRUE (deep.getChildFile ("Riff One.griff").existsAsFile());
}

TEST (RiffLibrary, SaveDialogFieldsSitInFramesAndTheirTextsRead)
{
    RiffLibrary f;
    auto& riff = *f.riffer().editedRiff;
    riff.name = "Lead*";
    riff.chord = "Em7";
    riff.tempo = 96;
    KVRiffPanelV3 page (f.riffer(), f.fixture.processor.get(), &f.list, nullptr, nullptr);
    auto& dialog = page.makeSaveDialog();
    dialog.getAuthorField().setText ("Ann", juce::dontSendNotification);

    const auto findings = legibility::unreadable (dialog);
    EXPECT_TRUE (findings.empty()) << legibility::report (findings);

    // Every field, box and button draws its own frame on the dialog's face:
    // the middle of its left edge differs from the face beside it.
    const auto shown = legibility::render (dialog, dialog.getLocalBounds());
    const std::pair<const char*, juce::Component*> widgets[] = {
        { "name", &dialog.getNameField() },       { "author", &dialog.getAuthorField() },
        { "category", &dialog.getCategoryBox() }, { "BPM", dialog.tempoField.get() },
        { "signature", dialog.signatureBox.get() }, { "quantize", dialog.quantizeBox.get() },
        { "key", dialog.keyBox.get() },           { "type", dialog.typeBox.get() },
        { "chord", dialog.chordField.get() },     { "save", &dialog.getSaveButton() },
    };
    // Sums the differences of the three colour channels, so the result runs from 0 for equal
    // colours to 765 between black and white.
    auto difference = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
             + std::abs (a.getBlue() - b.getBlue());
    };
    for (auto [what, widget] : widgets)
    {
        // The bounds are used as positions in the rendered picture, which holds only while these
        // widgets are direct children of the dialog. The face is sampled 3 pixels left of the
        // widget, so a neighbour must not come that close.
        const auto b = widget->getBounds();
        const auto face = shown.getPixelAt (b.getX() - 3, b.getCentreY());
        // Keeps the strongest difference over the first three pixel columns, so a frame that
        // begins a pixel or two inside the widget still counts.
        int edge = 0;
        for (int x = b.getX(); x < b.getX() + 3; ++x)
            edge = juce::jmax (edge, difference (shown.getPixelAt (x, b.getCentreY()), face));
        EXPECT_GT (edge, 24) << what << " has no frame";
    }
    EXPECT_EQ (dialog.chordField->getText(), "Em7");
    EXPECT_EQ (dialog.tempoField->getText(), "96");
}
