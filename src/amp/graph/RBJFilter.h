#pragma once

#include "amp/graph/SwitchableFilter.h"

#include <vector>

/** A cookbook filter with a response curve for displays. Frequencies are
    normalised angular frequencies (2 pi f / fs). */
class RBJFilter : public SwitchableFilter
{
public:
    using SwitchableFilter::process;

    virtual void process (int channel, const float* input, float* output, int numSamples) = 0;
    virtual void calculateMagnitudeResponse (const std::vector<float>& frequencies,
                                             std::vector<float>& magnitudesDb) const = 0;
    virtual float magnitudeResponse (float frequency) const = 0;
    virtual void reset() = 0;
    virtual float convertQ (float q) const { return q; }
};
