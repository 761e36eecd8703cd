/*
 * Adds a channel's buffers to the stereo mix with level, pan and polarity applied. Pending values
 * are taken over first, since a new target decides whether the block needs gains per sample or one
 * constant per side. The buffers are scaled in place, so a second call without a new preprocess
 * would scale them twice.
 */
#include "amp/graph/PannedOutputChannel.h"

void PannedOutputChannel::setSampleRate (float fs)
{
    MixableChannel::setSampleRate (fs);
    setPolarityRampRate (fs);
    setPanRampRate (fs);
}

void PannedOutputChannel::addSide (int n, std::vector<float>& buffer, float* mix, float panTarget, int meterSlot)
{
    if (panTarget == 0.0f)
        return;
    float g = levelTarget() * panTarget;
    // With level 0.8 and pan target 0.5, an inverted channel gets -0.4.
    if (inverted)
        g = -g;
    juce::FloatVectorOperations::multiply (buffer.data(), g, n);
    if (meteringOn.load (std::memory_order_relaxed))
        meter (meterSlot, buffer.data(), n);
    juce::FloatVectorOperations::add (mix, buffer.data(), n);
}

void PannedOutputChannel::process (int n, float* const* channels)
{
    if (! active)
        return;
    takeOverPan();
    takeOverPolarity();
    takeOverLevel();
    if (panRamping() || levelRamping() || polarity.isSmoothing())
    {
        for (int i = 0; i < n; ++i)
        {
            // Drawn once per sample and shared, so level and polarity advance one step for both
            // sides.
            const float common = nextLevel() * polarity.getNextValue();
            outLeft[(size_t) i] *= common * leftGain.getNextValue();
            outRight[(size_t) i] *= common * rightGain.getNextValue();
        }
        if (meteringOn.load (std::memory_order_relaxed))
        {
            meter (2, outLeft.data(), n);
            meter (3, outRight.data(), n);
        }
        juce::FloatVectorOperations::add (channels[0], outLeft.data(), n);
        juce::FloatVectorOperations::add (channels[1], outRight.data(), n);
        return;
    }
    addSide (n, outLeft, channels[0], leftGain.getTargetValue(), 2);
    addSide (n, outRight, channels[1], rightGain.getTargetValue(), 3);
}
