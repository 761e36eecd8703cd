/*
 * Runs a vertical fader's press and drag itself and leaves range, value and wheel step to
 * juce::Slider. The constructor and update() bring the parameter's value in without notification.
 * Presses and drags also set the value silently, then call the stored listener by hand. mouseDown
 * leaves grabbed and grabValue behind for mouseDrag to work from.
 */
#include "ui/foundation/FXSlider.h"

FXSlider::FXSlider (juce::Slider::Listener* l, const juce::Image& thumb, KVParameterList* list, int id, double interval)
    : juce::Slider (juce::String()), KVImageControl (thumb), KVBoundControl (list, id, dynamic_cast<juce::ChangeListener*> (l)),
      listener (l)
{
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    if (isBound())
    {
        // The range has to be set before the value, because setValue clamps to it.
        if (maximum() > minimum())
            setRange (minimum(), maximum(), interval);
        setValue (readParameter(), juce::dontSendNotification);
        setTooltip (parameterTooltip());
    }
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void FXSlider::update()
{
    setValue (readParameter(), juce::dontSendNotification);
    repaint();
    sendChangeMessage();
}

int FXSlider::thumbTop() const
{
    const double range = getMaximum() - getMinimum();
    const double p = range > 0.0 ? (getValue() - getMinimum()) / range : 0.0;
    // The maximum sits at the top: with 100 pixels of travel, a value a quarter up the range gives
    // 75. A thumb taller than the slider stays at 0.
    return (int) juce::jmax (0.0, travel() - p * travel());
}

void FXSlider::paint (juce::Graphics& g)
{
    if (isMouseOverOrDragging())
        g.setOpacity (0.75f);
    if (image.isValid())
        g.drawImageAt (image, (getWidth() - image.getWidth()) / 2, thumbTop());
}

void FXSlider::mouseDown (const juce::MouseEvent& e)
{
    // Cleared first, so a reset click or a press beside the thumb cannot start a drag.
    grabbed = false;
    switch (resetFirstModifierFor (e.mods))
    {
        case Modifier::reset:
            if (listener != nullptr) listener->sliderDragStarted (this);
            setValue (defaultValue(), juce::dontSendNotification);
            if (listener != nullptr) listener->sliderValueChanged (this);
            repaint();
            return;
        case Modifier::automationWindow: openAutomationWindow(); return;
        case Modifier::none: break;
    }
    const int top = thumbTop();
    if (e.y < top || e.y >= top + image.getHeight())
        return;   // only the thumb can be grabbed
    grabbed = true;
    grabValue = getValue();
    if (listener != nullptr)
        listener->sliderDragStarted (this);
}

void FXSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! grabbed || travel() <= 0)
        return;
    const double range = getMaximum() - getMinimum();
    // Measured from the press, so rounding does not build up. With range 0..100, travel 200 and a
    // grab at 50, moving up 40 pixels gives 50 + 20 = 70.
    const double value = grabValue - e.getDistanceFromDragStartY() * range / travel();
    const double before = getValue();
    setValue (juce::jlimit (getMinimum(), getMaximum(), value), juce::dontSendNotification);
    // Compared after setValue has snapped and clamped, so a move that changes nothing stays
    // unreported.
    if (getValue() != before && listener != nullptr)
        listener->sliderValueChanged (this);
    repaint();
}

void FXSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const double before = getValue();
    if (listener != nullptr) listener->sliderDragStarted (this);
    juce::Slider::mouseWheelMove (e, wheel);
    if (getValue() != before)
    {
        if (listener != nullptr) listener->sliderValueChanged (this);
        repaint();
    }
    if (listener != nullptr) listener->sliderDragEnded (this);
}

void FXSlider::mouseUp (const juce::MouseEvent&)
{
    grabbed = false;
    if (listener != nullptr)
        listener->sliderDragEnded (this);
}
