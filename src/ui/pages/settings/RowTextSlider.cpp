/*
 * Sets up a number slider tied to no parameter and gives it a wheel that moves by single steps.
 * Until setFine is called, the wheel behaves as in the base class.
 */
#include "ui/pages/settings/RowTextSlider.h"

#include "ui/foundation/KVLookAndFeelWhite.h"

// The null list and id -1 leave the slider unbound, so its changes reach the listener alone.
RowTextSlider::RowTextSlider (juce::Slider::Listener* listener, double step)
    : KVTextSlider (listener, juce::Image(), nullptr, -1, step), owner (listener)
{
    setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    entry.setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    alwaysShowValue = true;
    fontOverride = KVLookAndFeelWhite::textSliderFontInfo_.getFont();
    hasFontOverride = true;
}

RowTextSlider::~RowTextSlider()
{
    entry.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

// Converts steps to value units: 2 steps a pixel at an interval of 0.5 give 1.0 a pixel.
void RowTextSlider::setFine (double stepsPerPixel)
{
    fine = true;
    setFineSteps (stepsPerPixel * getInterval());
}

void RowTextSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! fine)
    {
        KVTextSlider::mouseWheelMove (e, wheel);
        return;
    }
    // A notch is a step whatever size the system gives it: the wheel nudges.
    const float delta = (wheel.deltaY != 0.0f ? wheel.deltaY : -wheel.deltaX) * (wheel.isReversed ? -1.0f : 1.0f);
    if (! applicable || entry.isBeingEdited() || delta == 0.0f)
        return;
    // Start and end calls bracket the nudge, so the listener sees one complete gesture per wheel
    // event.
    if (owner != nullptr) owner->sliderDragStarted (this);
    dragDelta = delta > 0.0f ? getInterval() : -getInterval();   // the other selected rows move by it too
    setFromUser (getValue() + dragDelta);
    if (owner != nullptr) owner->sliderDragEnded (this);
}
