#pragma once

#include "amp/graph/KVFade.h"

#include <juce_dsp/juce_dsp.h>

/** A crossfade from an outgoing to an incoming signal; after the fade the
    incoming signal is heard unchanged. */
class KVCrossFade : public KVFade
{
public:
    /** The time is fixed at 0.1 s here; owners change `seconds` and call
        setSampleRate for another. */
    KVCrossFade (float seconds, FadeType type);

    /** Stereo: incoming is scaled in place (pass a copy if it is still
        needed); the result is left in outgoing. */
    void process (int n, float* const* incoming, float* const* outgoing);

    /** Channel 0 only; incoming is left untouched. */
    void processMono (const juce::dsp::AudioBlock<float>& incoming, juce::dsp::AudioBlock<float>& outgoing, int n);

    std::vector<float> rising;
    std::vector<float> falling;

protected:
    void refill() override;
};
