#pragma once

#include "ui/foundation/KVSliderAndKnob.h"

/** A fader: the picture is the thumb (one frame, or with pressedFrame a second
    frame shown while dragged), moving along the slider's length. */
class KVSlider : public KVSliderAndKnob
{
public:
    KVSlider (juce::Slider::Listener* listener, const juce::Image& thumb, KVParameterList* list, int id, double interval);

    /** Top (vertical) or left edge of the thumb for the current value. */
    int thumbPosition() const;
    void paint (juce::Graphics&) override;

    bool vertical = true;
    bool pressedFrame = false;
};
