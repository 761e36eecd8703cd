/*
 * Renders a channel in two steps. preprocess takes over the on/off request, fills the channel's
 * own buffers and sets active; process then adds those buffers to the mix, or nothing while active
 * is false. preprocess therefore has to come first in each frame.
 */
#include "amp/graph/MixableChannel.h"

#include <algorithm>

MixableChannel::MixableChannel() : outLeft (512), outRight (512) {}

void MixableChannel::takeOverOn()
{
    const bool wanted = requestedOn.load (std::memory_order_acquire);
    if (wanted == on)
        return;
    on = wanted;
    if (on)
    {
        // Position -1 means idle and 0 starts a fade, so a switch in mid-fade drops the running
        // one.
        fadeOut.position = -1;
        fadeIn.position = 0;
    }
    else
    {
        fadeOut.position = 0;
        fadeIn.position = -1;
    }
}

void MixableChannel::preprocess (int n, const float* const* input)
{
    takeOverOn();
    active = true;
    float* const out[2] = { outLeft.data(), outRight.data() };
    if (on)
    {
        applyGain (n, input, out);
        doProcess (n, out);
        if (fadeIn.isRunning())
        {
            // The fade may span blocks: with a length of 1000 and blocks of 512, the first scales
            // 512 samples, the second 488 and then goes idle.
            const int p = fadeIn.position;
            const int m = std::max (0, std::min (n, fadeIn.length - p));
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::multiply (out[c], fadeIn.rising.data() + p, m);
            fadeIn.position = p + m < fadeIn.length ? p + m : -1;
        }
        return;
    }
    if (! fadeOut.isRunning())
    {
        // Clearing active keeps process from adding the last block's stale buffers again.
        active = false;
        return;
    }
    applyGain (n, input, out);
    doProcess (n, out);
    juce::dsp::AudioBlock<float> block (out, 2, (size_t) n);
    fadeOut.processStereo (block, n);
}

void MixableChannel::process (int n, float* samples)
{
    if (active)
        juce::FloatVectorOperations::add (samples, outLeft.data(), n);
}

void MixableChannel::process (int n, float* const* channels)
{
    if (! active)
        return;
    juce::FloatVectorOperations::add (channels[0], outLeft.data(), n);
    juce::FloatVectorOperations::add (channels[1], outRight.data(), n);
}

void MixableChannel::setSampleRate (float fs)
{
    fadeOut.setSampleRate (fs);
    fadeIn.setSampleRate (fs);
    setVolumeRampRate (fs);
}

void MixableChannel::reset()
{
    // No audio runs through a reset by the owner: a channel switched on
    // before it sounds from the first sample, without a fade-in.
    on = requestedOn.load (std::memory_order_acquire);
    fadeOut.position = -1;
    fadeIn.position = -1;
}
