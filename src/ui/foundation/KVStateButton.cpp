/*
 * Keeps a toggle, its bound parameter and an optional lamp in step. update() brings the
 * parameter's value into the toggle without notifying button listeners, while a click or a reset
 * changes the toggle and does notify them. The number of frames in the strip decides how hovering
 * is shown.
 */
#include "ui/foundation/KVStateButton.h"

KVStateButton::KVStateButton (juce::Button::Listener* listener, const juce::Image& strip, KVParameterList* l, int id)
    : juce::Button (juce::String()), KVImageControl (strip),
      KVBoundControl (l, id, dynamic_cast<juce::ChangeListener*> (listener))
{
    setClickingTogglesState (true);
    if (listener != nullptr)
        addListener (listener);
    if (isBound())
    {
        setToggleState (readParameter() >= 0.5f, juce::dontSendNotification);
        setTooltip (parameterTooltip());
    }
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void KVStateButton::update()
{
    setToggleState (readParameter() >= 0.5f, juce::dontSendNotification);
    buttonStateChanged();   // the lamp follows a refresh too
    repaint();
    sendChangeMessage();
}

int KVStateButton::currentFrame() const
{
    const int frames = numFrames (getHeight());
    // A button that is on stays on frame 2 while hovered, because the toggle is tested before the
    // mouse.
    if (frames >= 3)
        return getToggleState() ? 2 : (isOver() ? 1 : 0);
    return getToggleState() ? 1 : 0;
}

void KVStateButton::paintButton (juce::Graphics& g, bool isMouseOver, bool)
{
    if (numFrames (getHeight()) < 3 && isMouseOver)
        g.setOpacity (0.75f);
    drawFrame (g, currentFrame(), getHeight());
    drawText (g, getButtonText(), getWidth(), getHeight());
}

void KVStateButton::resetToDefault()
{
    const bool onByDefault = defaultValue() >= 0.5f;
    if (getToggleState() != onByDefault)
        setToggleState (onByDefault, juce::sendNotificationSync);
}

void KVStateButton::mouseDown (const juce::MouseEvent& e)
{
    // The first two cases keep the press from juce::Button, so no click follows to toggle the
    // state again after a reset.
    switch (modifierFor (e.mods))
    {
        case Modifier::automationWindow: openAutomationWindow(); return;
        case Modifier::reset: resetToDefault(); return;
        case Modifier::none: juce::Button::mouseDown (e); return;
    }
}

void KVStateButton::mouseUp (const juce::MouseEvent& e)
{
    // A release is withheld under the same modifiers as a press in mouseDown().
    if (modifierFor (e.mods) == Modifier::none)
        juce::Button::mouseUp (e);
}

void KVStateButton::buttonStateChanged()
{
    if (lamp != nullptr)
        lamp->setOn (getToggleState());
}
