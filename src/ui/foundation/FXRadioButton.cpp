/*
 * Shows one of two strip frames by toggle state; clicks reach the listener but leave that state
 * alone, since the button's own toggling is switched off.
 */
#include "ui/foundation/FXRadioButton.h"

FXRadioButton::FXRadioButton (juce::Button::Listener* listener, const juce::Image& strip)
    : juce::ToggleButton (juce::String()), KVImageControl (strip)
{
    if (listener != nullptr)
        addListener (listener);
    setClickingTogglesState (false);
    setToggleState (false, juce::dontSendNotification);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void FXRadioButton::paint (juce::Graphics& g)
{
    drawFrame (g, getToggleState() ? 1 : 0, image.getHeight() / 2);
}
