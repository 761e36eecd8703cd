#pragma once

#include "ui/foundation/KVBoundControl.h"
#include "ui/foundation/KVSimpleComboBox.h"

/** A list box bound to a whole-number parameter: item id k stands for value
    k - 1. Ctrl-click selects the default's item; there is no controller window. */
class FXComboBox : public KVSimpleComboBox, public KVBoundControl
{
public:
    FXComboBox (juce::ComboBox::Listener* listener, const juce::Image& strip, KVParameterList* list, int id);

    void update() override;
    float getBoundValue() const override { return (float) (getSelectedId() - 1); }

    void mouseDown (const juce::MouseEvent&) override;

private:
    void showValue (float value);
};
