#pragma once

#include "presets/PresetInfo.h"
#include "ui/foundation/FXClickButton.h"
#include "ui/foundation/KVTableListBoxModel.h"
#include "ui/foundation/KVTableListBoxV1.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class KVPresetManager;

/** A library browser page of the strum page's windows: a table of the
    library's files with a category filter and a search field, sortable by
    any column. The chord and pattern pages add their columns, filters and how
    a row is loaded. Message thread only. */
class KVLibraryPage : public juce::Component,
                      public KVTableListBoxModel,
                      public juce::ComboBox::Listener,
                      private juce::TextEditor::Listener
{
public:
    struct Column
    {
        const char* header;
        int width;
        float share;
    };

    KVLibraryPage (KVPresetManager& manager, std::vector<Column> columns);
    ~KVLibraryPage() override;

    /** A file's modification time as the table and the search show it (local time). */
    static juce::String timeText (const PresetInfo& info);
    /** Whether a search text filters at all (empty and "*" do not). */
    static bool searchActive (const juce::String& text);
    /** Whether a text passes a filter box showing filterText at selectedId (1 = "All"). */
    static bool filterPasses (const juce::String& text, const juce::String& filterText, int selectedId);

    /** Records a written file in the library and makes it the current one. */
    static void announceSaved (KVPresetManager& manager, const juce::String& path);

    /** Refills the table from the library (every file of the kind). */
    void doFiltering();
    /** Refills the table from a list of files: filters, sorts and reports the count on stderr. */
    void filterList (const std::vector<PresetInfo>& presets);
    /** Sorts the shown list by a column; forwards is ascending. Stable. */
    void setSort (int columnId, bool forwards);
    /** Opens a row: loads it and, when that worked, tells the owner. */
    void onRowDoubleClicked (int row) override;

    const std::vector<PresetInfo>& getShown() const { return shown; }
    virtual juce::String getColumnString (int row, int columnId) const = 0;
    virtual int getRatingColumnID() const { return 4; }

    int getNumRows() override { return (int) shown.size(); }
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void sortOrderChanged (int columnId, bool isForwards) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Told after a row was loaded. */
    std::function<void()> onLoaded;
    /** Told when the page's close button is pressed. */
    std::function<void()> onClose;
    /** Told when a row could not be loaded. */
    std::function<void (const juce::String& message)> onLoadFailed;

    juce::ComboBox categoryFilter;
    juce::TextEditor searchField;
    FXClickButton closeButton;

protected:
    /** The texts of the columns every library shows first: name, time, author (ids 1..3). */
    static juce::String commonColumnText (const PresetInfo& info, int columnId);
    /** The order of the shared columns 1..4 (name, time, author, rating); false for other ids. */
    static bool lessByCommonColumn (const PresetInfo& a, const PresetInfo& b, int columnId);
    /** True when a goes before b for the sort column (ascending). */
    virtual bool lessByColumn (const PresetInfo& a, const PresetInfo& b, int columnId) const = 0;
    /** The page's own filters beyond category and search. */
    virtual bool passesOwnFilters (const PresetInfo&) const { return true; }
    /** The texts a search looks in. */
    virtual juce::StringArray searchTexts (const PresetInfo&) const = 0;
    /** Loads a file; false when it could not be read (nothing changed). */
    virtual bool loadPreset (const PresetInfo&) = 0;

    KVPresetManager& manager;
    // Before the table: the table counts the shown rows while it is built.
    std::vector<PresetInfo> shown;
    KVTableListBoxV1 table;
    int sortColumn = -1;
    bool sortForwards = true;
    std::vector<Column> columns;
    /** The bottom row of filters, laid out from x0. */
    juce::Rectangle<int> bottomRow() const;

private:
    void textEditorTextChanged (juce::TextEditor&) override;
    void doSort();
    void reselectCurrent();
};
