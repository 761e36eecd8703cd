#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A table model that also hears when a row is opened (double-click or Return). */
class KVTableListBoxModel : public juce::TableListBoxModel
{
public:
    virtual void onRowDoubleClicked (int row) { juce::ignoreUnused (row); }
    void paintRowBackground (juce::Graphics&, int, int, int, bool) override {}
};
