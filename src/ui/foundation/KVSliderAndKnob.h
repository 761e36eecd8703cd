#pragma once

#include "ui/foundation/KVBoundControl.h"
#include "ui/foundation/KVImageControl.h"

class KVSliderAndKnobLabel;

/** A slider bound to a parameter and drawn from a picture: vertical drag, no
    text box, 100 pixels for the whole range, values snapped to the interval.
    While it owns the shared read-out label, every value change shows there. */
class KVSliderAndKnob : public juce::Slider, public KVImageControl, public KVBoundControl
{
public:
    KVSliderAndKnob (juce::Slider::Listener* listener, const juce::Image& picture, KVParameterList* list, int id,
                     double interval);
    ~KVSliderAndKnob() override;

    void update() override;
    float getBoundValue() const override { return (float) getValue(); }

    /** The value as the read-out shows it: 3, 2, 1 or 0 decimals for an
        interval below 0.01, 0.1, 1 or otherwise (0: the shortest form). */
    static juce::String readoutText (double interval, double value);
    juce::String readoutText() const { return readoutText (getInterval(), getValue()); }

    void valueChanged() override;
    void mouseDown (const juce::MouseEvent&) override;

    KVSliderAndKnobLabel* readoutLabel = nullptr;   // set and cleared by the label
};
