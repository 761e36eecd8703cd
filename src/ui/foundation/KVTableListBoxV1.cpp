/*
 * Puts an adapter model between juce::TableListBox and the owner's model, and custom row
 * components in place of the list's own. The table talks to the adapter, which forwards each call
 * when there is a model and otherwise gives an empty answer. Double-clicks and the Return key both
 * end in the model's onRowDoubleClicked(). Column changes are passed on to the rows on screen,
 * since the cells belong to those row components.
 */
#include "ui/foundation/KVTableListBoxV1.h"

#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/TableRowComp.h"

/** Stands between the table and the owner's model: a double-click reported
    here opens the row before the owner hears the cell. */
class KVTableListBoxV1::Rows : public juce::TableListBoxModel
{
public:
    Rows (KVTableListBoxV1& t, KVTableListBoxModel* m) : table (t), model (m) {}

    int getNumRows() override { return model != nullptr ? model->getNumRows() : 0; }

    // The row component fills the row; the model may paint over that fill.
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override
    {
        if (model != nullptr)
            model->paintRowBackground (g, row, width, height, selected);
    }

    juce::String getCellTooltip (int row, int column) override
    {
        return model != nullptr ? model->getCellTooltip (row, column) : juce::String();
    }

    void paintCell (juce::Graphics& g, int row, int column, int width, int height, bool selected) override
    {
        if (model != nullptr)
            model->paintCell (g, row, column, width, height, selected);
    }

    juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override
    {
        return model != nullptr ? model->refreshComponentForCell (row, column, selected, existing) : nullptr;
    }

    void cellClicked (int row, int column, const juce::MouseEvent& e) override
    {
        if (model != nullptr)
            model->cellClicked (row, column, e);
    }

    void cellDoubleClicked (int row, int column, const juce::MouseEvent& e) override
    {
        if (model == nullptr)
            return;
        model->onRowDoubleClicked (row);
        model->cellDoubleClicked (row, column, e);
    }

    void selectedRowsChanged (int lastRow) override
    {
        if (model != nullptr)
            model->selectedRowsChanged (lastRow);
    }

    void sortOrderChanged (int column, bool forwards) override
    {
        if (model != nullptr)
            model->sortOrderChanged (column, forwards);
    }

    juce::var getDragSourceDescription (const juce::SparseSet<int>& selected) override
    {
        return model != nullptr ? model->getDragSourceDescription (selected) : juce::var();
    }

    KVTableListBoxV1& table;
    // Not owned and may be null, so each forwarding method above tests it first.
    KVTableListBoxModel* model;
};

KVTableListBoxV1::KVTableListBoxV1 (KVTableListBoxModel* model)
    : rows (std::make_unique<Rows> (*this, model))
{
    setModel (rows.get());
    setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    setRowHeight (26);
    setHeaderHeight (26);
    setMultipleSelectionEnabled (false);
    getHeader().setPopupMenuActive (false);
    getViewport()->setScrollBarsShown (true, false);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    setWantsKeyboardFocus (true);
}

KVTableListBoxV1::~KVTableListBoxV1()
{
    // The rows member is destroyed before the base class, so the table must let go of the adapter
    // here, while it still exists.
    setModel (nullptr);
    setLookAndFeel (nullptr);
}

// Selection wins over hover, and hover over the zebra shade: row 3 selected and hovered gets
// 0xff66d0f4, hovered alone 0xffd0f0fa, and neither 0xfffafafa.
juce::Colour KVTableListBoxV1::rowColour (int row, bool selected, bool hovered)
{
    if (selected)
        return juce::Colour (hovered ? 0xff66d0f4 : 0xffa2e2f6);
    if (hovered)
        return juce::Colour (0xffd0f0fa);
    return juce::Colour (row % 2 == 0 ? 0xffffffff : 0xfffafafa);
}

bool KVTableListBoxV1::keyPressed (const juce::KeyPress& key)
{
    // Only the Return key itself opens the row: another key pressed while
    // Return is held must not open it again.
    if (key == juce::KeyPress::returnKey && getNumSelectedRows() == 1)
    {
        if (rows->model != nullptr)
            rows->model->onRowDoubleClicked (getSelectedRow());
        // The key counts as handled even without a model, so the base class does not see this
        // Return.
        return true;
    }
    return juce::TableListBox::keyPressed (key);
}

void KVTableListBoxV1::setHoveredRow (int row)
{
    if (row == hoveredRow)
        return;
    // Both rows need repainting, the old one to lose the hover shade and the new one to gain it;
    // either may be -1 for none.
    const int old = hoveredRow;
    hoveredRow = row;
    repaintRow (old);
    repaintRow (row);
}

KVTableListBoxModel* KVTableListBoxV1::getTableModel() const
{
    return rows->model;
}

// The list hands in the component it had for this place, or null. A TableRowComp is refilled and
// reused; anything else must be deleted here, because the list takes over only the component that
// is returned.
juce::Component* KVTableListBoxV1::refreshComponentForRow (int row, bool selected, juce::Component* existing)
{
    auto* rowComponent = dynamic_cast<TableRowComp*> (existing);
    if (rowComponent == nullptr)
    {
        delete existing;
        rowComponent = new TableRowComp (*this);
    }
    rowComponent->update (row, selected);
    return rowComponent;
}

juce::Component* KVTableListBoxV1::getCellOnScreen (int columnId, int row) const
{
    // Row components are reused as the list scrolls, so the one found must also report this row;
    // otherwise the answer is null.
    auto* rowComponent = dynamic_cast<TableRowComp*> (getComponentForRowNumber (row));
    return rowComponent != nullptr && rowComponent->getRow() == row ? rowComponent->getCellComponent (columnId) : nullptr;
}

template <typename Action>
void KVTableListBoxV1::forEachRowOnScreen (Action&& action)
{
    // Walks from bottom to top. With first at 4 and 10 rows on screen it visits 15 down to 4, two
    // more than the count, which takes in partly visible rows; numbers without a TableRowComp fail
    // the cast and are skipped.
    const int first = getRowContainingPosition (0, 0);
    for (int i = first + getNumRowsOnScreen() + 2; --i >= first;)
        if (auto* rowComponent = dynamic_cast<TableRowComp*> (getComponentForRowNumber (i)))
            action (*rowComponent);
}

void KVTableListBoxV1::tableColumnsChanged (juce::TableHeaderComponent* header)
{
    juce::TableListBox::tableColumnsChanged (header);
    // Moved or hidden columns: cells made for another column are replaced.
    forEachRowOnScreen ([] (TableRowComp& r) { r.update (r.getRow(), r.isRowSelected()); });
}

void KVTableListBoxV1::tableColumnsResized (juce::TableHeaderComponent* header)
{
    juce::TableListBox::tableColumnsResized (header);
    // New widths need only a fresh layout, not new cells as in tableColumnsChanged().
    forEachRowOnScreen ([] (TableRowComp& r) { r.resized(); });
}
