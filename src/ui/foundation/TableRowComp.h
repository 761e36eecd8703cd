#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KVTableListBoxV1;

/** One visible row of the white table: its fill, its cells (components from
    the model or painted by it), selection, row drags, cell tooltips, and the
    opening of the row on a double-click.

    A press on a row that is already selected changes the selection only when
    the button comes up without a drag, so that dragging a selected row keeps
    the selection it drags. */
class TableRowComp : public juce::Component, public juce::TooltipClient
{
public:
    explicit TableRowComp (KVTableListBoxV1& owner);

    /** Shows a row: stores and repaints on a change, then asks the model for
        each visible column's cell component. */
    void update (int newRow, bool selected);

    int getRow() const { return row; }
    /** The cell component shown for a column, null where the column has none. */
    juce::Component* getCellComponent (int columnId) const;
    bool isRowSelected() const { return isSelected; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    juce::String getTooltip() override;

private:
    juce::Rectangle<int> columnBounds (int index) const;
    int columnIdAt (int x) const;
    void deleteCellsFrom (size_t index);
    void selectAndReport (const juce::MouseEvent& e, bool isMouseUp);

    KVTableListBoxV1& owner;
    std::vector<std::unique_ptr<juce::Component>> columnComponents;
    int row = -1;
    bool isSelected = false;
    bool isDragging = false;
    bool selectRowOnMouseUp = false;
};
