/*
 * Scales the dry input and passes it through a delay line in doProcess, while process adds the
 * channel's outLeft and outRight onto the mix with the polarity applied.
 */
#include "amp/graph/KVDI.h"

#include <cmath>

KVDI::KVDI (float maxDelay) : maxDelaySeconds (maxDelay)
{
    // One sample more than the longest delay: 0.1 s at 44100 Hz reserves 4411.
    delayLine.reserve ((int) std::ceil (44100.0f * maxDelaySeconds) + 1);
}

void KVDI::doProcess (int n, float* const* buffers)
{
    if (inputLevel != 1.0f)
    {
        juce::FloatVectorOperations::multiply (buffers[0], inputLevel, n);
        juce::FloatVectorOperations::multiply (buffers[1], inputLevel, n);
    }
    delayLine.beginBlock();
    delayLine.process (buffers[0], buffers[1], n);
}

void KVDI::process (int n, float* const* channels)
{
    if (! active)
        return;
    // Taken over before the smoothing test, so that a polarity change is picked up in this block.
    takeOverPolarity();
    if (polarity.isSmoothing())
    {
        for (int i = 0; i < n; ++i)
        {
            // Drawn once per sample pair, which keeps left and right at the same gain.
            const float g = polarity.getNextValue();
            channels[0][i] += outLeft[(size_t) i] * g;
            channels[1][i] += outRight[(size_t) i] * g;
        }
    }
    else if (inverted)
    {
        juce::FloatVectorOperations::subtract (channels[0], outLeft.data(), n);
        juce::FloatVectorOperations::subtract (channels[1], outRight.data(), n);
    }
    else
    {
        juce::FloatVectorOperations::add (channels[0], outLeft.data(), n);
        juce::FloatVectorOperations::add (channels[1], outRight.data(), n);
    }
    if (meteringOn.load (std::memory_order_relaxed) && n > 0)
    {
        // The meters read the channel's own signal, not the mix it was added to.
        meter (2, outLeft.data(), n);
        meter (3, outRight.data(), n);
    }
}

void KVDI::setSampleRate (float fs)
{
    MixableChannel::setSampleRate (fs);
    setPolarityRampRate (fs);
    // Room for the new rate comes before the switch to it and the resize.
    delayLine.reserve ((int) std::ceil (fs * maxDelaySeconds) + 1);
    delayLine.changeSampleRate (fs);
    delayLine.resize();
}

void KVDI::reset()
{
    MixableChannel::reset();
    delayLine.reset();
}
