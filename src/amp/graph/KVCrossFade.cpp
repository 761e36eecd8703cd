/*
 * Blends two signals with gain tables walked from the shared fade position, in stereo or on one
 * channel. Both paths need a running fade: at position -1 they would index before the tables'
 * start.
 */
#include "amp/graph/KVCrossFade.h"

KVCrossFade::KVCrossFade (float, FadeType t) : KVFade (t) { refill(); }

void KVCrossFade::refill()
{
    fillRising (rising, length, type);
    fillFalling (falling, length, type);
}

void KVCrossFade::process (int n, float* const* incoming, float* const* outgoing)
{
    // Read before advance, which moves the position on and sets it to -1 when the fade ends.
    const int start = position;
    const int d = advance (n);
    for (int c = 0; c < 2; ++c)
    {
        if (d > 0)
        {
            juce::FloatVectorOperations::multiply (incoming[c], rising.data() + start, d);
            juce::FloatVectorOperations::multiply (outgoing[c], falling.data() + start, d);
            juce::FloatVectorOperations::add (outgoing[c], incoming[c], d);
        }
        // With 100 fade samples left and a block of 256, d is 100 and samples 100 to 255 are plain
        // incoming signal.
        if (n > d)
            juce::FloatVectorOperations::copy (outgoing[c] + d, incoming[c] + d, n - d);
    }
}

void KVCrossFade::processMono (const juce::dsp::AudioBlock<float>& incoming, juce::dsp::AudioBlock<float>& outgoing, int n)
{
    const int start = position;
    const int d = advance (n);
    const float* in = incoming.getChannelPointer (0);
    float* out = outgoing.getChannelPointer (0);
    for (int i = 0; i < d; ++i)
        out[i] = out[i] * falling[(size_t) (start + i)] + in[i] * rising[(size_t) (start + i)];
    if (n > d)
        juce::FloatVectorOperations::copy (out + d, in + d, n - d);
}
