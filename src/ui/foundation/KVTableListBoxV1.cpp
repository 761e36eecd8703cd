#include "ui/foundation/KVTableListBoxV1.h"

#include "ui/foundation/KVLookAndFeelWhite.h"

/** Stands between the table and the owner's model: paints the rows and turns
    a double-click into an opened row before the owner hears the cell. */
class KVTableListBoxV1::Rows : public juce::TableListBoxModel
{
public:
    Rows (KVTableListBoxV1& t, KVTableListBoxModel* m) : table (t), model (m) {}

    int getNumRows() override { return model != nullptr ? model->getNumRows() : 0; }

    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override
    {
        g.setColour (rowColour (row, selected, row == table.getHoveredRow()));
        g.fillRect (0, 0, width, juce::jmax (0, height - 1));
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
    addMouseListener (&hover, true);
}

KVTableListBoxV1::~KVTableListBoxV1()
{
    removeMouseListener (&hover);
    setModel (nullptr);
    setLookAndFeel (nullptr);
}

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
        return true;
    }
    return juce::TableListBox::keyPressed (key);
}

void KVTableListBoxV1::setHoveredRow (int row)
{
    if (row == hoveredRow)
        return;
    const int old = hoveredRow;
    hoveredRow = row;
    repaintRow (old);
    repaintRow (row);
}

void KVTableListBoxV1::HoverTracker::mouseMove (const juce::MouseEvent& e)
{
    const auto at = e.getEventRelativeTo (&table).position.toInt();
    table.setHoveredRow (table.getRowContainingPosition (at.x, at.y));
}

void KVTableListBoxV1::HoverTracker::mouseExit (const juce::MouseEvent& e)
{
    if (! table.getLocalBounds().contains (e.getEventRelativeTo (&table).position.toInt()))
        table.setHoveredRow (-1);
}
