/*
 * Keeps a filtered, sorted copy of the library's file list and shows it as a table. Every filter
 * or search change rebuilds that copy from the manager's list, while a new sort only reorders it.
 * Table rows are plain indices into the copy, so each change is followed by the same sequence:
 * sort, deselect, update the table, reselect the current file. Opening a row goes through the
 * subclass's loadPreset, and the manager and owner hear of it only on success.
 */
#include "ui/pages/strum/KVLibraryPage.h"

#include "presets/KVPresetManager.h"
#include "shared/KVSharedTables.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVPictures.h"

#include <algorithm>
#include <iostream>

KVLibraryPage::KVLibraryPage (KVPresetManager& m, std::vector<Column> c)
    : closeButton (nullptr, KVPictures::get ("whiteCloseStrip")), manager (m), table (this), columns (std::move (c))
{
    closeButton.onClick = [this] {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);
    setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    // Column ids count from 1 in list order. The shared text and sort functions switch on these
    // ids, so the first columns must be name, time and author.
    int id = 1;
    for (const auto& column : columns)
        table.getHeader().addColumn (juce::translate (column.header), id++, column.width, column.width, -1,
                                     juce::TableHeaderComponent::defaultFlags);
    addAndMakeVisible (table);

    // Id 1 is the entry that filters nothing, so category i gets id i + 2.
    categoryFilter.addItem (juce::translate ("All"), 1);
    for (int i = 0; i < numCategories; ++i)
        categoryFilter.addItem (CATEGORIES[i], i + 2);
    categoryFilter.setSelectedId (1, juce::dontSendNotification);
    categoryFilter.addListener (this);
    addAndMakeVisible (categoryFilter);

    searchField.setTextToShowWhenEmpty (juce::translate ("Search"), juce::Colours::grey);
    searchField.addListener (this);
    addAndMakeVisible (searchField);
}

KVLibraryPage::~KVLibraryPage()
{
    setLookAndFeel (nullptr);
}

juce::String KVLibraryPage::timeText (const PresetInfo& info)
{
    return info.lastModified.formatted ("%m/%d/%Y %H:%M");
}

bool KVLibraryPage::searchActive (const juce::String& text)
{
    return text.isNotEmpty() && text != "*";
}

bool KVLibraryPage::filterPasses (const juce::String& text, const juce::String& filterText, int selectedId)
{
    // Id 0, nothing selected, passes every text just as id 1 does.
    return selectedId <= 1 || text.equalsIgnoreCase (filterText);
}

juce::String KVLibraryPage::commonColumnText (const PresetInfo& info, int columnId)
{
    switch (columnId)
    {
        case 1: return info.name;
        case 2: return timeText (info);
        case 3: return info.author;
        default: return {};
    }
}

bool KVLibraryPage::lessByCommonColumn (const PresetInfo& a, const PresetInfo& b, int columnId)
{
    switch (columnId)
    {
        case 1: return a.name < b.name;
        // Compares the times themselves; the month-first text from timeText would put January
        // before February whatever the year.
        case 2: return a.lastModified < b.lastModified;
        case 3: return a.author < b.author;
        case 4: return a.rating < b.rating;
        // Calling no file smaller makes them all equal, so the stable sort leaves their order
        // alone.
        default: return false;
    }
}

void KVLibraryPage::announceSaved (KVPresetManager& m, const juce::String& path)
{
    m.fileCreated (juce::File (path));
    m.usePreset (path, true);
}

void KVLibraryPage::doFiltering()
{
    filterList (manager.getPresetList());
}

void KVLibraryPage::filterList (const std::vector<PresetInfo>& presets)
{
    shown.clear();
    const auto search = searchField.getText();
    const bool searching = searchActive (search);
    for (const auto& info : presets)
    {
        if (! filterPasses (info.category, categoryFilter.getText(), categoryFilter.getSelectedId())
            || ! passesOwnFilters (info))
            continue;
        if (searching)
        {
            // One matching text is enough, and the search text may stand anywhere in it.
            bool found = false;
            for (const auto& text : searchTexts (info))
                found = found || text.containsIgnoreCase (search);
            if (! found)
                continue;
        }
        shown.push_back (info);
    }
    doSort();
    // The selection is held by row number, which may now belong to another file. It is cleared
    // first and set again only after updateContent, because the table must know its new row count
    // before a row can be selected.
    table.deselectAllRows();
    table.updateContent();
    reselectCurrent();
    table.repaint();
    std::cerr << "finishing filtering preset files:" << shown.size() << std::endl;
}

void KVLibraryPage::setSort (int columnId, bool forwards)
{
    sortColumn = columnId;
    sortForwards = forwards;
    doSort();
    table.deselectAllRows();
    table.updateContent();
    reselectCurrent();
    repaint();
}

void KVLibraryPage::doSort()
{
    // Until a column is chosen the id is -1 and the files keep the order of the list they came
    // from.
    if (sortColumn <= 0)
        return;
    std::stable_sort (shown.begin(), shown.end(), [this] (const PresetInfo& a, const PresetInfo& b) {
        // Descending order swaps the arguments instead of negating the result. Negation would make
        // equal files each come before the other, which std::stable_sort does not allow; swapped,
        // ties keep their previous order.
        return sortForwards ? lessByColumn (a, b, sortColumn) : lessByColumn (b, a, sortColumn);
    });
}

void KVLibraryPage::reselectCurrent()
{
    // Paths are compared without regard to case. If the current file was filtered out, no row is
    // selected.
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i].path.equalsIgnoreCase (manager.getCurrentPath()))
            table.selectRow ((int) i);
}

void KVLibraryPage::onRowDoubleClicked (int row)
{
    if (! juce::isPositiveAndBelow (row, (int) shown.size()))
        return;
    // A copy, so the info stays valid even if the shown list is refilled while the calls below
    // run.
    const auto info = shown[(size_t) row];
    if (! loadPreset (info))
    {
        if (onLoadFailed)
            onLoadFailed (info.path);
        return;
    }
    // Made current before onLoaded runs, so the owner's callback already finds the new file in the
    // manager.
    manager.usePreset (info.path, true);
    if (onLoaded)
        onLoaded();
}

void KVLibraryPage::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    if (columnId == getRatingColumnID() && juce::isPositiveAndBelow (row, (int) shown.size()))
    {
        // Ratings are rounded to whole stars and held within 0..5, so 3.6 shows four.
        const int stars = juce::jlimit (0, 5, juce::roundToInt (shown[(size_t) row].rating));
        g.setColour (juce::Colour (0xffeb9b0f));
        g.setFont (13.0f);
        g.drawText (juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe2\x98\x85"), stars), 6, 0, width - 6,
                    height, juce::Justification::centredLeft);
        return;
    }
    g.setColour (KVLookAndFeelWhite::textColour_);
    g.setFont (KVLookAndFeelWhite::textFont());
    g.drawText (getColumnString (row, columnId), 6, 0, width - 8, height, juce::Justification::centredLeft);
}

void KVLibraryPage::sortOrderChanged (int columnId, bool isForwards)
{
    setSort (columnId, isForwards);
}

void KVLibraryPage::comboBoxChanged (juce::ComboBox*)
{
    doFiltering();
}

void KVLibraryPage::textEditorTextChanged (juce::TextEditor&)
{
    doFiltering();
}

void KVLibraryPage::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xfff6f6f6));
    g.setColour (KVLookAndFeelWhite::titleColour_);
    g.setFont (KVLookAndFeelWhite::titleENFontInfo_.getFont());
    g.drawText (manager.title, 22, 21, getWidth() - 44, 27, juce::Justification::centredLeft);
    g.setColour (KVLookAndFeelWhite::textColour_);
    g.setFont (KVLookAndFeelWhite::textFont());
    const auto filter = categoryFilter.getBounds();
    g.drawText (juce::translate ("Cat"), filter.getX() - 60, filter.getY(), 50, filter.getHeight(),
                juce::Justification::centredRight);
}

juce::Rectangle<int> KVLibraryPage::bottomRow() const
{
    return { 0, getHeight() - 47, getWidth(), 26 };
}

void KVLibraryPage::resized()
{
    closeButton.setBounds (getWidth() - 41, 22, 26, 26);
    // The table ends 61 pixels above the bottom edge, 14 above the filter row.
    table.setBounds (11, 61, getWidth() - 22, getHeight() - 122);
    const auto row = bottomRow();
    // Centres a 386 pixel group and shifts it by 40 to leave room for the caption that paint draws
    // left of the box. At a width of 786 the box starts at 240 and the search field at 396.
    const int x0 = (getWidth() - 386) / 2 + 40;
    categoryFilter.setBounds (x0, row.getY(), 100, 26);
    searchField.setBounds (x0 + 156, row.getY(), 200, 26);
    const int tableWidth = table.getWidth();
    // Each column takes its share of the table width: 0.25 of 800 gives 200. The header does not
    // go below the width given in the constructor, which was also set as the minimum.
    for (size_t i = 0; i < columns.size(); ++i)
        table.getHeader().setColumnWidth ((int) i + 1, (int) ((float) tableWidth * columns[i].share));
}
