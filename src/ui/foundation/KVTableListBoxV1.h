#pragma once

#include "ui/foundation/KVTableListBoxModel.h"

/** The white skin's table: 26-pixel rows and header, one selected row,
    zebra rows with hover and selection colours (the bottom pixel row of each
    row left for the list's own lines), a vertical scroll bar only. A row opens
    on a double-click or on Return while exactly one row is selected. */
class KVTableListBoxV1 : public juce::TableListBox
{
public:
    explicit KVTableListBoxV1 (KVTableListBoxModel* model);
    ~KVTableListBoxV1() override;

    /** The fill of a row. */
    static juce::Colour rowColour (int row, bool selected, bool hovered);

    bool keyPressed (const juce::KeyPress&) override;

    /** The row under the mouse (its own area, not its cell components), -1 for none. */
    int getHoveredRow() const { return hoveredRow; }
    void setHoveredRow (int row);

    /** The owner's model, which also hears rows being opened. */
    KVTableListBoxModel* getTableModel() const;

    /** The component a visible row shows in a column's cell; null when the
        row is not on screen or the column's cells are painted. The list's own
        getCellComponent finds cells only in its default rows, never in ours. */
    juce::Component* getCellOnScreen (int columnId, int row) const;

    /** Our own row component in place of the list's default one. */
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void tableColumnsChanged (juce::TableHeaderComponent*) override;
    void tableColumnsResized (juce::TableHeaderComponent*) override;

private:
    class Rows;
    template <typename Action>
    void forEachRowOnScreen (Action&& action);

    std::unique_ptr<Rows> rows;
    int hoveredRow = -1;
};
