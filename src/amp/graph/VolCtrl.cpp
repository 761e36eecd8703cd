/*
 * Turns a knob position or a linear gain into a requested volume, which applyGain() takes over at
 * the start of a block and ramps towards. The request is atomic but the ramp is not, so
 * setVolumeRampRate() must not run alongside applyGain().
 */
#include "amp/graph/VolCtrl.h"
#include "amp/graph/GainHelperV2.h"

#include <algorithm>
#include <cmath>

VolCtrl::VolCtrl()
{
    volume.reset (4410);
    volume.setCurrentAndTargetValue (1.0f);
    updateGain (knobValue);
}

float VolCtrl::knobToDb (float knob, float lower, float upper)
{
    // With upper = 2, knob 7.5 gives 1 dB; knob 0 gives -33 - 67 = -100 dB. The branches meet at 5
    // (0 dB) and at 0.1 (-33 dB).
    if (knob > 5.0f)
        return (knob - 5.0f) / 5.0f * upper;
    if (knob >= 0.1f)
        return (float) (((double) knob - 0.1) / (double) 4.9000001f - 1.0) * 33.0f;
    // Below 0.1 the curve runs down towards silence rather than back up to
    // the lower limit read as dB (which would give 0 dB at knob 0).
    return -33.0f + (-100.0f + 33.0f) * (0.1f - knob) * 10.0f;
}

void VolCtrl::updateGain (float knob)
{
    requestVolume (dbToGain (knobToDb (knob, lowerLimit, upperLimit)));
}

void VolCtrl::applyGain (int n, const float* const* input, float* const* output)
{
    volume.setTargetValue (requestedVolume.load (std::memory_order_relaxed));
    if (! volume.isSmoothing())
    {
        const float g = volume.getTargetValue();
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::multiply (output[c], input[c], g, n);
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        const float g = volume.getNextValue();
        output[0][i] = input[0][i] * g;
        output[1][i] = input[1][i] * g;
    }
}

void VolCtrl::setVolumeRampRate (float fs)
{
    // At 44100 Hz this is 4410 steps, the constructor's value.
    volume.reset ((int) std::floor (0.1 * fs));
    volume.setCurrentAndTargetValue (requestedVolume.load());
}

void MixableChannelGain::adjustVolume (float gain)
{
    requestVolume (std::clamp (gain, lowerLimit, upperLimit));
}
