/*
 * Shows a preset library as a folder tree beside a table, and handles loading, rating, copying,
 * moving, renaming and deleting. A listing goes through filterBy(), which rebuilds shownPresets,
 * sorts it and refreshes the table; row numbers are indexes into that vector and go stale when it
 * changes. Library changes arrive from the manager as text messages, which
 * actionListenerCallback() turns into table and tree updates. The table is null until buildTable()
 * has run, so that call must come before a listing. Dialogs answer later, so their callbacks test
 * whether the page still exists.
 */
#include "ui/pages/settings/PresetContent.h"

#include "plugin/KVLocalisedStrings.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVPresetManager.h"
#include "presets/KVProperty.h"
#include "presets/KVUserFileXml.h"
#include "shared/KVSharedTables.h"
#include "ui/foundation/KVAlertWindow.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVPictures.h"
#include "ui/foundation/KVStarsV1.h"
#include "ui/pages/settings/PresetTreeItem.h"

#include <cmath>
#include <iostream>

namespace
{
// Property on a star widget that tells changeListenerCallback() which row it belongs to.
const char* const rowProperty = "row";

juce::String folderOf (const juce::String& path)
{
    // "/lib/Rock/a.xml" gives "/lib/Rock"; a text without a slash comes back whole.
    return path.upToLastOccurrenceOf ("/", false, false);
}
} // namespace

PresetContent::PresetContent (juce::Component* parent, KNGParameterList* list, PresetType kind, KVPresetManager& manager)
    : presetManager (manager), folderTree (manager), paramList (list), presetType (kind), parentComponent (parent),
      files (manager)
{
    setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    addChildComponent (folderTree);
    presetManager.addActionListener (this);

    folderButton = std::make_unique<FXClickTextButton> (this, KVPictures::get (kind == chordBankPreset ? "browserFolder400"
                                                                                                       : "browserFolder660"),
                                                        manager.root.path);
    folderButton->setComponentID ("url");
    folderButton->setName ("url");
    folderButton->setColour (juce::TextButton::textColourOffId, juce::Colour (0xff3c3c3c));
    folderButton->setTooltip (TRANS ("BrowserFolder"));
    addAndMakeVisible (*folderButton);

    const auto hover = KVPictures::get ("hoverFrame26");
    searchButton = std::make_unique<FXClickButton> (this, KVPictures::get ("browserSearch"), hover);
    searchButton->setTooltip (TRANS ("Search"));
    addAndMakeVisible (*searchButton);
    refreshButton = std::make_unique<FXClickButton> (this, KVPictures::get ("browserRefresh"), hover);
    refreshButton->setTooltip (TRANS ("BrowserRefresh"));
    addAndMakeVisible (*refreshButton);

    searchField = std::make_unique<FXLabel> (KVPictures::get ("whiteField200"), true);
    // One click starts editing, and the last false means that leaving the field keeps the text,
    // which then reaches labelTextChanged().
    searchField->setEditable (true, false, false);
    searchField->setJustificationType (juce::Justification::centredLeft);
    searchField->addListener (this);
    addAndMakeVisible (*searchField);

    categoryBox = makeFilterBox (juce::StringArray (CATEGORIES, numCategories));

    // The tree reports two kinds of drop: files are copied into the folder, presets are moved
    // there.
    folderTree.onFilesDropped = [this] (const juce::StringArray& paths, const juce::String& folder) {
        copyDroppedFiles (paths, folder);
    };
    folderTree.onPresetsDropped = [this] (const juce::StringArray& paths, const juce::String& folder) {
        movePresets (paths, folder);
    };

    // Dialogs go through these replaceable functions. Callers test them first: without tell a
    // message is dropped, and without ask or askName the action that needs the answer does not
    // take place.
    tell = [this] (const juce::String& text) { KVAlertWindow::showAsync ("Warning", text, false, this, nullptr); };
    ask = [this] (const juce::String& title, const juce::String& text, std::function<void (bool)> answer) {
        KVAlertWindow::showAsync (title, text, true, this, std::move (answer));
    };
    askName = [this] (const juce::String& current, std::function<void (const juce::String&)> answer) {
        KVAlertWindow::promptAsync (TRANS ("Rename"), TRANS ("RenamePrompt"), current, this, std::move (answer));
    };
    openFolderChooser = [this] {
        // Kept in a member because launchAsync() returns at once and the chooser must live until
        // its callback has run.
        chooser = std::make_unique<juce::FileChooser> ("Select a folder where the presets are stored",
                                                       juce::File::isAbsolutePath (presetManager.root.path)
                                                           ? juce::File (presetManager.root.path) : juce::File());
        juce::Component::SafePointer<PresetContent> self (this);
        chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                              [self] (const juce::FileChooser& fc) {
                                  // A cancelled chooser yields an empty File, which leaves the
                                  // root folder as it is.
                                  if (self != nullptr && fc.getResult() != juce::File())
                                      self->chooseRootFolder (fc.getResult().getFullPathName());
                              });
    };
}

PresetContent::~PresetContent()
{
    // Unregistered first, so that no library message reaches a page whose widgets are being taken
    // apart.
    presetManager.removeActionListener (this);
    categoryBox->setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void PresetContent::buildTable (const juce::String& iconSymbol, const std::vector<ColumnSpec>& columns)
{
    pageIcon = std::make_unique<FXImageButton> (nullptr, KVPictures::get (iconSymbol));
    addAndMakeVisible (*pageIcon);

    presetTable = std::make_unique<KVTableListBoxV1> (this);
    presetTable->setName ("Presets");
    presetTable->setRowSelectedOnMouseDown (true);
    presetTable->getHeader().setName ("CenterLeft");
    addAndMakeVisible (*presetTable);
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                    | juce::TableHeaderComponent::sortable;
    // Column ids are positions counted from 1, as JUCE does not allow 0. fileColumnText(),
    // fileColumnOrder() and applyColumnProportions() rely on this numbering, so the order of the
    // columns matters.
    int id = 1;
    for (const auto& column : columns)
        presetTable->getHeader().addColumn (TRANS (column.title), id++, column.width, column.minimum, -1, flags);
    // Switches off the header's own menu, with which columns could be hidden.
    presetTable->getHeader().setPopupMenuActive (false);

    folderTree.setVisible (true);
    folderTree.addChangeListener (this);
    // The edge can be dragged down to 60, but childBoundsChanged() then brings the tree back to at
    // least 190.
    treeConstrainer.setMinimumWidth (60);
    treeEdge = std::make_unique<juce::ResizableEdgeComponent> (&folderTree, &treeConstrainer,
                                                               juce::ResizableEdgeComponent::rightEdge);
    addAndMakeVisible (*treeEdge);
    titleText = presetManager.title;
    // Entry i belongs to column id i + 1.
    for (const auto& column : columns)
        columnProportions.push_back (column.proportion);
}

std::unique_ptr<KVSimpleComboBox> PresetContent::makeFilterBox (const juce::StringArray& items)
{
    auto box = std::make_unique<KVSimpleComboBox> (this, KVPictures::get ("whiteCombo100"));
    // Id 1 is reserved for "All", and filterPasses() takes it as no filter; item i therefore gets
    // id i + 2.
    box->addItem (TRANS ("All"), 1);
    for (int i = 0; i < items.size(); ++i)
        box->addItem (items[i], i + 2);
    box->setSelectedId (1, juce::dontSendNotification);
    // Its text is written on a white box: the white skin's dark text, not the panel skin's light grey.
    box->setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    addAndMakeVisible (*box);
    return box;
}

// --- Layout and painting -----------------------------------------------------------------

juce::Font PresetContent::dialogFont()
{
    return (KVLocalisedStrings::langType_ == 1 ? KVLookAndFeelWhite::textCNFontInfo_ : KVLookAndFeelWhite::textENFontInfo_)
        .getFont();
}

int PresetContent::textWidth (const juce::Font& font, const juce::String& text)
{
    // Rounded up so that the text is not cut: a width of 41.2 gives 42.
    return (int) std::ceil (font.getStringWidthFloat (text));
}

int PresetContent::clampTreeWidth (int width, int pageWidth)
{
    // The tree may take half of the page less 20, but never less than 190. On a page 1000 wide the
    // maximum is 490, so 600 becomes 490 and 100 becomes 190. On a page 300 wide the maximum is
    // 140, and the lower limit of 190 wins.
    const int maximum = (pageWidth - 20) / 2;
    if (width > maximum)
        return juce::jmax (maximum, 190);
    return juce::jmax (width, 190);
}

void PresetContent::layOutTreeAndTable()
{
    // 61 pixels stay free above the tree for the top row and 61 below it for the filter row.
    const int h = getHeight() - 122;
    // Setting the bounds calls childBoundsChanged(), which comes back here. The test ends that
    // loop, since the height then already matches, and it leaves a width set by dragging the edge
    // untouched.
    if (folderTree.getWidth() == 0 || folderTree.getHeight() != h)
        folderTree.setBounds (11, 61, treeWidth, h);
    folderTree.setVisible (true);
    if (treeEdge != nullptr)
        treeEdge->setBounds (folderTree.getX() + treeWidth, folderTree.getY(), 1, h);
    // The table begins one pixel past the edge bar and ends 11 before the page's right side, the
    // same margin as on the left.
    if (presetTable != nullptr)
        presetTable->setBounds (folderTree.getX() + treeWidth + 1, folderTree.getY(), getWidth() - treeWidth - 23, h);
}

void PresetContent::layOutTopRow()
{
    // The folder button follows the table's left edge, so this must run after
    // layOutTreeAndTable(). Without a table the place where it would begin is used.
    const int tableX = presetTable != nullptr ? presetTable->getX() : folderTree.getX() + treeWidth + 1;
    if (pageIcon != nullptr)
        pageIcon->setBounds (22, 21, 27, 27);
    folderButton->setBounds (tableX, 21, presetType == chordBankPreset ? 400 : 660, 26);
    refreshButton->setBounds (folderButton->getRight() + 10, folderButton->getY(), 26, 26);
}

void PresetContent::applyColumnProportions()
{
    if (presetTable == nullptr)
        return;
    const int width = presetTable->getWidth();
    // A proportion of 0.25 in a table 800 wide gives a column of 200.
    for (size_t i = 0; i < columnProportions.size(); ++i)
        presetTable->getHeader().setColumnWidth ((int) i + 1, (int) (columnProportions[i] * (float) width));
}

void PresetContent::resized()
{
    // Comes first, because the top row and the column widths are taken from the table's new
    // bounds.
    layOutTreeAndTable();
    const int h = getHeight();
    const int t = textWidth (dialogFont(), TRANS ("Cat"));
    // Centres the caption, filter, button and field as one group. With a page 1000 wide and a
    // caption of 34, l is 290: the caption starts at 300, the filter at 344, the button at 464,
    // and the field runs from 500 to 700, which leaves 300 free on either side.
    const int l = (getWidth() - t - 386) / 2;
    categoryBox->setBounds (t + l + 20, h - 47, 100, 26);
    searchButton->setBounds (t + l + 140, h - 47, 26, 26);
    searchField->setBounds (t + l + 176, h - 47, 200, 26);
    layOutTopRow();
    applyColumnProportions();
}

void PresetContent::childBoundsChanged (juce::Component* child)
{
    // Other children are placed by the layout itself; reacting to them would only repeat it.
    if (child != &folderTree)
        return;
    const int corrected = clampTreeWidth (folderTree.getWidth(), getWidth());
    // Stored before setSize(), which enters this method again. That inner call finds a width the
    // clamp leaves alone, so it goes no deeper.
    treeWidth = corrected;
    if (corrected != folderTree.getWidth())
        folderTree.setSize (corrected, folderTree.getHeight());
    layOutTreeAndTable();
    layOutTopRow();
}

void PresetContent::paintTitle (juce::Graphics& g)
{
    const auto font = (KVLocalisedStrings::langType_ == 1 ? KVLookAndFeelWhite::titleCNFontInfo_
                                                          : KVLookAndFeelWhite::titleENFontInfo_).getFont();
    g.setFont (font);
    g.setColour (KVLookAndFeelWhite::titleColour_);
    g.drawText (titleText, 65, 25, textWidth (font, titleText), 18, juce::Justification::centred, false);
}

void PresetContent::paintCaption (juce::Graphics& g, const juce::String& key, const juce::Component& filter)
{
    // The same font that resized() measures with; a different one would push the group off centre.
    const auto font = dialogFont();
    const auto text = TRANS (key);
    const int w = textWidth (font, text);
    g.setFont (font);
    g.setColour (KVLookAndFeelWhite::textColour_);
    g.drawText (text, filter.getX() - w - 10, filter.getY(), w, 26, juce::Justification::centred, false);
}

void PresetContent::paint (juce::Graphics& g)
{
    WhiteComponent::paint (g);
    paintTitle (g);
    paintCaption (g, "Cat", *categoryBox);
}

// --- Table model -------------------------------------------------------------------------------

void PresetContent::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    const auto text = getColumnString (row, columnId);
    if (text.isEmpty())
        return;
    g.setFont (KVLookAndFeelWhite::textENFontInfo_.getFont());
    g.setColour (KVLookAndFeelWhite::textColour_);
    g.drawText (text, 6, 0, width, height, juce::Justification::centredLeft, false);
}

juce::Component* PresetContent::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    if (columnId != getRatingColumnID())
    {
        // The table gives up ownership of the existing component here: it must be either returned
        // or deleted.
        delete existing;
        return nullptr;
    }
    auto* stars = dynamic_cast<KVStarsV1*> (existing);
    if (stars == nullptr)
    {
        delete existing;
        stars = new KVStarsV1 (KVPictures::get ("starsWhite"));
        stars->addChangeListener (this);
    }
    // A row past the end of the list shows no stars, and a stored rating is limited to 0 to 5.
    const int rating = juce::isPositiveAndBelow (row, (int) shownPresets.size())
                           ? juce::jlimit (0, 5, (int) shownPresets[(size_t) row].rating) : 0;
    // The row is set again on each refresh because the table reuses a star widget for other rows.
    // It goes before setRating(), whose report would otherwise carry the old row.
    stars->getProperties().set (rowProperty, row);
    stars->setRating (rating);
    return stars;
}

void PresetContent::sortOrderChanged (int columnId, bool isForwards)
{
    sortColumnId = columnId;
    sortForwards = isForwards;
    doSort();
    // The selection is kept by row number, which means another preset once the order has changed.
    // It is cleared, and the current preset is found again by name.
    presetTable->deselectAllRows();
    presetTable->updateContent();
    const auto& current = presetManager.currentPreset.name;
    for (int i = 0; i < (int) shownPresets.size(); ++i)
        if (shownPresets[(size_t) i].name.equalsIgnoreCase (current))
        {
            presetTable->selectRow (i);
            presetTable->scrollToEnsureRowIsOnscreen (i);
        }
    presetTable->repaint();
}

juce::var PresetContent::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    juce::Array<juce::var> paths;
    for (int i = 0; i < rows.size(); ++i)
        if (juce::isPositiveAndBelow (rows[i], (int) shownPresets.size()))
            paths.add (shownPresets[(size_t) rows[i]].path);
    // An empty var tells JUCE not to start a drag; otherwise the description is an array of file
    // paths.
    return paths.isEmpty() ? juce::var() : juce::var (paths);
}

void PresetContent::onRowDoubleClicked (int row)
{
    if (! juce::isPositiveAndBelow (row, (int) shownPresets.size()))
        return;
    // A copy, so that it stays valid should the list be rebuilt during the load.
    const auto info = shownPresets[(size_t) row];
    // loadPreset() signals an unreadable file by this flag, so it must be true before the call. On
    // a failure the parent is not told of a change.
    lastLoadRead = true;
    loadPreset (info);
    if (! lastLoadRead)
    {
        if (tell)
            tell (TRANS ("The file could not be read:") + " " + info.path);
        return;
    }
    if (presetType == chordBankPreset || presetType == strumPatternPreset || presetType == riffPreset)
        presetManager.usePreset (info.path, true);   // sends "0" also when it was current already
    notifyParent();
}

void PresetContent::notifyParent()
{
    // A parent that is not a broadcaster is simply not informed.
    if (auto* broadcaster = dynamic_cast<juce::ChangeBroadcaster*> (parentComponent))
        broadcaster->sendChangeMessage();
}

void PresetContent::cellClicked (int row, int, const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        showRowMenu (row);
}

void PresetContent::showRowMenu (int row)
{
    if (! juce::isPositiveAndBelow (row, (int) shownPresets.size()))
        return;
    juce::PopupMenu menu;
    menu.setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    menu.addItem (1, TRANS ("Load"));
    menu.addItem (2, TRANS ("Rename"));
    menu.addItem (3, TRANS ("Delete"));
    // The path identifies the preset while the menu is open; a row number could by then mean
    // another one.
    const auto path = shownPresets[(size_t) row].path;
    juce::Component::SafePointer<PresetContent> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (presetTable.get()).withMousePosition(),
                        [self, path] (int choice) {
                            if (self == nullptr)
                                return;
                            // The rows may have changed while the menu was open: find the preset again.
                            int at = -1;
                            for (int i = 0; i < (int) self->shownPresets.size() && at < 0; ++i)
                                if (self->shownPresets[(size_t) i].path == path)
                                    at = i;
                            if (at < 0)
                                return;
                            // A dismissed menu gives 0 and matches none of the choices.
                            if (choice == 1)
                                self->onRowDoubleClicked (at);
                            else if (choice == 2)
                                self->renameRow (at);
                            else if (choice == 3)
                                self->deleteRow (at);
                        });
}

// --- Listing --------------------------------------------------------------------------------------

void PresetContent::doFiltering()
{
    // With text in the search field the whole library is listed, otherwise just the folder
    // selected in the tree.
    if (searchField->getText().isNotEmpty())
        filterList (presetManager.getPresetList());
    else
        filterList (presetManager.getPresets (folderTree.currentFolder));
}

void PresetContent::selectItem()
{
    const auto& current = presetManager.currentPreset;
    // A preset's name can occur in several folders, so a row is selected only while the tree shows
    // the current preset's own folder.
    if (! folderOf (current.path).equalsIgnoreCase (folderTree.currentFolder))
        return;
    for (int i = 0; i < (int) shownPresets.size(); ++i)
        if (shownPresets[(size_t) i].name.equalsIgnoreCase (current.name))
        {
            presetTable->selectRow (i);
            presetTable->scrollToEnsureRowIsOnscreen (i);
        }
}

juce::String PresetContent::timeText (const PresetInfo& info)
{
    // For display only: sorting compares the time itself, since this text begins with the month.
    return info.lastModified.formatted ("%m/%d/%Y %H:%M");
}

bool PresetContent::filterPasses (const juce::String& field, const juce::ComboBox& filter)
{
    // Apart from "All", the field must equal the chosen text as a whole, ignoring case.
    return filter.getSelectedId() == 1 || field.equalsIgnoreCase (filter.getText());
}

bool PresetContent::searchMatches (const PresetInfo& info, const juce::String& search, const juce::StringArray& fields)
{
    // The category has to match completely, the other fields only in part: "roc" does not find the
    // category "Rock", but it finds a preset named "Rocket".
    if (info.category.equalsIgnoreCase (search))
        return true;
    for (const auto& field : fields)
        if (field.containsIgnoreCase (search))
            return true;
    return false;
}

bool PresetContent::textOrder (const juce::String& a, const juce::String& b, bool forwards)
{
    // Shared character data means equal texts, so the comparison is skipped. Equal texts give
    // false in both directions, as a sort requires of its comparison.
    if (a.getCharPointer() == b.getCharPointer())
        return false;
    // compare() respects case, so going forwards "Zeta" comes before "alpha".
    const int comparison = a.compare (b);
    return forwards ? comparison < 0 : comparison > 0;
}

juce::String PresetContent::fileColumnText (const PresetInfo& info, int columnId)
{
    switch (columnId)
    {
        case 1: return info.name;
        case 2: return timeText (info);
        case 3: return info.author;
        // Column 4, the rating, has no text here; paintCell() then draws nothing and the star
        // widget fills the cell.
        default: return {};
    }
}

bool PresetContent::fileColumnOrder (const PresetInfo& a, const PresetInfo& b) const
{
    const bool f = sortForwards;
    // The column ids must agree with those in fileColumnText(). An unknown id calls no preset
    // smaller than another.
    switch (sortColumnId)
    {
        case 1: return textOrder (a.name, b.name, f);
        case 2: return f ? a.lastModified < b.lastModified : a.lastModified > b.lastModified;
        case 3: return textOrder (a.author, b.author, f);
        case 4: return f ? a.rating < b.rating : a.rating > b.rating;
        default: return false;
    }
}

void PresetContent::doSort()
{
    sortShown ([this] (const PresetInfo& a, const PresetInfo& b) { return sortPresetFiles (a, b); });
}

void PresetContent::startFiltering()
{
    std::cerr << "start to filtering preset files" << std::endl;
    shownPresets.clear();
}

void PresetContent::finishFiltering()
{
    // Sorting comes before the refresh because refreshTable() selects the current preset by its
    // row.
    doSort();
    refreshTable();
    std::cerr << "finishing filtering preset files:" << shownPresets.size() << std::endl;
}

void PresetContent::filterBy (const std::vector<PresetInfo>& presets,
                              const std::function<bool (const PresetInfo&)>& passesFilters,
                              const std::function<juce::StringArray (const PresetInfo&)>& searchedTexts)
{
    // Old rows are dropped first, then the presets that pass are copied in the order given, and
    // finishFiltering() sorts and shows them. The searched texts are collected only for a preset
    // that already passed the filters while a search is on.
    startFiltering();
    const auto search = searchField->getText();
    const bool searchOn = searching();
    for (const auto& info : presets)
        if (passesFilters (info) && (! searchOn || searchMatches (info, search, searchedTexts (info))))
            shownPresets.push_back (info);
    finishFiltering();
}

void PresetContent::refreshTable()
{
    // The old selection must go before the new rows arrive, or it would mark whichever preset now
    // has that number. selectItem() follows updateContent(), as the table cannot select a row it
    // does not know yet.
    presetTable->deselectAllRows();
    presetTable->updateContent();
    selectItem();
    presetTable->repaint();
}

// --- Widgets ----------------------------------------------------------------------------------------

void PresetContent::comboBoxChanged (juce::ComboBox* box)
{
    if (box == categoryBox.get())
        doFiltering();
}

void PresetContent::labelTextChanged (juce::Label*)
{
    doFiltering();
}

void PresetContent::buttonClicked (juce::Button* button)
{
    if (button == searchButton.get())
        doFiltering();
    else if (button == refreshButton.get())
    {
        // The manager is rescanned first; the table and the tree only show what it holds.
        presetManager.refreshContent();
        doFiltering();
        folderTree.update (true);
    }
    else if (button == folderButton.get() && openFolderChooser)
        openFolderChooser();
}

void PresetContent::chooseRootFolder (const juce::String& folder)
{
    // An empty or relative choice would point the library at the host's working folder.
    if (folder.isEmpty() || ! juce::File::isAbsolutePath (folder))
        return;
    // The folder is stored only for a kind that has a setting key in the map; for another kind it
    // is applied but not stored here.
    const auto key = KVPresetManager::presetPathMap_.find ((int) presetManager.getType());
    if (key != KVPresetManager::presetPathMap_.end())
        KVProperty::setKey ("info", juce::String (LocalAppInfo::getInstance().getAppName()), key->second, folder);
    // Works from the source to the view: first the manager's root and preset list, then the
    // button, tree and table that show them.
    presetManager.fillTreeNode (presetManager.root, folder, false);
    presetManager.refreshPresetList();
    if (folderButton->getButtonText() != folder)
        folderButton->setButtonText (folder);
    folderTree.update (false);
    filterList (presetManager.getPresets (folderTree.currentFolder));
}

void PresetContent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &folderTree)
    {
        // Choosing a folder lists that folder even with text in the search field, where
        // doFiltering() would take the whole library.
        filterList (presetManager.getPresets (folderTree.currentFolder));
        return;
    }
    if (auto* stars = dynamic_cast<KVStarsV1*> (source))
        setRowRating ((int) stars->getProperties()[rowProperty], stars->getRating());
}

void PresetContent::setRowRating (int row, int rating)
{
    if (! juce::isPositiveAndBelow (row, (int) shownPresets.size()))
        return;
    auto& info = shownPresets[(size_t) row];
    // The stars also report the rating the table gave them: only a real change is written.
    if ((int) info.rating == rating)
        return;
    info.rating = (float) rating;
    std::cerr << "row:" << row << ", change rating:" << rating << std::endl;

    // For a file outside the library the new rating stays in the list and is not written to disk.
    if (! files.isLibraryFile (info.path))
        return;
    const juce::File file (info.path);
    // The document is read, given one changed attribute and written back, so the preset's other
    // contents are kept. An unreadable file is left as it is.
    auto document = KVUserFileXml::readFromFile (file);
    if (document == nullptr)
        return;
    document->setAttribute ("Rating", rating);
    KVUserFileXml::writeToFile (*document, file);
}

// --- Library messages ------------------------------------------------------------------------------

std::pair<int, juce::String> PresetContent::parseMessage (const juce::String& message)
{
    // Splits at the first colon: "2:/lib/a.xml" gives code 2 and "/lib/a.xml", and later colons
    // stay in the argument. A message without a colon has an empty argument.
    const auto head = message.upToFirstOccurrenceOf (":", false, false).trimStart();
    const auto argument = message.containsChar (':') ? message.fromFirstOccurrenceOf (":", false, false) : juce::String();
    int i = 0;
    if (head[i] == '+' || head[i] == '-')
        ++i;
    // Text that does not begin with a number, after an optional sign, counts as code 0.
    if (! juce::CharacterFunctions::isDigit (head[i]))
        return { 0, argument };
    return { head.getIntValue(), argument };
}

void PresetContent::actionListenerCallback (const juce::String& message)
{
    const auto [code, argument] = parseMessage (message);
    const bool hasSearchText = searchField->getText().isNotEmpty();
    const auto& current = folderTree.currentFolder;
    switch (code)
    {
        case 0:
        {
            // The current preset may lie in another folder. The tree is then sent there and the
            // rows are left alone; otherwise the first row with its name is selected.
            const auto folder = folderOf (presetManager.getCurrentPath());
            if (! folder.equalsIgnoreCase (current))
            {
                folderTree.selectFolder (folder);
                return;
            }
            for (int i = 0; i < (int) shownPresets.size(); ++i)
                if (shownPresets[(size_t) i].name.equalsIgnoreCase (presetManager.currentPreset.name))
                {
                    presetTable->selectRow (i);
                    presetTable->scrollToEnsureRowIsOnscreen (i);
                    return;
                }
            return;
        }
        case 1:
            // A search spans the library, so it is listed again wherever the file lies. Without
            // one, only a file in the shown folder matters.
            if (hasSearchText)
                filterList (presetManager.getPresetList());
            else if (folderOf (argument).equalsIgnoreCase (current))
                filterList (presetManager.getPresets (current));
            return;
        case 2:
        {
            if (! hasSearchText && ! folderOf (argument).equalsIgnoreCase (current))
                return;
            // Takes out the one row instead of listing again; the remaining rows keep their order.
            // The loop must end after erase(), which shifts the indexes.
            for (size_t i = 0; i < shownPresets.size(); ++i)
                if (shownPresets[i].path.equalsIgnoreCase (argument))
                {
                    shownPresets.erase (shownPresets.begin() + (std::ptrdiff_t) i);
                    refreshTable();
                    return;
                }
            return;
        }
        case 3:
            if (folderOf (argument).equalsIgnoreCase (current))
                filterList (presetManager.getPresets (current));
            else if (hasSearchText)
                filterList (presetManager.getPresetList());
            return;
        case 4:
            // Here the argument is a folder itself, not a file in it, so it is compared directly.
            if (! hasSearchText && argument.equalsIgnoreCase (current))
                filterList (presetManager.getPresets (current));
            return;
        case 5:
        {
            // Adds a folder to the tree at the position the manager gives it, so that both keep
            // the same order.
            const auto [index, node] = presetManager.findTreeNode (argument);
            auto* root = folderTree.getRootFolderItem();
            if (node == nullptr || root == nullptr)
                return;
            const auto parentPath = folderOf (argument);
            // Items are looked up by their path below the root. With the root "/lib" and the
            // argument "/lib/A/B", the parent "/lib/A" becomes "A" once "/lib/" is cut off. A
            // folder directly under the root has no such path, so the root item is used.
            PresetTreeItem* parent = parentPath.equalsIgnoreCase (presetManager.root.path)
                                         ? root
                                         : PresetTreeComponent::findTreeItem (root, parentPath.substring (presetManager.root.path.length() + 1));
            // Only an open parent gets the item, and the tree owns it from then on.
            if (parent != nullptr && parent->isOpen())
                parent->addSubItem (new PresetTreeItem (folderTree, *node), index);
            return;
        }
        case 6:
        {
            auto* root = folderTree.getRootFolderItem();
            // Neither the root itself nor a path outside it can be taken out; this also ensures
            // that the substring below starts inside the argument.
            if (root == nullptr || argument.equalsIgnoreCase (root->folderPath) || ! isDirectoryInDirectory (argument, root->folderPath))
                return;
            auto* item = PresetTreeComponent::findTreeItem (root, argument.substring (root->folderPath.length() + 1));
            if (item == nullptr)
                return;
            auto* parent = dynamic_cast<PresetTreeItem*> (item->getParentItem());
            // When the shown folder is the removed one or lies inside it, the view moves to the
            // parent first. The change message then lists that folder.
            if (parent != nullptr && (current == argument || isDirectoryInDirectory (current, argument)))
            {
                folderTree.currentFolder = parent->folderPath;
                parent->setSelected (true, true);
                folderTree.sendChangeMessage();
            }
            if (parent != nullptr)
                parent->removeSubItem (item->getIndexInParent());
            return;
        }
        default:
            return;
    }
}

// --- File operations -------------------------------------------------------------------------------

void PresetContent::reportNotDone (const juce::StringArray& paths, const juce::String& why)
{
    // An empty list means that everything was done, so no message appears.
    if (paths.isEmpty() || ! tell)
        return;
    juce::StringArray names;
    for (const auto& p : paths)
        names.add (p.fromLastOccurrenceOf ("/", false, false));
    tell (why + "\n" + names.joinIntoString (", "));
}

void PresetContent::copyDroppedFiles (const juce::StringArray& paths, const juce::String& folder)
{
    // The plan separates files that can be copied at once from those whose name is taken. The
    // first are copied without replacing, the others wait for an answer.
    const auto plan = files.planCopy (paths, folder);
    reportNotDone (files.copyIn (plan.copies, folder, false), KVPresetFiles::failedText);
    askReplaceInTurn (plan.clashes, folder);
}

void PresetContent::askReplaceInTurn (juce::StringArray clashes, juce::String folder)
{
    if (clashes.isEmpty() || ! ask)
        return;
    // Asks about one file and hands the shortened list to the callback, which calls this method
    // again. Three clashes thus give three questions, one after the other, and a "no" skips just
    // that file. The parameters are taken by value because the caller's list is gone by the time
    // of the answer.
    const auto path = clashes[0];
    clashes.remove (0);
    juce::Component::SafePointer<PresetContent> self (this);
    ask ("Warning",
         juce::String ("The file is already existed, are you sure you want to replace it?") + "\n"
             + path.fromLastOccurrenceOf ("/", false, false),
         [self, path, clashes, folder] (bool yes) {
             if (self == nullptr)
                 return;
             if (yes)
                 self->reportNotDone (self->files.copyIn ({ path }, folder, true), KVPresetFiles::failedText);
             self->askReplaceInTurn (clashes, folder);
         });
}

void PresetContent::movePresets (const juce::StringArray& paths, const juce::String& folder)
{
    // Presets dropped on the folder they are already in are left out; otherwise their own files
    // would count as names already taken.
    juce::StringArray elsewhere;
    for (const auto& p : paths)
        if (! folderOf (p).equalsIgnoreCase (folder))
            elsewhere.add (p);
    if (elsewhere.isEmpty())
        return;
    reportNotDone (files.move (elsewhere, folder), KVPresetFiles::nameTakenText);
}

void PresetContent::renameRow (int row)
{
    if (! juce::isPositiveAndBelow (row, (int) shownPresets.size()) || ! askName)
        return;
    // The prompt answers later, so the callback holds a copy of the preset and not its row, which
    // may have changed by then.
    const auto info = shownPresets[(size_t) row];
    juce::Component::SafePointer<PresetContent> self (this);
    askName (info.name, [self, info] (const juce::String& name) {
        // An unchanged name ends here, before the rename could run into the preset's own file.
        if (self == nullptr || name == info.name)
            return;
        const auto error = self->files.rename (info.path, name);
        // The file operation returns its error as text, and empty means success; only then is the
        // parent told.
        if (error.isNotEmpty())
        {
            if (self->tell)
                self->tell (error);
            return;
        }
        self->notifyParent();
    });
}

void PresetContent::deleteRow (int row)
{
    if (! juce::isPositiveAndBelow (row, (int) shownPresets.size()) || ! ask)
        return;
    // Copied for the same reason as in renameRow(): the file named in the question must be the one
    // removed after a "yes".
    const auto info = shownPresets[(size_t) row];
    juce::Component::SafePointer<PresetContent> self (this);
    ask ("Warning", "Delete the preset \"" + info.name + "\"? The file is removed from the disk.",
         [self, info] (bool yes) {
             if (self == nullptr || ! yes)
                 return;
             const auto error = self->files.remove (info.path);
             if (error.isNotEmpty() && self->tell)
                 self->tell (error);
         });
}
