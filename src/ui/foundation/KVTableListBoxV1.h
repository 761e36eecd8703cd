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

    int getHoveredRow() const { return hoveredRow; }
    void setHoveredRow (int row);

private:
    class Rows;
    struct HoverTracker : juce::MouseListener
    {
        explicit HoverTracker (KVTableListBoxV1& t) : table (t) {}
        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        KVTableListBoxV1& table;
    };
    std::unique_ptr<Rows> rows;
    HoverTracker hover { *this };
    int hoveredRow = -1;
};
