/*
 * Draws one table row and turns its mouse events into selection, clicks and drags. update stores
 * the row and fetches cell components from the model; paint then has the model draw the columns
 * that have none. Both place cells by the owner's header, so components and painted cells line up.
 * mouseDown clears two flags for the gesture: one puts the selection off until mouseUp, the other
 * stops mouseDrag from starting a second drag.
 */
#include "ui/foundation/TableRowComp.h"

#include "ui/foundation/KVTableListBoxV1.h"

namespace
{
// Each cell component carries its column's id under this name, so that update can spot one left
// from another column and getCellComponent can find it.
const juce::Identifier columnIdProperty ("_tableColumnId");
}

TableRowComp::TableRowComp (KVTableListBoxV1& t) : owner (t) {}

// The index counts visible columns from the left, like the slots of columnComponents.
juce::Rectangle<int> TableRowComp::columnBounds (int index) const
{
    const auto r = owner.getHeader().getColumnPosition (index);
    return { r.getX(), 0, r.getWidth(), juce::jmax (0, getHeight()) };
}

// 0 means no column here; callers test for it before they ask the model about a cell.
int TableRowComp::columnIdAt (int x) const
{
    return x < 0 ? 0 : owner.getHeader().getColumnIdAtX (x);
}

void TableRowComp::deleteCellsFrom (size_t index)
{
    // The model may keep cells of its own alive elsewhere; ours are owned here.
    if (index < columnComponents.size())
        columnComponents.resize (index);
}

void TableRowComp::update (int newRow, bool selected)
{
    // Only the repaint depends on a change. The cells below are refreshed on every call, so new
    // data under the same row and selection still reaches them.
    if (newRow != row || selected != isSelected)
    {
        row = newRow;
        isSelected = selected;
        repaint();
    }
    auto* model = owner.getModel();
    if (model == nullptr || row >= owner.getNumRows() || row < 0)
    {
        deleteCellsFrom (0);
        return;
    }
    const int columns = owner.getHeader().getNumColumns (true);
    if (columnComponents.size() < (size_t) columns)
        columnComponents.resize ((size_t) columns);
    for (int i = 0; i < columns; ++i)
    {
        const int columnId = owner.getHeader().getColumnIdOfIndex (i, true);
        auto& slot = columnComponents[(size_t) i];
        // Moving or hiding columns shifts the slots: a cell tagged 7 in a slot that now shows
        // column 3 is deleted, and the model is asked with null instead.
        if (slot != nullptr && (int) slot->getProperties()[columnIdProperty] != columnId)
            slot.reset();
        // The model deletes a component it replaces: release ours before taking the answer.
        auto* existing = slot.release();
        auto* cell = model->refreshComponentForCell (row, columnId, isSelected, existing);
        // The model may return the same component, a new one or null; the slot owns whatever comes
        // back.
        slot.reset (cell);
        if (cell != nullptr)
        {
            cell->getProperties().set (columnIdProperty, columnId);
            addAndMakeVisible (cell);
            cell->setBounds (columnBounds (i));
        }
    }
    // Surplus slots go last: when 5 columns become 3, slots 3 and 4 are destroyed here.
    deleteCellsFrom ((size_t) columns);
}

juce::Component* TableRowComp::getCellComponent (int columnId) const
{
    for (const auto& cell : columnComponents)
        if (cell != nullptr && (int) cell->getProperties()[columnIdProperty] == columnId)
            return cell.get();
    return nullptr;
}

void TableRowComp::resized()
{
    for (int i = (int) columnComponents.size(); --i >= 0;)
        if (auto& cell = columnComponents[(size_t) i])
            cell->setBounds (columnBounds (i));
}

void TableRowComp::paint (juce::Graphics& g)
{
    auto* model = owner.getModel();
    if (model == nullptr)
        return;
    // Over a cell component the mouse is not over the row itself.
    const bool hovered = isMouseOver (false) || owner.getHoveredRow() == row;
    g.setColour (KVTableListBoxV1::rowColour (row, isSelected, hovered));
    // The bottom pixel line is left out of the fill: a row 24 high is filled over 23.
    g.fillRect (0, 0, getWidth(), juce::jmax (0, getHeight() - 1));
    model->paintRowBackground (g, row, getWidth(), getHeight(), isSelected);

    const auto clip = g.getClipBounds();
    const int columns = owner.getHeader().getNumColumns (true);
    for (int i = 0; i < columns; ++i)
    {
        if ((size_t) i < columnComponents.size() && columnComponents[(size_t) i] != nullptr)
            continue;
        const auto r = columnBounds (i);
        // Columns run from left to right, so the first one starting past the clip ends the loop,
        // while those before it are merely skipped.
        if (r.getX() >= clip.getRight())
            break;
        if (r.getRight() <= clip.getX())
            continue;
        // Restores clip and origin after each cell, so the model paints every cell from x 0 and
        // within its own width.
        juce::Graphics::ScopedSaveState state (g);
        if (g.reduceClipRegion (r))
        {
            g.setOrigin (r.getX(), 0);
            model->paintCell (g, row, owner.getHeader().getColumnIdOfIndex (i, true), r.getWidth(), r.getHeight(),
                              isSelected);
        }
    }
}

void TableRowComp::mouseEnter (const juce::MouseEvent&)
{
    owner.setHoveredRow (row);
    repaint();
}

void TableRowComp::mouseExit (const juce::MouseEvent&)
{
    // Another row may have taken the hover already; only this row's own mark is cleared.
    if (owner.getHoveredRow() == row)
        owner.setHoveredRow (-1);
    repaint();
}

void TableRowComp::selectAndReport (const juce::MouseEvent& e, bool isMouseUp)
{
    owner.selectRowsBasedOnModifierKeys (row, e.mods, isMouseUp);
    const int columnId = columnIdAt (e.x);
    if (columnId != 0 && owner.getModel() != nullptr)
        owner.getModel()->cellClicked (row, columnId, e);
}

void TableRowComp::mouseDown (const juce::MouseEvent& e)
{
    // Reset before the enabled test, so that a press on a disabled row leaves no flag from an
    // earlier gesture.
    isDragging = false;
    selectRowOnMouseUp = false;
    if (! isEnabled())
        return;
    if (isSelected)
    {
        selectRowOnMouseUp = true;
        return;
    }
    selectAndReport (e, false);
}

void TableRowComp::mouseDrag (const juce::MouseEvent& e)
{
    auto* model = owner.getModel();
    if (! isEnabled() || model == nullptr || ! e.mouseWasDraggedSinceMouseDown() || isDragging)
        return;
    juce::SparseSet<int> rows;
    // With rows 2, 4 and 5 selected, dragging row 4 takes all three; an unselected row goes alone,
    // as the half-open range from row to row + 1.
    if (isSelected)
        rows = owner.getSelectedRows();
    else
        rows.addRange ({ row, row + 1 });
    if (rows.isEmpty())
        return;
    const auto description = model->getDragSourceDescription (rows);
    // A void or empty description means no drag. isDragging stays false, so the next movement asks
    // the model again.
    if (description.isVoid() || (description.isString() && description.toString().isEmpty()))
        return;
    isDragging = true;
    owner.startDragAndDrop (e, rows, description, true);
}

void TableRowComp::mouseUp (const juce::MouseEvent& e)
{
    if (! selectRowOnMouseUp || e.mouseWasDraggedSinceMouseDown() || ! isEnabled())
        return;
    selectAndReport (e, true);
}

void TableRowComp::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The row's double-click is reported wherever it falls, the cell's only over a column.
    if (auto* model = owner.getTableModel())
        model->onRowDoubleClicked (row);
    const int columnId = columnIdAt (e.x);
    if (columnId != 0)
        if (auto* model = owner.getTableModel())
            model->cellDoubleClicked (row, columnId, e);
}

juce::String TableRowComp::getTooltip()
{
    const auto at = getMouseXYRelative();
    const int columnId = columnIdAt (at.x);
    if (columnId != 0 && owner.getModel() != nullptr)
        return owner.getModel()->getCellTooltip (row, columnId);
    return {};
}
