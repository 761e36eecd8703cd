#pragma once

#include "ui/foundation/KVStateButton.h"

#include <vector>

class KVRadioButton;

/** The buttons of one parameter that each stand for one of its values. */
class KVRadioButtonManager
{
public:
    void add (KVRadioButton* button) { buttons.push_back (button); }
    /** Turns on the button of value - minimum; a value outside the group turns none on. */
    void showValue (float value, float minimum);

    std::vector<KVRadioButton*> buttons;
};

/** One value of a parameter as a radio button; its group is the parameter. */
class KVRadioButton : public KVStateButton
{
public:
    KVRadioButton (juce::Button::Listener* listener, const juce::Image& strip, KVParameterList* list, int id,
                   KVRadioButtonManager& group, int index);

    void update() override;
    float getBoundValue() const override { return minimum() + (float) index; }
    /** Ctrl on a resettable parameter lights the default's button. */
    void mouseDown (const juce::MouseEvent&) override;

    const int index;

private:
    void selectDefault();

    KVRadioButtonManager& group;
};
