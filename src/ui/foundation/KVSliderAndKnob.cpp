/*
 * Ties a slider to a bound parameter. The constructor takes range, value and tooltip from the
 * parameter, update() reads the value again without notifying slider listeners, and mouse presses
 * are sorted by modifier before the base slider sees them. Value changes also reach the read-out
 * label while one is attached.
 */
#include "ui/foundation/KVSliderAndKnob.h"

#include "ui/foundation/KVSliderAndKnobLabel.h"

KVSliderAndKnob::KVSliderAndKnob (juce::Slider::Listener* listener, const juce::Image& picture, KVParameterList* l,
                                  int id, double interval)
    : juce::Slider (juce::String()), KVImageControl (picture),
      KVBoundControl (l, id, dynamic_cast<juce::ChangeListener*> (listener))
{
    if (listener != nullptr)
        addListener (listener);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setMouseDragSensitivity (100);
    if (isBound())
    {
        if (maximum() > minimum())
            setRange (minimum(), maximum(), interval);
        // The range is set first, because setValue() limits the value to the range in force.
        setValue (readParameter(), juce::dontSendNotification);
        setTooltip (parameterTooltip());
    }
}

KVSliderAndKnob::~KVSliderAndKnob()
{
    // The label keeps a raw pointer to its owner, so it must drop it before this object goes.
    if (readoutLabel != nullptr)
        readoutLabel->ownerDestroyed (this);
}

juce::String KVSliderAndKnob::readoutText (double interval, double value)
{
    const int decimals = interval < 0.01 ? 3 : (interval < 0.1 ? 2 : (interval < 1.0 ? 1 : 0));
    return juce::String (value, decimals);
}

void KVSliderAndKnob::update()
{
    setValue (readParameter(), juce::dontSendNotification);
    // A setValue() without notification does not call valueChanged(), so the label is refreshed by
    // hand.
    valueChanged();
    repaint();
    sendChangeMessage();
}

void KVSliderAndKnob::valueChanged()
{
    if (readoutLabel != nullptr)
        readoutLabel->showValue (readoutText());
}

void KVSliderAndKnob::mouseDown (const juce::MouseEvent& e)
{
    switch (modifierFor (e.mods))
    {
        case Modifier::automationWindow: openAutomationWindow(); return;
        case Modifier::reset:
            setValue (defaultValue(), juce::sendNotificationSync);
            juce::Slider::mouseDown (e.withNewPosition (e.position));   // the drag that follows starts from the default
            return;
        case Modifier::none: juce::Slider::mouseDown (e); return;
    }
}
