/*
 * Switches a processing chain on and off with a crossfade. Each frame first takes over a pending
 * request, which starts the fade, and then either fades between dry and processed signal, runs the
 * chain in place, or leaves the input untouched. The first frame after a completed fade-out clears
 * the chain once. The mono and stereo paths follow the same steps.
 */
#include "amp/graph/SwitchableAmpProcessor.h"

#include <algorithm>

SwitchableAmpProcessor::SwitchableAmpProcessor()
    : frameLeft (maxFrame), frameRight (maxFrame), fade (0.1f, FadeType::Linear)
{
}

void SwitchableAmpProcessor::process (int numSamples, float* samples)
{
    // A block of 1200 samples runs as 512, 512 and 176; the scratch buffers hold no more than
    // maxFrame, and a request can take effect between frames.
    for (int at = 0; at < numSamples; at += maxFrame)
    {
        takeOverRequest();
        processFrame (std::min (maxFrame, numSamples - at), samples + at);
    }
}

void SwitchableAmpProcessor::process (int numSamples, float* const* channels)
{
    for (int at = 0; at < numSamples; at += maxFrame)
    {
        takeOverRequest();
        float* const frame[2] = { channels[0] + at, channels[1] + at };
        processFrame (std::min (maxFrame, numSamples - at), frame);
    }
}

void SwitchableAmpProcessor::takeOverRequest()
{
    const bool on = requestedEnabled.load (std::memory_order_acquire);
    if (on == enabled)
        return;
    enabled = on;
    fade.position = 0;
    // The chain still sounds during the fade-out, so clearing it is only noted here and done once
    // the fade has ended.
    if (! on)
        resetDone = false;
}

void SwitchableAmpProcessor::setSampleRate (float fs)
{
    fade.setSampleRate (fs);
    AmpProcessor::setSampleRate (fs);
}

void SwitchableAmpProcessor::reset()
{
    clearContent();
    // No audio runs through a reset by the owner: a switch asked for before
    // it has nothing to fade from and holds from the first sample on.
    enabled = requestedEnabled.load (std::memory_order_acquire);
    resetDone = true;
}

void SwitchableAmpProcessor::takeOverAtOnce()
{
    enabled = requestedEnabled.load (std::memory_order_acquire);
    fade.position = -1;
}

void SwitchableAmpProcessor::clearContent()
{
    AmpProcessor::reset();
    fade.position = -1;
}

void SwitchableAmpProcessor::processFrame (int n, float* samples)
{
    if (! fade.isRunning())
    {
        if (enabled)
            AmpProcessor::process (n, samples);
        else if (! resetDone)
        {
            resetDone = true;
            // Calling reset() here instead would also adopt a request that arrived during this
            // frame, and that switch would then skip its fade.
            clearContent();
        }
        return;
    }

    // The copy always holds the incoming signal and samples the outgoing one. Switching on
    // processes the copy and fades from dry; switching off processes samples and fades towards the
    // dry copy.
    std::copy (samples, samples + n, frameLeft.data());
    if (enabled)
        AmpProcessor::process (n, frameLeft.data());
    else
        AmpProcessor::process (n, samples);
    float* const in[1] = { frameLeft.data() };
    juce::dsp::AudioBlock<float> incoming (in, 1, (size_t) n);
    float* const out[1] = { samples };
    juce::dsp::AudioBlock<float> outgoing (out, 1, (size_t) n);
    fade.processMono (incoming, outgoing, n);
}

void SwitchableAmpProcessor::processFrame (int n, float* const* channels)
{
    if (! fade.isRunning())
    {
        if (enabled)
            AmpProcessor::process (n, channels);
        else if (! resetDone)
        {
            resetDone = true;
            clearContent();
        }
        return;
    }

    std::copy (channels[0], channels[0] + n, frameLeft.data());
    std::copy (channels[1], channels[1] + n, frameRight.data());
    float* const copy[2] = { frameLeft.data(), frameRight.data() };
    if (enabled)
        AmpProcessor::process (n, copy);
    else
        AmpProcessor::process (n, channels);
    // Same roles as in the mono version: the copy comes in, the caller's channels go out.
    fade.process (n, copy, channels);
}
