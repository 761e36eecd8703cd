#include "ui/foundation/KVRadioButton.h"

void KVRadioButtonManager::showValue (float value, float minimum)
{
    const int selected = (int) (value - minimum);
    for (auto* b : buttons)
        b->setToggleState (b->index == selected && value >= minimum, juce::dontSendNotification);
}

KVRadioButton::KVRadioButton (juce::Button::Listener* listener, const juce::Image& strip, KVParameterList* l, int id,
                              KVRadioButtonManager& g, int i)
    : KVStateButton (listener, strip, l, id), index (i), group (g)
{
    setRadioGroupId (id + 1);
    textOffsetX = -2;
    textOffsetY = -1;
    group.add (this);
    if (isBound())
        setToggleState ((int) (readParameter() - minimum()) == index, juce::dontSendNotification);
}

void KVRadioButton::update()
{
    group.showValue (readParameter(), minimum());
    repaint();
    sendChangeMessage();
}
