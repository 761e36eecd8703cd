/*
 * Drives a table list box from the outside, with painted pixels, key presses and mouse events sent
 * straight to its row components. Two recording models sit behind the tables, and the tests
 * compare what the models collected with what was done. Each table gets its columns, bounds and
 * updateContent() in that order, so that its rows are laid out before a test paints or fetches
 * them. LibraryTable does this once for the later tests, which share its two-column layout.
 */
#include "KitTestSupport.h"

#include "ui/foundation/KVTableListBoxV1.h"

#include <gtest/gtest.h>

namespace
{
// Draws nothing in its cells, so a pixel read from a painted row shows the row background alone.
struct Presets : KVTableListBoxModel
{
    int getNumRows() override { return 6; }
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
    void onRowDoubleClicked (int row) override { opened.push_back (row); }
    void cellDoubleClicked (int row, int, const juce::MouseEvent&) override { cells.push_back (row); }
    std::vector<int> opened, cells;
};
} // namespace

TEST (TableListBox, RowsAreZebraStripedWithHoverAndSelectionAndAnUnpaintedBottomLine)
{
    // The flags are selected, then hovered: the painted rows further down give the same colours
    // for hovered row 1 and selected row 2. Either flag replaces the stripe.
    EXPECT_EQ (KVTableListBoxV1::rowColour (0, false, false).getARGB(), 0xffffffffu);
    EXPECT_EQ (KVTableListBoxV1::rowColour (1, false, false).getARGB(), 0xfffafafau);
    EXPECT_EQ (KVTableListBoxV1::rowColour (1, false, true).getARGB(), 0xffd0f0fau);
    EXPECT_EQ (KVTableListBoxV1::rowColour (2, true, false).getARGB(), 0xffa2e2f6u);
    EXPECT_EQ (KVTableListBoxV1::rowColour (2, true, true).getARGB(), 0xff66d0f4u);

    Presets model;
    KVTableListBoxV1 table (&model);
    table.getHeader().addColumn ("Name", 1, 200);
    // Room for the 26-pixel header and all six 26-pixel rows, so none is scrolled out of the
    // picture.
    table.setBounds (0, 0, 220, 26 * 7);
    table.updateContent();
    table.selectRow (2);
    table.setHoveredRow (1);
    const auto image = kittest::paint (table);
    // Skips the header first: at (2, 5) reads y = 26 + 52 + 5 = 83, and x = 50 lies inside the
    // 200-pixel column.
    auto at = [&] (int row, int dy) { return image.getPixelAt (50, 26 + row * 26 + dy).getARGB(); };
    EXPECT_EQ (at (0, 5), 0xffffffffu);
    EXPECT_EQ (at (1, 5), 0xffd0f0fau);
    EXPECT_EQ (at (2, 5), 0xffa2e2f6u);
    EXPECT_EQ (at (3, 5), 0xfffafafau);
    EXPECT_NE (at (0, 25), 0xffffffffu) << "the bottom pixel row is left unpainted";
}

TEST (TableListBox, ReturnOpensTheOneSelectedRowAndADoubleClickOpensItFirst)
{
    Presets model;
    KVTableListBoxV1 table (&model);
    table.getHeader().addColumn ("Name", 1, 200);
    table.setBounds (0, 0, 220, 200);
    table.updateContent();

    // Nothing is selected yet. The key press runs before opened is read, and the check fails only
    // when the key was both consumed and opened a row.
    EXPECT_FALSE (table.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)) && ! model.opened.empty());
    table.selectRow (3);
    EXPECT_TRUE (table.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    table.keyPressed (juce::KeyPress ('a'));   // another key while Return is held opens nothing
    EXPECT_EQ (model.opened, (std::vector<int> { 3 }));

    // Calling Presets directly would fill cells alone. Going through the table's own model must
    // add row 4 to opened as well.
    auto* tableModel = table.getModel();
    juce::Component dummy;
    tableModel->cellDoubleClicked (4, 1, kittest::press (dummy));
    EXPECT_EQ (model.opened, (std::vector<int> { 3, 4 }));
    EXPECT_EQ (model.cells, (std::vector<int> { 4 }));
}

namespace
{
/** Records what the rows report, with a cell component for column 2 only. */
struct Library : KVTableListBoxModel
{
    int getNumRows() override { return 5; }
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
    void cellClicked (int row, int column, const juce::MouseEvent&) override { clicks.push_back ({ row, column }); }
    void cellDoubleClicked (int row, int column, const juce::MouseEvent&) override
    {
        events.push_back ("cell " + juce::String (row) + "/" + juce::String (column));
    }
    void onRowDoubleClicked (int row) override { events.push_back ("open " + juce::String (row)); }
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override
    {
        dragged.push_back (rows);
        return juce::String();   // no drag starts: only the rows asked about matter here
    }
    // The table passes in the component it holds for the cell and takes over whatever is returned,
    // so one that is not handed back has to be deleted here. Reusing a label leaves made
    // unchanged.
    juce::Component* refreshComponentForCell (int, int column, bool, juce::Component* existing) override
    {
        if (column != 2)
        {
            delete existing;
            return nullptr;
        }
        if (existing == nullptr)
        {
            ++made;
            existing = new juce::Label();
        }
        return existing;
    }
    std::vector<std::pair<int, int>> clicks;
    // Both double-click callbacks write to this one list, so their relative order can be checked.
    std::vector<juce::String> events;
    std::vector<juce::SparseSet<int>> dragged;
    int made = 0;
};

struct LibraryTable
{
    LibraryTable()
    {
        // Name covers x 0 to 119 and Stars 120 to 179; the rest of the 240-pixel width belongs to
        // no column.
        table.getHeader().addColumn ("Name", 1, 120);
        table.getHeader().addColumn ("Stars", 2, 60);
        table.setBounds (0, 0, 240, 26 * 6);
        table.updateContent();
    }
    // The row must have a component to dereference; the table is tall enough to show all five.
    juce::Component& row (int r) { return *table.getComponentForRowNumber (r); }
    // Declared before the table, which keeps a pointer to it: the model is built first and
    // destroyed last.
    Library model;
    KVTableListBoxV1 table { &model };
};
} // namespace

TEST (TableListBox, AClickSelectsAtOnceButASelectedRowIsReportedOnReleaseAndNotAfterADrag)
{
    LibraryTable t;
    auto& row1 = t.row (1);
    const juce::Point<float> name { 10.0f, 5.0f };
    row1.mouseDown (kittest::mouse (row1, name, juce::ModifierKeys::leftButtonModifier, name));
    // The row was not selected before, so the press itself both selects and reports it, as row 1
    // and column id 1.
    EXPECT_EQ (t.table.getSelectedRow(), 1);
    EXPECT_EQ (t.model.clicks, (std::vector<std::pair<int, int>> { { 1, 1 } }));
    row1.mouseUp (kittest::mouse (row1, name, {}, name));
    EXPECT_EQ (t.model.clicks.size(), 1u) << "the release after selecting reports nothing more";

    // Pressing the row that is already selected: reported when the button comes up.
    row1.mouseDown (kittest::mouse (row1, name, juce::ModifierKeys::leftButtonModifier, name));
    EXPECT_EQ (t.model.clicks.size(), 1u);
    row1.mouseUp (kittest::mouse (row1, name, {}, name));
    EXPECT_EQ (t.model.clicks.size(), 2u);

    // ... and not at all when it was dragged.
    row1.mouseDown (kittest::mouse (row1, name, juce::ModifierKeys::leftButtonModifier, name));
    // Released at y = 40, below the 26-pixel row, with the press position unchanged and the moved
    // flag set.
    row1.mouseUp (kittest::mouse (row1, { 10.0f, 40.0f }, {}, name, true));
    EXPECT_EQ (t.model.clicks.size(), 2u);
    EXPECT_EQ (t.table.getSelectedRow(), 1);
}

TEST (TableListBox, ADragTakesTheSelectionFromASelectedRowAndOnlyItselfFromAnother)
{
    LibraryTable t;
    t.table.selectRow (3);
    const juce::Point<float> at { 10.0f, 5.0f };
    struct Case
    {
        int row;
        int expected;
    };
    // Row 3 is selected, so its drag asks about the selection. Row 0 is not, so its drag must name
    // row 0 although 3 stays selected.
    for (const auto& c : { Case { 3, 3 }, Case { 0, 0 } })
    {
        SCOPED_TRACE (c.row);
        t.model.dragged.clear();
        auto& r = t.row (c.row);
        // The press is skipped so that an unselected row stays unselected.
        r.mouseDrag (kittest::mouse (r, { 10.0f, 20.0f }, juce::ModifierKeys::leftButtonModifier, at, true));
        // Stops the test here if nothing was asked, since the next lines index the first entry.
        ASSERT_EQ (t.model.dragged.size(), 1u);
        EXPECT_EQ (t.model.dragged[0].size(), 1);
        EXPECT_TRUE (t.model.dragged[0].contains (c.expected));
    }
    // Without movement nothing is asked.
    t.model.dragged.clear();
    t.row (3).mouseDrag (kittest::mouse (t.row (3), at, juce::ModifierKeys::leftButtonModifier, at, false));
    EXPECT_TRUE (t.model.dragged.empty());
}

TEST (TableListBox, ADoubleClickOpensTheRowThenReportsTheCellUnderTheMouse)
{
    LibraryTable t;
    auto& row2 = t.row (2);
    row2.mouseDoubleClick (kittest::mouse (row2, { 10.0f, 5.0f }, {}, { 10.0f, 5.0f }, false, 2));
    row2.mouseDoubleClick (kittest::mouse (row2, { 220.0f, 5.0f }, {}, { 220.0f, 5.0f }, false, 2));   // past the columns
    // The second double-click, at x = 220, still opens the row but adds no cell entry.
    EXPECT_EQ (t.model.events, (std::vector<juce::String> { "open 2", "cell 2/1", "open 2" }));
}

TEST (TableListBox, CellComponentsFollowTheirColumnAndAreReplacedWhenColumnsMove)
{
    LibraryTable t;
    auto& row0 = t.row (0);
    ASSERT_EQ (row0.getNumChildComponents(), 1);
    EXPECT_EQ (row0.getChildComponent (0)->getBounds(), juce::Rectangle<int> (120, 0, 60, 26));
    // Baseline taken after the first layout has already made its labels.
    const int made = t.model.made;

    t.table.getHeader().setColumnWidth (1, 100);
    kittest::runMessages (30);   // the header tells its table asynchronously
    // Narrowing Name from 120 to 100 shifts the Stars cell left by 20 and keeps its width.
    EXPECT_EQ (row0.getChildComponent (0)->getBounds(), juce::Rectangle<int> (100, 0, 60, 26));

    // Moving the column to the front leaves its cell in a slot made for another column.
    t.table.getHeader().moveColumn (2, 0);
    kittest::runMessages (30);
    ASSERT_EQ (row0.getNumChildComponents(), 1);
    EXPECT_EQ (row0.getChildComponent (0)->getBounds(), juce::Rectangle<int> (0, 0, 60, 26));
    // A higher count shows that labels were made anew, while the single child above shows that the
    // old one did not stay behind in the row.
    EXPECT_GT (t.model.made, made);
}
