#include "KitTestSupport.h"

#include "ui/foundation/KVTableListBoxV1.h"

#include <gtest/gtest.h>

namespace
{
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
    EXPECT_EQ (KVTableListBoxV1::rowColour (0, false, false).getARGB(), 0xffffffffu);
    EXPECT_EQ (KVTableListBoxV1::rowColour (1, false, false).getARGB(), 0xfffafafau);
    EXPECT_EQ (KVTableListBoxV1::rowColour (1, false, true).getARGB(), 0xffd0f0fau);
    EXPECT_EQ (KVTableListBoxV1::rowColour (2, true, false).getARGB(), 0xffa2e2f6u);
    EXPECT_EQ (KVTableListBoxV1::rowColour (2, true, true).getARGB(), 0xff66d0f4u);

    Presets model;
    KVTableListBoxV1 table (&model);
    table.getHeader().addColumn ("Name", 1, 200);
    table.setBounds (0, 0, 220, 26 * 7);
    table.updateContent();
    table.selectRow (2);
    table.setHoveredRow (1);
    const auto image = kittest::paint (table);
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

    EXPECT_FALSE (table.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)) && ! model.opened.empty());
    table.selectRow (3);
    EXPECT_TRUE (table.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    table.keyPressed (juce::KeyPress ('a'));   // another key while Return is held opens nothing
    EXPECT_EQ (model.opened, (std::vector<int> { 3 }));

    auto* tableModel = table.getModel();
    juce::Component dummy;
    tableModel->cellDoubleClicked (4, 1, kittest::press (dummy));
    EXPECT_EQ (model.opened, (std::vector<int> { 3, 4 }));
    EXPECT_EQ (model.cells, (std::vector<int> { 4 }));
}
