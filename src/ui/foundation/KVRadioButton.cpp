/*
 * Shows one parameter as a row of buttons, one per value. The shared manager lights them together
 * without notification, so following the parameter does not write it back; choosing the default
 * lights its button with a notification.
 */
#include "ui/foundation/KVRadioButton.h"

void KVRadioButtonManager::showValue (float value, float minimum)
{
    const int selected = (int) (value - minimum);
    // The value test is needed because the cast truncates toward zero: 2.5 with minimum 3 gives
    // -0.5, then 0, and would light the first button.
    for (auto* b : buttons)
        b->setToggleState (b->index == selected && value >= minimum, juce::dontSendNotification);
}

KVRadioButton::KVRadioButton (juce::Button::Listener* listener, const juce::Image& strip, KVParameterList* l, int id,
                              KVRadioButtonManager& g, int i)
    : KVStateButton (listener, strip, l, id), index (i), group (g)
{
    // JUCE reads group 0 as "no group", so parameter 0 needs the shift.
    setRadioGroupId (id + 1);
    textOffsetX = -2;
    textOffsetY = -1;
    group.add (this);
    if (isBound())
        setToggleState ((int) (readParameter() - minimum()) == index, juce::dontSendNotification);
}

void KVRadioButton::mouseDown (const juce::MouseEvent& e)
{
    if (modifierFor (e.mods) == Modifier::reset)
        selectDefault();
    else
        KVStateButton::mouseDown (e);
}

void KVRadioButton::selectDefault()
{
    const float value = defaultValue();
    const int position = (int) (value - minimum());
    KVRadioButton* target = nullptr;
    for (auto* b : group.buttons)
        if (b->index == position && value >= minimum())
            target = b;
    // If the default is already lit, no click is sent. If no button stands for it, the group just
    // goes dark.
    if (target != nullptr && ! target->getToggleState())
    {
        // Every button goes dark quietly, then the default's button lights with
        // its click: the owner hears that one button and writes its value.
        group.showValue (minimum() - 1.0f, minimum());
        target->setToggleState (true, juce::sendNotificationSync);
    }
    else if (target == nullptr)
        group.showValue (value, minimum());
    sendChangeMessage();
}

void KVRadioButton::update()
{
    group.showValue (readParameter(), minimum());
    repaint();
    sendChangeMessage();
}
