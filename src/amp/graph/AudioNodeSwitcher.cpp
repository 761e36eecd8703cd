/*
 * Runs two nodes on the same input and moves the sound from the outgoing one to the incoming one.
 * start arms a counter; process then feeds the incoming node a copy, lets the outgoing one work in
 * place, and mixes just the samples at the block's end that advancePreRoll grants to the fade.
 * Both process calls need two nodes from start and a switch still under way.
 */
#include "amp/graph/AudioNodeSwitcher.h"

#include <algorithm>

AudioNodeSwitcher::AudioNodeSwitcher (float preRoll)
    : preRollSeconds (preRoll), preRollLength ((int) (preRoll * 44100.0f)), fade (0.1f, FadeType::Linear), bufferLeft (512), bufferRight (512)
{
}

void AudioNodeSwitcher::setSampleRate (float fs)
{
    preRollLength = (int) ((double) preRollSeconds * fs);
    fade.setSampleRate (fs);
}

void AudioNodeSwitcher::start (AmpProcessor* in, AmpProcessor* out)
{
    incoming = in;
    outgoing = out;
    preRollCounter = 0;
    fade.position = 0;
}

void AudioNodeSwitcher::stop()
{
    preRollCounter = -1;
    fade.position = -1;
}

int AudioNodeSwitcher::advancePreRoll (int n)
{
    // At 4410 samples and blocks of 512, eight blocks bring the counter to 4096; in the ninth r is
    // 314, so the last 198 samples open the fade.
    if (preRollCounter < 0)
        return n;
    const int r = preRollLength - preRollCounter;
    if (r > n)
    {
        preRollCounter += n;
        return 0;
    }
    preRollCounter = -1;
    return n - r;
}

void AudioNodeSwitcher::process (int n, float* samples)
{
    // The copy comes first because the outgoing node overwrites the input. The buffers hold 512
    // samples, the limit for n.
    std::copy (samples, samples + n, bufferLeft.data());
    incoming->process (n, bufferLeft.data());
    outgoing->process (n, samples);
    const int m = advancePreRoll (n);
    if (m <= 0)
        return;
    float* const in[1] = { bufferLeft.data() + (n - m) };
    float* const out[1] = { samples + (n - m) };
    juce::dsp::AudioBlock<float> incomingBlock (in, 1, (size_t) m), outgoingBlock (out, 1, (size_t) m);
    fade.processMono (incomingBlock, outgoingBlock, m);
}

void AudioNodeSwitcher::process (int n, float* const* channels)
{
    std::copy (channels[0], channels[0] + n, bufferLeft.data());
    std::copy (channels[1], channels[1] + n, bufferRight.data());
    float* const copy[2] = { bufferLeft.data(), bufferRight.data() };
    incoming->process (n, copy);
    outgoing->process (n, channels);
    const int m = advancePreRoll (n);
    if (m <= 0)
        return;
    const int start = n - m;
    const int p = fade.position;
    // With 110 fade steps left and m at 512, 110 samples are mixed and the other 402 are the
    // incoming node's alone.
    const int d = std::max (0, std::min (m, fade.length - p));
    for (int c = 0; c < 2; ++c)
    {
        float* out = channels[c] + start;
        const float* in = copy[c] + start;
        for (int i = 0; i < d; ++i)
            out[i] = out[i] * fade.falling[(size_t) (p + i)] + in[i] * fade.rising[(size_t) (p + i)];
        std::copy (in + d, in + m, out + d);
    }
    fade.position = p + d < fade.length ? p + d : -1;
}
