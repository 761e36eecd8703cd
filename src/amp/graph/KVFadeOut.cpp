/*
 * Multiplies a block by a falling gain table and silences whatever follows the fade's end.
 */
#include "amp/graph/KVFadeOut.h"

KVFadeOut::KVFadeOut (FadeType t) : KVFade (t) { refill(); }

void KVFadeOut::refill() { fillFalling (falling, length, type); }

void KVFadeOut::processStereo (juce::dsp::AudioBlock<float>& block, int n)
{
    const int start = position;
    const int d = advance (n);
    for (size_t c = 0; c < 2 && c < block.getNumChannels(); ++c)
    {
        float* x = block.getChannelPointer (c);
        if (d > 0)
            juce::FloatVectorOperations::multiply (x, falling.data() + start, d);
        // The Decibel table ends at -180 dB rather than zero, so the remainder is cleared
        // outright.
        if (n > d)
            juce::FloatVectorOperations::clear (x + d, n - d);
    }
}
