/*
 * Multiplies one or two channels by a gain that glides to its target. Each process call first
 * hands the requested target to the ramp, then applies either one constant factor or a new ramp
 * value per sample.
 */
#include "amp/graph/KVAmpGain.h"

#include <cmath>

KVAmpGain::KVAmpGain()
{
    ramp.reset (rampLength);
}

void KVAmpGain::setSampleRate (float fs)
{
    // As a double, 0.1f lies slightly above 0.1, so the product at 44100 is just over 4410 and the
    // floor keeps 4410.
    rampLength = (int) std::floor ((double) fs * (double) 0.1f);
    ramp.reset (rampLength);
    ramp.setCurrentAndTargetValue (requestedTarget.load());
}

void KVAmpGain::reset()
{
    ramp.reset();
    AmpProcessor::reset();
}

void KVAmpGain::takeOverTarget()
{
    ramp.setTargetValue (requestedTarget.load (std::memory_order_relaxed));
}

void KVAmpGain::process (int numSamples, float* samples)
{
    takeOverTarget();
    if (! ramp.isSmoothing())
    {
        const float g = ramp.getTargetValue();
        if (g != 1.0f)
            juce::FloatVectorOperations::multiply (samples, g, numSamples);
        return;
    }
    for (int i = 0; i < numSamples; ++i)
        samples[i] *= ramp.getNextValue();
}

void KVAmpGain::process (int numSamples, float* const* channels)
{
    takeOverTarget();
    if (! ramp.isSmoothing())
    {
        const float g = ramp.getTargetValue();
        if (g != 1.0f)
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::multiply (channels[c], g, numSamples);
        return;
    }
    for (int i = 0; i < numSamples; ++i)
    {
        // Both channels share one ramp value; drawing it twice would run the ramp at double speed.
        const float g = ramp.getNextValue();
        channels[0][i] *= g;
        channels[1][i] *= g;
    }
}
