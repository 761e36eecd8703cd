// The preset browser: the window and page sizes, the layouts of the instrument
// and the effect page, filters, search and sorting as tables, the library's
// messages, the lazy folder tree, ratings written into the files, and the file
// operations (files dropped from outside copied, rename, move, delete) on a
// library in a temporary folder.

#include "ui/KitTestSupport.h"
#include "presets/KVPresetManager.h"
#include "params/LocalParameters.h"
#include "presets/KVUserFileXml.h"
#include "support/ProcessorFixture.h"
#include "support/TestFolders.h"
#include "ui/pages/settings/FXPresetContent.h"
#include "ui/pages/settings/GlobalPresetContent.h"
#include "ui/pages/settings/KVPresetLoadingWindow.h"
#include "ui/pages/settings/PresetComponent.h"
#include "ui/pages/settings/PresetTreeItem.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Changes of the tree and the library reach a page through JUCE's message queue, so a test that
// has set one off calls this before it reads the list. The loop runs for 40 ms on the test's own
// thread; expectations read too early would still see the old rows.
void runMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (40);
}

// The attributes are pasted into the XML as they stand, so the caller brings the quotes and any
// escaping. An existing file is overwritten, which the drop test uses for a second file called A
// with another author.
void writePreset (const juce::File& file, const juce::String& attributes)
{
    // The parent folders are made first, because writing text does not create them:
    // "Rock/Heavy/H.kgrtstate" needs both Rock and Heavy.
    file.getParentDirectory().createDirectory();
    // Name is "x" in each of these files, yet the tests expect rows called A, B, H and J: the
    // shown name comes from the file name, not from this attribute. The line break is CRLF, which
    // the rating test looks for again after the page has rewritten a file.
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<KTG_STATE Name=\"x\" " + attributes + "/>");
}

// Builds a row in memory for filterList(); the path under /lib is made up and no file stands
// behind it. The name, category and author must be given, while a rating left out counts as 0.
PresetInfo record (const char* name, const char* category, const char* type, const char* dist, const char* lib,
                   const char* author, int year, float rating = 0.0f)
{
    PresetInfo info;
    info.name = name;
    info.path = juce::String ("/lib/") + name + ".kgrtstate";
    info.category = category;
    info.type = type;
    info.dist = dist;
    info.lib = lib;
    info.author = author;
    // juce::Time counts months from 0, so 5 is June: the year 2024 gives 06/15/2024 12:00, the
    // date CellTexts expects.
    info.lastModified = juce::Time (year, 5, 15, 12, 0);
    info.rating = rating;
    info.valid = true;
    return info;
}

/** Records of every kind of field, in the order the library hands them over. */
std::vector<PresetInfo> records()
{
    // The tables below depend on these values. Apple and mango agree in category and library but
    // for letter case, and both are rated 2; "Rockabilly" begins with "Rock"; Kiwi has an empty
    // distortion and library; Zebra and mango share a date. Changing a field here shifts the
    // expected names of several tests.
    return { record ("apple", "Rock", "Lead", "Clean", "Finger", "ann", 2024, 2.0f),
             record ("Zebra", "Blues", "Rhythm", "Metal", "Pick", "bob", 2025, 5.0f),
             record ("mango", "rock", "Strum", "Overdrive", "finger", "Carl", 2025, 2.0f),
             record ("Kiwi", "Rockabilly", "Other", "", "", "dee", 2023, 0.0f) };
}

// Reads shownPresets, the list left after filtering and sorting, from the top row down. The tests
// join the names with commas, so one comparison checks both which presets are shown and in what
// order.
juce::StringArray shownNames (const PresetContent& page)
{
    juce::StringArray names;
    for (const auto& p : page.shownPresets)
        names.add (p.name);
    return names;
}

/** An instrument library on disk: Rock (A, B), Rock/Heavy (H), Jazz (J), and a page over it. */
struct Library
{
    // The order matters: the files are written first, then the manager reads them, and the page is
    // built last over a manager that is already filled. The callbacks capture this, so a Library
    // has to stay where it was constructed.
    Library()
    {
        root = TestFolders::getRoot().getChildFile ("work/browser");
        // The folder is the same for every Library and is not removed at the end, so files left by
        // an earlier test are cleared here, before the new ones are written.
        root.deleteRecursively();
        lib = root.getChildFile ("Presets");
        // A sibling of the library folder: from Presets/Rock it is reached as ../../Desktop, the
        // way out that the rename test tries.
        outside = root.getChildFile ("Desktop");
        outside.createDirectory();
        // The starting rating of 1 is what ARatingIsWrittenIntoThePresetFile sets again to show
        // that an unchanged rating writes nothing.
        writePreset (lib.getChildFile ("Rock/A.kgrtstate"), "Author=\"ann\" Category=\"Rock\" Rating=\"1\"");
        writePreset (lib.getChildFile ("Rock/B.kgrtstate"), "Author=\"bob\" Category=\"Pop\"");
        writePreset (lib.getChildFile ("Rock/Heavy/H.kgrtstate"), "Author=\"ann\" Category=\"Metal\"");
        writePreset (lib.getChildFile ("Jazz/J.kgrtstate"), "Author=\"joe\" Category=\"Jazz\"");
        manager = std::make_unique<KVPresetManager> (instrumentPreset, nullptr);
        // Points the manager's root at the temporary folder; the preset list is then rebuilt from
        // that tree, so the two calls belong in this order.
        manager->fillTreeNode (manager->root, lib.getFullPathName(), false);
        manager->refreshPresetList();
        // Stands in for the real loader: it notes the path and returns true, as a successful load
        // would, so no processor is needed to test double clicks.
        manager->setPresetLoader ([this] (const juce::String& path, PresetType) {
            loaded.add (path);
            return true;
        });
        page = std::make_unique<GlobalPresetContent> (nullptr, nullptr, instrumentPreset, *manager);
        // Messages for the user are collected in told instead of being shown, so a test can check
        // their text and number.
        page->tell = [this] (const juce::String& text) { told.add (text); };
    }

    juce::String path (const juce::String& relative) const { return lib.getChildFile (relative).getFullPathName(); }
    // Sets the folder directly and filters at once, without selecting a tree item and without
    // waiting for the message queue. An empty name means the root of the library.
    void showFolder (const juce::String& relative)
    {
        page->folderTree.currentFolder = relative.isEmpty() ? lib.getFullPathName() : path (relative);
        page->doFiltering();
    }

    juce::File root, lib, outside;
    // Declared before the page, so it is destroyed after it; the page works on a reference to this
    // manager.
    std::unique_ptr<KVPresetManager> manager;
    std::unique_ptr<GlobalPresetContent> page;
    juce::StringArray loaded, told;
};
} // namespace

// --- Window and layout ----------------------------------------------------------------------------------

TEST (PresetBrowser, PagesSizeThemselves)
{
    Library l;
    // The page sizes itself; the window's limits stretch the effect page to 1000 wide.
    FXPresetContent effects (nullptr, nullptr, compressorPreset, *l.manager);
    EXPECT_EQ (effects.getBounds(), juce::Rectangle<int> (0, 0, 820, 420));
    EXPECT_EQ (l.page->getBounds(), juce::Rectangle<int> (0, 0, 1320, 420));
}

TEST (PresetBrowser, InstrumentPageFirstLayout)
{
    Library l;
    auto& p = *l.page;
    // The tree runs from x 11 to 201 and the table starts one pixel further, at 202. The table
    // ends at 202 + 1107 = 1309, which leaves the same margin of 11 on the right of the 1320 wide
    // page.
    EXPECT_EQ (p.folderTree.getBounds(), juce::Rectangle<int> (11, 61, 190, 298));
    EXPECT_EQ (p.presetTable->getBounds(), juce::Rectangle<int> (202, 61, 1107, 298));
    EXPECT_EQ (p.folderButton->getBounds(), juce::Rectangle<int> (202, 21, 660, 26));
    EXPECT_EQ (p.refreshButton->getBounds(), juce::Rectangle<int> (872, 21, 26, 26));
    EXPECT_EQ (p.pageIcon->getBounds(), juce::Rectangle<int> (22, 21, 27, 27));
    // The boxes, button and field have different classes; the casts give the braced list the
    // single element type it needs. They share one row, 14 pixels below the tree and table, which
    // end at 61 + 298 = 359.
    for (auto* c : { (juce::Component*) p.categoryBox.get(), (juce::Component*) p.typeFilter.get(),
                     (juce::Component*) p.libFilter.get(), (juce::Component*) p.distFilter.get(),
                     (juce::Component*) p.searchButton.get(), (juce::Component*) p.searchField.get() })
        EXPECT_EQ (c->getY(), 373);
    EXPECT_LT (p.categoryBox->getRight(), p.typeFilter->getX());
    EXPECT_LT (p.typeFilter->getRight(), p.libFilter->getX());
    EXPECT_LT (p.libFilter->getRight(), p.distFilter->getX());
    EXPECT_EQ (p.searchButton->getX(), p.distFilter->getX() + 120);
    EXPECT_EQ (p.searchField->getX(), p.distFilter->getX() + 156);

    // The shares add up to 1, but each width is cut to a whole pixel: 0.18 of 1107 is 199.26 and
    // gives 199, 0.11 is 121.77 and gives 121. The eight columns therefore cover 1103 of the 1107
    // pixels.
    const float proportions[] = { 0.18f, 0.15f, 0.15f, 0.11f, 0.11f, 0.10f, 0.10f, 0.10f };
    for (int id = 1; id <= 8; ++id)
        EXPECT_EQ (p.presetTable->getHeader().getColumnWidth (id), (int) (proportions[id - 1] * 1107.0f)) << id;
    EXPECT_EQ (p.categoryBox->getNumItems(), 14);
    // getItemText() takes an index from 0, while the filters are chosen by ids from 1. Id 1 is the
    // entry that filters nothing, so "Lead" at index 1 has id 2 and "Metal" at index 4 has id 5,
    // the numbers used in the filter table below.
    EXPECT_EQ (p.typeFilter->getItemText (1), "Lead");
    EXPECT_EQ (p.distFilter->getItemText (4), "Metal");
    EXPECT_EQ (p.libFilter->getItemText (1), "Finger");
    EXPECT_EQ (p.libFilter->getItemId (2), 3);
}

TEST (PresetBrowser, EffectPageLayoutAndColumns)
{
    Library l;
    FXPresetContent p (nullptr, nullptr, ampPreset, *l.manager);
    // Gives the page the width it gets inside the window. The table then takes 1000 - 202 - 11 =
    // 787 pixels.
    p.setSize (1000, 420);
    EXPECT_EQ (p.presetTable->getBounds(), juce::Rectangle<int> (202, 61, 787, 298));
    EXPECT_EQ (p.categoryBox->getY(), 373);
    // This page has just the category box, so the search controls are placed from it with the same
    // offsets, 120 and 156, that the instrument page measures from its distortion box.
    EXPECT_EQ (p.searchButton->getX(), p.categoryBox->getX() + 120);
    EXPECT_EQ (p.searchField->getX(), p.categoryBox->getX() + 156);
    // These shares add up to 0.91, so the columns leave part of the table free: 196 + 157 + 141 +
    // 118 + 102 = 714 of 787 pixels.
    const float proportions[] = { 0.25f, 0.20f, 0.18f, 0.15f, 0.13f };
    for (int id = 1; id <= 5; ++id)
        EXPECT_EQ (p.presetTable->getHeader().getColumnWidth (id), (int) (proportions[id - 1] * 787.0f)) << id;
    // The rating sits in column 4 here but in column 8 on the instrument page, so code shared by
    // both pages has to ask for the number.
    EXPECT_EQ (p.getRatingColumnID(), 4);
}

TEST (PresetBrowser, TreeEdgeDragsAreHeldBetweenTheLimits)
{
    // On a page 1320 wide the tree stays between 190 and 650, both ends included. In the last case
    // the page is just 300 wide, and a drag to 300 gives 190: the minimum holds even where the
    // page has little room.
    const struct { int dragged, page, width; } cases[] = {
        { 100, 1320, 190 }, { 189, 1320, 190 }, { 400, 1320, 400 }, { 650, 1320, 650 }, { 900, 1320, 650 }, { 300, 300, 190 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (PresetContent::clampTreeWidth (c.dragged, c.page), c.width) << c.dragged << " on " << c.page;

    Library l;
    // Resizing the tree has the effect of dragging its edge: the page notices the new width, holds
    // it between the limits and lays itself out again.
    l.page->folderTree.setSize (100, l.page->folderTree.getHeight());
    EXPECT_EQ (l.page->folderTree.getWidth(), 190);
    l.page->folderTree.setSize (400, l.page->folderTree.getHeight());
    EXPECT_EQ (l.page->treeWidth, 400);
    // The table and the folder button follow the tree: 11 of margin + 400 of tree + 1 of gap =
    // 412.
    EXPECT_EQ (l.page->presetTable->getX(), 412);
    EXPECT_EQ (l.page->folderButton->getX(), 412);
}

// --- Filters, search and sorting -------------------------------------------------------------------------

TEST (PresetBrowser, FiltersAndSearchOfTheInstrumentPage)
{
    Library l;
    auto& p = *l.page;
    // The numbers are item ids, with 1 for no filter, and a case has to pass the filters and the
    // search together. The search finds part of a name, author or distortion, as "overdr" in
    // "Overdrive", but a category has to match as a whole. "*" filters nothing, like an empty
    // field.
    const struct { int category, type, lib, dist; const char* search; const char* names; } cases[] = {
        { 1, 1, 1, 1, "", "apple,Zebra,mango,Kiwi" },
        { 1, 1, 1, 1, "*", "apple,Zebra,mango,Kiwi" },
        { 2, 1, 1, 1, "", "apple,mango" },                 // "Rock", any letter case
        { 1, 1, 2, 1, "", "apple,mango" },                 // "Finger" matches "finger"
        { 1, 3, 1, 1, "", "Zebra" },                       // "Rhythm"
        { 1, 1, 1, 5, "", "Zebra" },                       // "Metal"
        { 1, 1, 1, 1, "rOCK", "apple,mango" },             // a category name: not "Rockabilly"
        { 1, 1, 1, 1, "rock", "apple,mango" },
        { 1, 1, 1, 1, "Rocka", "" },                       // a category that only begins with it
        { 1, 1, 1, 1, "2025", "Zebra,mango" },             // the year of the date
        { 1, 1, 1, 1, "CARL", "mango" },
        { 1, 1, 1, 1, "overdr", "mango" },
        { 2, 1, 1, 1, "ann", "apple" },
    };
    for (const auto& c : cases)
    {
        // The page is used again for the next case, so all five controls are set each time. They
        // are set without notification, so that filterList() with the records below is what
        // decides the result, not a refresh from the library on disk.
        p.categoryBox->setSelectedId (c.category, juce::dontSendNotification);
        p.typeFilter->setSelectedId (c.type, juce::dontSendNotification);
        p.libFilter->setSelectedId (c.lib, juce::dontSendNotification);
        p.distFilter->setSelectedId (c.dist, juce::dontSendNotification);
        p.searchField->setText (c.search, juce::dontSendNotification);
        p.filterList (records());
        EXPECT_EQ (shownNames (p).joinIntoString (","), c.names) << c.search << " " << c.category << c.type << c.lib << c.dist;
    }
}

TEST (PresetBrowser, TheFactoryPresetShowsUnderTheLibraryItWasMadeWith)
{
    // The factory instrument preset is tagged as the save dialog tags a
    // preset made with the finger database: the Lib filter "Finger" lists it.
    ProcessorFixture fixture;
    auto* manager = fixture.processor->getParameterList().getPresetManager (instrumentPreset);
    ASSERT_NE (manager, nullptr);
    GlobalPresetContent page (nullptr, nullptr, instrumentPreset, *manager);
    const auto all = manager->getPresetList();
    // Checked first, so that a missing factory preset is not mistaken for a wrong library tag in
    // the last expectation.
    ASSERT_TRUE (std::any_of (all.begin(), all.end(), [] (const PresetInfo& p) { return p.name == "Default"; }))
        << "first start installs the factory preset";

    int finger = -1;
    // The entry is looked up by its text, so the test does not depend on its place in the box. The
    // result is an index from 0, not an id, and has to go to setSelectedItemIndex(); -1 means not
    // found.
    for (int i = 0; i < page.libFilter->getNumItems(); ++i)
        if (page.libFilter->getItemText (i) == "Finger")
            finger = i;
    ASSERT_GE (finger, 0);
    page.libFilter->setSelectedItemIndex (finger, juce::dontSendNotification);
    page.filterList (all);
    EXPECT_TRUE (shownNames (page).contains ("Default")) << shownNames (page).joinIntoString (",");
}

TEST (PresetBrowser, SearchOfTheEffectPageLooksAtAuthorNameAndDate)
{
    Library l;
    FXPresetContent p (nullptr, nullptr, compressorPreset, *l.manager);
    // The type is not searched here, so "Lead" finds nothing although apple has it. "blues" finds
    // Zebra by its category, and "an" finds apple by its author ann and mango by its own name.
    const struct { const char* search; const char* names; } cases[] = {
        { "bob", "Zebra" }, { "Lead", "" }, { "blues", "Zebra" }, { "2023", "Kiwi" }, { "an", "apple,mango" },
    };
    for (const auto& c : cases)
    {
        p.searchField->setText (c.search, juce::dontSendNotification);
        p.filterList (records());
        EXPECT_EQ (shownNames (p).joinIntoString (","), c.names) << c.search;
    }
}

TEST (PresetBrowser, SortingByColumnsIsStableAndCaseSensitive)
{
    Library l;
    auto& p = *l.page;
    // Backwards is not the forward list reversed: apple and mango, both rated 2, keep apple first
    // in either direction. Text is compared by character code, so K (75) and Z (90) come before a
    // (97). Column 2 sorts by date, where Zebra and mango tie and stay in library order.
    const struct { int column; bool forwards; const char* names; } cases[] = {
        { -1, true, "apple,Zebra,mango,Kiwi" },   // the library's order
        { 1, true, "Kiwi,Zebra,apple,mango" },    // by character code: capitals first
        { 1, false, "mango,apple,Zebra,Kiwi" },
        { 8, false, "Zebra,apple,mango,Kiwi" },   // equal ratings keep their order
        { 8, true, "Kiwi,apple,mango,Zebra" },
        { 2, true, "Kiwi,apple,Zebra,mango" },
        { 4, true, "Kiwi,apple,Zebra,mango" },    // an empty text first
        { 9, true, "apple,Zebra,mango,Kiwi" },    // no such column: no order
    };
    for (const auto& c : cases)
    {
        p.sortColumnId = c.column;
        p.sortForwards = c.forwards;
        // The sort fields are set directly, without a click on the header; filterList() applies
        // them when it builds the shown list.
        p.filterList (records());
        EXPECT_EQ (shownNames (p).joinIntoString (","), c.names) << c.column << (c.forwards ? " forwards" : " backwards");
    }
}

TEST (PresetBrowser, CellTexts)
{
    Library l;
    FXPresetContent fx (nullptr, nullptr, compressorPreset, *l.manager);
    fx.filterList (records());
    l.page->filterList (records());
    // The list has rows 0 to 3, so row 4 is just past the end; that row, row -1 and a column the
    // page does not have give an empty text. The rating columns, 8 and 4, have no text either. The
    // same column number means different fields on the two pages: 3 is the type on one and the
    // author on the other.
    const struct { PresetContent* page; int row, column; juce::String text; } cases[] = {
        { l.page.get(), 0, 1, "apple" }, { l.page.get(), 1, 3, "Rhythm" }, { l.page.get(), 1, 4, "Metal" },
        { l.page.get(), 1, 5, "Pick" },  { l.page.get(), 0, 6, "Rock" },   { l.page.get(), 0, 7, "ann" },
        { l.page.get(), 0, 8, "" },      { l.page.get(), 4, 1, "" },       { l.page.get(), -1, 1, "" },
        { l.page.get(), 0, 9, "" },      { &fx, 0, 3, "ann" },             { &fx, 0, 4, "" },
        { &fx, 0, 5, "Rock" },           { &fx, 0, 6, "" },
        { l.page.get(), 0, 2, juce::Time (2024, 5, 15, 12, 0).formatted ("%m/%d/%Y %H:%M") },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.page->getColumnString (c.row, c.column), c.text) << c.row << "," << c.column;
    // The table builds its expected date with the same format string, so this line also pins the
    // result to a fixed text, with the month first.
    EXPECT_TRUE (l.page->getColumnString (0, 2).startsWith ("06/15/2024"));
}

// --- Folders and the library's messages ------------------------------------------------------------------

TEST (PresetBrowser, MessagesAreParsedByTheirLeadingNumber)
{
    // Text without a leading number counts as code 0. A space or a plus sign before the number is
    // accepted, and without a colon the argument is empty. The split is at the first colon, so a
    // path that holds one itself, as in "5:/a:b", stays whole.
    const struct { const char* message; int code; const char* argument; } cases[] = {
        { "0", 0, "" }, { "xyz", 0, "" }, { "abc:/p", 0, "/p" }, { "1:/a/b.x", 1, "/a/b.x" }, { " 4:/f", 4, "/f" },
        { "+3:/f", 3, "/f" }, { "12", 12, "" }, { "5:/a:b", 5, "/a:b" },
    };
    for (const auto& c : cases)
    {
        const auto [code, argument] = PresetContent::parseMessage (c.message);
        EXPECT_EQ (code, c.code) << c.message;
        EXPECT_EQ (argument, juce::String (c.argument)) << c.message;
    }
}

TEST (PresetBrowser, ListsTheFolderOrEveryFolderWhileSearching)
{
    Library l;
    EXPECT_EQ (shownNames (*l.page).joinIntoString (","), "");   // the root holds no preset
    // Lists the folder itself, not those below it: H in Rock/Heavy is missing here.
    l.showFolder ("Rock");
    EXPECT_EQ (shownNames (*l.page).joinIntoString (","), "A,B");
    l.page->searchField->setText ("ann", juce::dontSendNotification);
    l.page->doFiltering();
    // With a search text the current folder no longer limits the list: both presets by ann are
    // found, H from the sub-folder included.
    EXPECT_EQ (shownNames (*l.page).joinIntoString (","), "A,H");
    // A folder click while searching lists that folder, still filtered.
    l.page->changeListenerCallback (&l.page->folderTree);
    EXPECT_EQ (shownNames (*l.page).joinIntoString (","), "A");
}

TEST (PresetBrowser, FollowsTheLibrarysMessages)
{
    Library l;
    l.showFolder ("Rock");
    const auto before = shownNames (*l.page);
    // A message about a file in a folder that is not shown must leave the rows alone.
    l.page->actionListenerCallback ("1:" + l.path ("Jazz/New.kgrtstate"));
    EXPECT_EQ (shownNames (*l.page), before);

    // The file is still on disk; the message alone takes the row out. That is why message 4 for
    // the folder, which lists it anew, brings A back.
    l.page->actionListenerCallback ("2:" + l.path ("Rock/A.kgrtstate"));
    EXPECT_EQ (shownNames (*l.page).joinIntoString (","), "B");
    l.page->actionListenerCallback ("4:" + l.path ("Rock"));
    EXPECT_EQ (shownNames (*l.page).joinIntoString (","), "A,B");

    // The current preset in another folder: the tree goes there and the page lists it.
    l.manager->usePreset (l.path ("Jazz/J.kgrtstate"), false);
    // "xyz" parses as code 0, on which the page follows the current preset. The tree's folder has
    // changed as soon as the call returns, while the rows and the selection are read after the
    // messages have run.
    l.page->actionListenerCallback ("xyz");
    EXPECT_EQ (l.page->folderTree.currentFolder, l.path ("Jazz"));
    runMessages();
    EXPECT_EQ (shownNames (*l.page).joinIntoString (","), "J");
    EXPECT_EQ (l.page->presetTable->getSelectedRow(), 0);
}

TEST (PresetBrowser, TheTreeMakesItemsOnlyForOpenFolders)
{
    Library l;
    l.lib.getChildFile ("alpha").createDirectory();
    // The new folder was made behind the manager's back, so the manager has to read the disk again
    // before the tree is updated from it.
    l.manager->refreshContent();
    auto& tree = l.page->folderTree;
    tree.update (false);
    auto* root = tree.getRootFolderItem();
    ASSERT_NE (root, nullptr);
    ASSERT_EQ (root->getNumSubItems(), 3);
    juce::StringArray names;
    for (int i = 0; i < 3; ++i)
        names.add (dynamic_cast<PresetTreeItem*> (root->getSubItem (i))->folderName);
    // Folders are sorted without regard to letter case; by character code "alpha" would come last.
    EXPECT_EQ (names.joinIntoString (","), "alpha,Jazz,Rock");

    // The path is relative to the given item, parts are separated by a slash and letter case is
    // ignored. The search covers items that exist, so a folder under a closed parent gives nullptr
    // even though it is on disk, as Rock/Heavy does below.
    auto* rock = PresetTreeComponent::findTreeItem (root, "rock");
    ASSERT_NE (rock, nullptr);
    // Known before a child item is made, so a closed folder can already tell that there is
    // something to open.
    EXPECT_TRUE (rock->hasSubFolders);
    EXPECT_FALSE (dynamic_cast<PresetTreeItem*> (root->getSubItem (1))->hasSubFolders);
    EXPECT_EQ (rock->getNumSubItems(), 0);
    EXPECT_EQ (PresetTreeComponent::findTreeItem (root, "Rock/Heavy"), nullptr);
    rock->setOpen (true);
    EXPECT_EQ (rock->getNumSubItems(), 1);
    EXPECT_NE (PresetTreeComponent::findTreeItem (root, "ROCK/heavy"), nullptr);

    // Closing the parent of the selected folder selects the parent; the page keeps its list.
    tree.selectFolder (l.path ("Rock/Heavy"));
    runMessages();
    EXPECT_EQ (shownNames (*l.page).joinIntoString (","), "H");
    rock->setOpen (false);
    EXPECT_TRUE (rock->isSelected());
    EXPECT_EQ (rock->getNumSubItems(), 0);
    // Selection and listed folder differ on purpose from here: the item for Heavy is gone, but the
    // page goes on listing it.
    EXPECT_EQ (tree.currentFolder, l.path ("Rock/Heavy"));

    // A rebuild keeps only the root's direct sub-folders; a deeper folder stays listed but unselected.
    rock->setOpen (true);
    PresetTreeComponent::findTreeItem (root, "Rock/Heavy")->setSelected (true, true);
    tree.update (true);
    EXPECT_EQ (tree.currentFolder, l.path ("Rock/Heavy"));
    EXPECT_EQ (tree.getSelectedItem (0), nullptr);
    // The root item is asked for again, because a rebuild may replace the items that root and rock
    // point to.
    EXPECT_EQ (PresetTreeComponent::findTreeItem (tree.getRootFolderItem(), "Rock")->getNumSubItems(), 0);
}

TEST (PresetBrowser, AFolderWhoseNameBeginsLikeAnotherIsNotInsideIt)
{
    // The path of "Rock Old" starts with the whole path of "Rock". A test for being inside a
    // folder that compares only the beginning of the text, without the separator, would wrongly
    // move the selection or the page here.
    Library l;
    l.lib.getChildFile ("Rock Old").createDirectory();
    l.manager->refreshContent();
    auto& tree = l.page->folderTree;
    tree.update (false);
    auto* root = tree.getRootFolderItem();
    auto* rock = PresetTreeComponent::findTreeItem (root, "Rock");
    auto* old = PresetTreeComponent::findTreeItem (root, "Rock Old");
    ASSERT_NE (old, nullptr);
    old->setSelected (true, true);
    rock->setOpen (false);
    EXPECT_TRUE (old->isSelected());

    // Removing "Rock" does not move a page listing "Rock Old".
    tree.currentFolder = l.path ("Rock Old");
    // Message 6 reports a removed folder. Its item disappears from the tree although the folder is
    // still on disk, so the tree acts on the message and does not check the file system.
    l.page->actionListenerCallback ("6:" + l.path ("Rock"));
    EXPECT_EQ (tree.currentFolder, l.path ("Rock Old"));
    EXPECT_EQ (PresetTreeComponent::findTreeItem (root, "Rock"), nullptr);
}

// --- Ratings and loading -----------------------------------------------------------------------------------

TEST (PresetBrowser, ARatingIsWrittenIntoThePresetFile)
{
    Library l;
    l.showFolder ("Rock");
    const juce::File file (l.path ("Rock/A.kgrtstate"));
    // The modification time shows whether the file was written at all; its contents would look the
    // same after a needless rewrite.
    const auto untouched = file.getLastModificationTime();
    l.page->setRowRating (0, 1);   // the rating it has: nothing written
    EXPECT_EQ (file.getLastModificationTime(), untouched);

    l.page->setRowRating (0, 3);
    auto document = KVUserFileXml::readFromFile (file);
    ASSERT_NE (document, nullptr);
    // Written as a whole number, "3" and not "3.0", though the row holds it as a float. The other
    // attributes and the CRLF line ends must survive the rewrite.
    EXPECT_EQ (document->getStringAttribute ("Rating"), "3");
    EXPECT_EQ (document->getStringAttribute ("Author"), "ann");
    EXPECT_EQ (l.page->shownPresets[0].rating, 3.0f);
    EXPECT_TRUE (file.loadFileAsString().contains ("\r\n"));
}

TEST (PresetBrowser, DoubleClickLoadsTheRowAndOutOfRangeRowsAreIgnored)
{
    Library l;
    l.showFolder ("Rock");
    // Rock has two rows, 0 and 1, so 5 and -1 are both outside the list and must not reach the
    // loader.
    l.page->onRowDoubleClicked (5);
    l.page->onRowDoubleClicked (-1);
    EXPECT_TRUE (l.loaded.isEmpty());
    l.page->onRowDoubleClicked (1);
    // Comparing the whole array also proves that the double click loaded the preset once.
    EXPECT_EQ (l.loaded, juce::StringArray (l.path ("Rock/B.kgrtstate")));
    EXPECT_EQ (l.manager->getCurrentPath(), l.path ("Rock/B.kgrtstate"));
}

// --- File operations ---------------------------------------------------------------------------------------

TEST (PresetBrowser, FilesDroppedFromOutsideAreCopiedAndReplacedOnlyAfterAYes)
{
    Library l;
    writePreset (l.outside.getChildFile ("New.kgrtstate"), "Author=\"me\"");
    // Has the name of a preset already in Rock but another author, so the text "stranger" tells
    // whether the library's file was replaced.
    writePreset (l.outside.getChildFile ("A.kgrtstate"), "Author=\"stranger\"");
    l.outside.getChildFile ("notes.txt").replaceWithText ("x");
    const auto o = [&] (const char* n) { return l.outside.getChildFile (n).getFullPathName(); };
    l.page->folderTree.update (true);
    l.showFolder ("Rock");
    auto* rock = PresetTreeComponent::findTreeItem (l.page->folderTree.getRootFolderItem(), "Rock");
    ASSERT_NE (rock, nullptr);

    // A drag is accepted as soon as one of its files is a preset; a text file alone or a folder is
    // refused.
    EXPECT_FALSE (rock->isInterestedInFileDrag ({ o ("notes.txt") }));
    EXPECT_FALSE (rock->isInterestedInFileDrag ({ l.outside.getFullPathName() }));
    EXPECT_TRUE (rock->isInterestedInFileDrag ({ o ("notes.txt"), o ("New.kgrtstate") }));

    juce::StringArray questions;
    // The first round answers no, the second yes, with the same three files. New does not exist in
    // the first round and is copied without a question. The callback is set again each time
    // because it refers to that round's answer.
    for (const bool answer : { false, true })
    {
        l.page->ask = [&] (const juce::String&, const juce::String& text, std::function<void (bool)> reply) {
            questions.add (text);
            reply (answer);
        };
        rock->filesDropped ({ o ("New.kgrtstate"), o ("A.kgrtstate"), o ("notes.txt") }, 0);
        runMessages();
        const auto a = juce::File (l.path ("Rock/A.kgrtstate")).loadFileAsString();
        EXPECT_EQ (a.contains ("stranger"), answer);
    }
    // The first drop asks about A; the second about New (copied by the first) and A.
    ASSERT_EQ (questions.size(), 3);
    EXPECT_TRUE (questions[0].contains ("A.kgrtstate"));
    EXPECT_TRUE (questions[1].contains ("New.kgrtstate"));
    EXPECT_EQ (shownNames (*l.page).joinIntoString (","), "A,B,New");
    EXPECT_FALSE (juce::File (l.path ("Rock/notes.txt")).exists());
    // The drop copies and does not move: the originals stay outside, replaced or not.
    for (const char* n : { "New.kgrtstate", "A.kgrtstate", "notes.txt" })
        EXPECT_TRUE (l.outside.getChildFile (n).existsAsFile()) << n;
}

TEST (PresetBrowser, RowsAreRenamedMovedAndDeletedInTheLibrary)
{
    Library l;
    l.showFolder ("Rock");

    // From Presets/Rock this path leads to Desktop beside the library. The name must be refused
    // before a path is built from it, or the rename would move the file out of the library. The
    // callback reads typed by reference, so a later assignment changes its next answer.
    juce::String typed = "../../Desktop/Escaped";
    l.page->askName = [&] (const juce::String&, std::function<void (const juce::String&)> reply) { reply (typed); };
    l.page->renameRow (0);
    EXPECT_EQ (l.told, juce::StringArray (KVPresetFiles::forbiddenNameText));
    EXPECT_FALSE (l.outside.getChildFile ("Escaped.kgrtstate").exists());

    typed = "Crunch";
    l.page->renameRow (0);
    runMessages();
    EXPECT_EQ (shownNames (*l.page).joinIntoString (","), "B,Crunch");

    // A row dragged onto the Jazz folder moves there; one onto a folder with its name stays.
    l.page->movePresets ({ l.path ("Rock/B.kgrtstate") }, l.path ("Jazz"));
    runMessages();
    EXPECT_EQ (shownNames (*l.page).joinIntoString (","), "Crunch");
    EXPECT_TRUE (juce::File (l.path ("Jazz/B.kgrtstate")).existsAsFile());
    // Puts a file with the same name in the target folder, so the move below has to be refused:
    // Rock/Crunch stays, and the user is told a second time, after the forbidden name.
    writePreset (l.lib.getChildFile ("Jazz/Crunch.kgrtstate"), "Author=\"other\"");
    l.page->movePresets ({ l.path ("Rock/Crunch.kgrtstate") }, l.path ("Jazz"));
    EXPECT_TRUE (juce::File (l.path ("Rock/Crunch.kgrtstate")).existsAsFile());
    EXPECT_EQ (l.told.size(), 2);

    for (const bool answer : { false, true })
    {
        l.page->ask = [answer] (const juce::String&, const juce::String&, std::function<void (bool)> reply) { reply (answer); };
        // Crunch is the one row left, so row 0 is that file in both rounds. After a no it must
        // still exist, and after a yes it is gone.
        l.page->deleteRow (0);
        runMessages();
        EXPECT_EQ (juce::File (l.path ("Rock/Crunch.kgrtstate")).exists(), ! answer);
    }
    EXPECT_EQ (shownNames (*l.page).joinIntoString (","), "");
}

TEST (PresetBrowser, TheBarsBrowserWindowLoadsAndTheBarShowsTheNewName)
{
    Library l;
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    auto& manager = *list.getPresetManager (instrumentPreset);
    // The bar takes its manager from the parameter list, so that manager is pointed at the
    // temporary library; the one inside Library is not used in this test.
    manager.fillTreeNode (manager.root, l.lib.getFullPathName(), false);
    manager.refreshPresetList();
    juce::StringArray loaded;
    manager.setPresetLoader ([&] (const juce::String& path, PresetType) { loaded.add (path); return true; });
    // Makes A current without loading it: the loader is already set, yet loaded holds just B at
    // the end.
    manager.usePreset (l.path ("Rock/A.kgrtstate"), false);

    PresetComponent bar (&list, instrumentPreset, nullptr);
    // The window does not exist until showBrowserIn() is called, so a bar that is never opened has
    // none.
    EXPECT_EQ (bar.getBrowserWindow(), nullptr);
    juce::Component host;
    host.setSize (1250, 580);
    bar.showBrowserIn (host);
    auto* window = bar.getBrowserWindow();
    ASSERT_NE (window, nullptr);
    ASSERT_NE (window->getPage(), nullptr);
    EXPECT_EQ (window->getParentComponent(), &host);
    // The window would be 1320 wide but is cut to the host's 1250. It keeps its height of 420 and
    // is centred: (580 - 420) / 2 = 80.
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (0, 80, 1250, 420));
    EXPECT_EQ (window->getPage()->getWidth(), 1250);

    // The tree went to the current preset's folder, whose row is selected.
    auto& page = *window->getPage();
    EXPECT_EQ (page.folderTree.currentFolder, l.path ("Rock"));
    runMessages();
    EXPECT_EQ (shownNames (page).joinIntoString (","), "A,B");
    EXPECT_EQ (page.presetTable->getSelectedRow(), 0);

    page.onRowDoubleClicked (1);
    runMessages();
    EXPECT_EQ (loaded, juce::StringArray (l.path ("Rock/B.kgrtstate")));
    EXPECT_EQ (bar.getShownName(), "B");
}

TEST (PresetBrowser, WindowSizesByKind)
{
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    // Effect pages size themselves to 820, but the window's minimum width stretches them to 1000.
    // The instrument page, at 1320, is already wider and keeps its size.
    const struct { PresetType kind; int width; } cases[] = {
        { instrumentPreset, 1320 }, { compressorPreset, 1000 }, { delayPreset, 1000 }, { eqPreset, 1000 },
        { reverbPreset, 1000 }, { ampPreset, 1000 },
    };
    for (const auto& c : cases)
    {
        KVPresetLoadingWindow window (nullptr, &list, c.kind);
        ASSERT_NE (window.getPage(), nullptr) << c.kind;
        EXPECT_EQ (window.getWidth(), c.width) << c.kind;
        EXPECT_EQ (window.getHeight(), 420) << c.kind;
        EXPECT_EQ (window.getPage()->getWidth(), c.width) << c.kind;
        EXPECT_EQ (window.getPage()->presetManager.getType(), c.kind);
        // Asks for less than the minimum in both directions and gets exactly the minimum, 1000 by
        // 400.
        window.setBoundsConstrained ({ 0, 0, 600, 300 });
        EXPECT_EQ (window.getWidth(), 1000) << c.kind;
        EXPECT_EQ (window.getHeight(), 400) << c.kind;
    }
    // For these two kinds there is no page, so whoever opens the window has to expect nullptr from
    // getPage().
    EXPECT_EQ (KVPresetLoadingWindow (nullptr, &list, tuningPreset).getPage(), nullptr);
    EXPECT_EQ (KVPresetLoadingWindow (nullptr, &list, fxRackPreset).getPage(), nullptr);
}
