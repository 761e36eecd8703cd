/*
 * Links an on/off button to a parameter. update() copies the parameter into the toggle state
 * silently, while user clicks go through juce::Button and notify. Both mouse handlers sort out the
 * modifier clicks first and pass only plain ones to the base button.
 */
#include "ui/foundation/FXStateButton.h"

FXStateButton::FXStateButton (juce::Button::Listener* listener, const juce::Image& strip, KVParameterList* l, int id)
    : KVSimpleStateButton (listener, strip), KVBoundControl (l, id, dynamic_cast<juce::ChangeListener*> (listener))
{
    setClickingTogglesState (true);
    if (isBound())
    {
        // Built on for any positive value but refreshed at 0.5; the same for the 0/1 switches it serves.
        setToggleState (readParameter() > 0.0f, juce::dontSendNotification);
        setTooltip (parameterTooltip());
    }
}

void FXStateButton::update()
{
    setToggleState (readParameter() >= 0.5f, juce::dontSendNotification);
    repaint();
    sendChangeMessage();
}

void FXStateButton::mouseDown (const juce::MouseEvent& e)
{
    switch (resetFirstModifierFor (e.mods))
    {
        case Modifier::automationWindow: openAutomationWindow(); return;
        case Modifier::reset:
            // A reset at the default state notifies nobody; otherwise the listener hears of it
            // before setToggleState returns.
            if (getToggleState() != (defaultValue() > 0.0f))
                setToggleState (defaultValue() > 0.0f, juce::sendNotificationSync);
            return;
        case Modifier::none: juce::Button::mouseDown (e); return;
    }
}

void FXStateButton::mouseUp (const juce::MouseEvent& e)
{
    // The modifiers are read afresh at release.
    if (resetFirstModifierFor (e.mods) == Modifier::none)
        juce::Button::mouseUp (e);
}
