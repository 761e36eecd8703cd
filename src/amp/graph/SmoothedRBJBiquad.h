#pragma once

#include "amp/graph/RBJBiquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** A biquad whose five coefficients and dry/filtered mix glide linearly to
    new targets over smoothingSeconds (4410 steps at 44.1 kHz). It starts with
    zero coefficients and zero mix, so it passes its input unchanged. */
class SmoothedRBJBiquad : public RBJBiquad
{
public:
    SmoothedRBJBiquad();

    double filter (double x) override;

    /** New coefficient targets (normalised, a0 divided out). */
    void setTargetCoefficients (double b0, double b1, double b2, double a1, double a2);
    void setTargetMix (float wet) { mix.setTargetValue (wet); }
    void setRampLength (int steps);

    float smoothingSeconds = 0.1f;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mix;
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> b0Ramp, b1Ramp, b2Ramp, a1Ramp, a2Ramp;

protected:
    struct Ramped { double b0, b1, b2, a1, a2; };
    Ramped nextCoefficients();
};
