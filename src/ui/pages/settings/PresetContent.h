#pragma once

#include "presets/KVPresetFiles.h"
#include "presets/PresetInfo.h"
#include "presets/PresetType.h"
#include "ui/foundation/FXClickButton.h"
#include "ui/foundation/FXClickTextButton.h"
#include "ui/foundation/FXImageButton.h"
#include "ui/foundation/FXLabel.h"
#include "ui/foundation/KVSimpleComboBox.h"
#include "ui/foundation/KVTableListBoxModel.h"
#include "ui/foundation/KVTableListBoxV1.h"
#include "ui/foundation/WhiteComponent.h"
#include "ui/pages/settings/PresetTreeComponent.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class KNGParameterList;
class KVPresetManager;

/** A preset browser page: the library's folder tree on the left, the presets
    of the chosen folder in a table with a rating per preset, a filter row
    (category, search) below, and above a button that shows the library's
    folder and lets the user choose another, with a refresh button beside it.
    The page follows the library's messages, so presets saved, moved or chosen
    elsewhere show at once. Rows can be loaded (double-click, Return), renamed,
    deleted (row menu) and dragged onto a folder of the tree; files dropped on
    the tree from outside are copied in. The concrete page adds its columns
    and filters. Message thread. */
class PresetContent : public WhiteComponent,
                      public KVTableListBoxModel,
                      public juce::ComboBox::Listener,
                      public juce::ChangeListener,
                      public juce::Button::Listener,
                      public juce::Label::Listener,
                      public juce::ActionListener,
                      public juce::DragAndDropContainer
{
public:
    PresetContent (juce::Component* parent, KNGParameterList* list, PresetType kind, KVPresetManager& manager);
    ~PresetContent() override;

    // --- component ---
    void paint (juce::Graphics&) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

    // --- table model ---
    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;
    int getNumRows() override { return (int) shownPresets.size(); }
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void onRowDoubleClicked (int row) override;
    void returnKeyPressed (int row) override { onRowDoubleClicked (row); }
    void cellClicked (int row, int columnId, const juce::MouseEvent&) override;
    void sortOrderChanged (int columnId, bool isForwards) override;
    /** A row drags its preset's path, so it can be dropped on a folder of the tree. */
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

    // --- listeners ---
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void labelTextChanged (juce::Label*) override;
    void actionListenerCallback (const juce::String& message) override;

    // --- what the concrete page supplies ---
    /** Stable-sorts the rows with sortPresetFiles while a sort column is chosen. */
    virtual void doSort();
    /** True when a goes before b for the sort column and direction. */
    virtual bool sortPresetFiles (const PresetInfo& a, const PresetInfo& b) const = 0;
    virtual void loadPreset (const PresetInfo& info) = 0;
    virtual int getRatingColumnID() const = 0;
    virtual juce::String getColumnString (int row, int columnId) = 0;
    virtual void filterList (const std::vector<PresetInfo>& presets) = 0;

    /** Sorts by a column as a header click does. */
    void setSort (int columnId, bool forwards) { sortOrderChanged (columnId, forwards); }
    /** The presets the table lists, in its order. */
    const std::vector<PresetInfo>& getShown() const { return shownPresets; }

    /** Refills the table: every preset of the kind while a search text is
        given, else the presets of the tree's current folder. */
    void doFiltering();
    /** Selects the current preset's row when the table lists its folder. */
    void selectItem();

    /** The code of a library message: the number its text before the first
        ":" begins with (0 when it begins with none) and the text after it. */
    static std::pair<int, juce::String> parseMessage (const juce::String& message);
    /** The width of the tree after its edge was dragged to width, on a page W wide. */
    static int clampTreeWidth (int width, int pageWidth);

    /** A new library folder chosen with the folder button (empty: nothing changes). */
    void chooseRootFolder (const juce::String& folder);
    /** The rating of a row set with its stars: kept in the table and written into the file. */
    void setRowRating (int row, int rating);

    // --- file operations on rows and on the tree ---
    /** Copies files dropped from outside into a folder, asking before a same-named file is replaced. */
    void copyDroppedFiles (const juce::StringArray& files, const juce::String& folder);
    /** Moves presets of the table into another folder of the library. */
    void movePresets (const juce::StringArray& paths, const juce::String& folder);
    /** Asks for a new name of a row's preset and renames its file. */
    void renameRow (int row);
    /** Asks, then deletes a row's preset file. */
    void deleteRow (int row);

    // How the page speaks to the user; tests replace them.
    std::function<void (const juce::String& text)> tell;
    /** Asks a yes-or-no question; the callback hears true only for a yes (closing the box is a no). */
    std::function<void (const juce::String& title, const juce::String& text, std::function<void (bool)> answer)> ask;
    /** Asks for a name; the callback hears the name, or nothing when the user cancelled. */
    std::function<void (const juce::String& current, std::function<void (const juce::String&)> answer)> askName;
    /** Opens the folder chooser; tests replace it. */
    std::function<void()> openFolderChooser;

    KVPresetManager& presetManager;
    PresetTreeComponent folderTree;
    KNGParameterList* paramList;
    juce::ComponentBoundsConstrainer treeConstrainer;
    juce::String titleText;
    std::unique_ptr<KVTableListBoxV1> presetTable;
    std::unique_ptr<juce::ResizableEdgeComponent> treeEdge;
    std::unique_ptr<KVSimpleComboBox> categoryBox;
    std::unique_ptr<FXImageButton> pageIcon;
    std::unique_ptr<FXClickButton> searchButton;
    std::unique_ptr<FXLabel> searchField;
    std::unique_ptr<FXClickButton> refreshButton;
    std::unique_ptr<FXClickTextButton> folderButton;
    PresetType presetType;
    int sortColumnId = -1;
    bool sortForwards = true;
    int treeWidth = 190;
    std::vector<float> columnProportions;
    std::vector<PresetInfo> shownPresets;
    int minTreeWidth = 190;

protected:
    struct ColumnSpec
    {
        const char* title;
        int width;
        int minimum;
        float proportion;
    };
    /** The concrete page's common construction: icon, table and columns (ids from 1), tree edge, title, proportions. */
    void buildTable (const juce::String& iconSymbol, const std::vector<ColumnSpec>& columns);

    /** A filter box of the page's bottom row: "All" (id 1, chosen), then the items from id 2; white skin, heard by the page. */
    std::unique_ptr<KVSimpleComboBox> makeFilterBox (const juce::StringArray& items);
    /** The dialog face of the language in use. */
    static juce::Font dialogFont();
    static int textWidth (const juce::Font& font, const juce::String& text);
    /** Places the tree, its edge and the table for the page size. */
    void layOutTreeAndTable();
    /** Places the icon, the folder button and the refresh button. */
    void layOutTopRow();
    void applyColumnProportions();
    /** Draws the page's title. */
    void paintTitle (juce::Graphics& g);
    /** Draws a filter's caption left of it. */
    void paintCaption (juce::Graphics& g, const juce::String& key, const juce::Component& filter);
    /** A file's modification time as the table and the search show it (local time). */
    static juce::String timeText (const PresetInfo& info);
    /** Whether a field passes a filter box ("All", id 1, lets everything pass; otherwise equal ignoring case). */
    static bool filterPasses (const juce::String& field, const juce::ComboBox& filter);
    /** Whether a preset matches a search text: its category equals it, or a field contains it (ignoring case). */
    static bool searchMatches (const PresetInfo& info, const juce::String& search, const juce::StringArray& fields);
    /** The order of two texts of a column, by character code; false for the same text storage and for equal texts. */
    static bool textOrder (const juce::String& a, const juce::String& b, bool forwards);
    /** The columns a page of files of the strum and riff pages (and of the effect presets) begins with:
        1 name, 2 time, 3 author, 4 rating (drawn as stars, no text). The text of one, empty for other ids. */
    static juce::String fileColumnText (const PresetInfo& info, int columnId);
    /** Their order for the sort column and direction: texts by code point, time and rating as numbers; false for other ids. */
    bool fileColumnOrder (const PresetInfo& a, const PresetInfo& b) const;
    /** Whether the search field filters (empty and "*" do not). */
    bool searching() const { return searchField->getText().isNotEmpty() && ! searchField->getText().equalsIgnoreCase ("*"); }
    /** Stable-sorts the rows with the page's order while a sort column is chosen. */
    template <typename Less>
    void sortShown (Less less)
    {
        if (sortColumnId > 0)
            std::stable_sort (shownPresets.begin(), shownPresets.end(), less);
    }
    /** The first and last steps of filterList: report, empty the rows; sort, refresh, select, report the count. */
    void startFiltering();
    void finishFiltering();
    /** A whole filterList: lists the presets that pass the page's filter boxes
        and, while the search field filters, whose searched texts hold its text. */
    void filterBy (const std::vector<PresetInfo>& presets, const std::function<bool (const PresetInfo&)>& passesFilters,
                   const std::function<juce::StringArray (const PresetInfo&)>& searchedTexts);
    /** Rows were removed or changed: refresh the table and select the current preset. */
    void refreshTable();
    /** Tells the window that hosts the page that the current preset may have changed. */
    void notifyParent();

    /** Cleared by a loadPreset that reads the file when it could not be read:
        the row then stays unused, the library's current preset unchanged and
        the window unannounced, and the user is told. */
    bool lastLoadRead = true;

private:
    void showRowMenu (int row);
    void reportNotDone (const juce::StringArray& paths, const juce::String& why);
    void askReplaceInTurn (juce::StringArray clashes, juce::String folder);

    juce::Component* parentComponent;
    KVPresetFiles files;
    std::unique_ptr<juce::FileChooser> chooser;
};
