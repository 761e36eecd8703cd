#pragma once

#include "ui/foundation/KVSliderAndKnob.h"

#include <vector>

/** A knob drawn as one frame of a film strip chosen by its value. Knobs in
    linkedKnobs follow its changes by the same amount; a move that would push
    one of them past its end is cut back so that it lands on that end. */
class KVKnob : public KVSliderAndKnob
{
public:
    KVKnob (juce::Slider::Listener* listener, const juce::Image& strip, KVParameterList* list, int id, double interval);

    /** The film-strip frame for the current value, or -1 when the value lies outside the strip. */
    int currentFrame() const;

    void paint (juce::Graphics&) override;
    void valueChanged() override;

    std::vector<KVKnob*> linkedKnobs;

private:
    double lastValue = 0.0;
    bool moving = false;   // a link that leads back here must not move us again
};
