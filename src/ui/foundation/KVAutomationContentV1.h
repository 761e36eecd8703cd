#pragma once

#include "ui/foundation/FXClickButton.h"
#include "ui/foundation/KVTableListBoxModel.h"
#include "ui/foundation/KVTableListBoxV1.h"
#include "ui/foundation/WhiteComponent.h"

#include <memory>

class KVAutomationControl;

/** The MIDI-controller learning window's content: the 132 MIDI sources
    (note-on and note-off velocity, aftertouch, pitch bend, controllers 0 to
    127) with the parameter each drives, and three buttons that assign the
    selected source to the widget's parameter, learn it from the next incoming
    source, or clear the parameter's assignment. Each button closes the window. */
class KVAutomationContentV1 : public WhiteComponent, public juce::Button::Listener, public KVTableListBoxModel
{
public:
    static constexpr int numRows = 132;

    /** The source titles by row (row 4 + n is controller n). */
    static const juce::StringArray controllerTexts_;

    explicit KVAutomationContentV1 (KVAutomationControl& control);
    ~KVAutomationContentV1() override;

    /** Builds the learning window for a bound widget and runs it modally; the window deletes itself. */
    static void popUpAutomationWindow (KVAutomationControl& control);

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    int getNumRows() override { return numRows; }
    void paintRowBackground (juce::Graphics&, int, int, int, bool) override {}
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void onRowDoubleClicked (int) override {}

    /** The text of a cell: the source's title (column 1) or its parameter's short name (column 2). */
    juce::String cellText (int row, int columnId) const;
    /** Applies a button to the controller map, without closing anything. */
    void apply (juce::Button* button);
    /** Selects the last row that holds the widget's parameter. */
    void selectAssignedRow();

    KVTableListBoxV1& getTable() { return *table; }
    juce::Button& getAssignButton() { return *assignButton; }
    juce::Button& getLearnButton() { return *learnButton; }
    juce::Button& getClearButton() { return *clearButton; }

private:
    std::unique_ptr<KVTableListBoxV1> table;
    std::unique_ptr<FXClickButton> assignButton, learnButton, clearButton;
    juce::Image icon;
    KVAutomationControl& control;
};
