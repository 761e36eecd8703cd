#pragma once

#include "amp/graph/KVFade.h"

#include <juce_dsp/juce_dsp.h>

/** A falling table; after the fade the signal is silent. */
class KVFadeOut : public KVFade
{
public:
    explicit KVFadeOut (FadeType type = FadeType::Decibel);

    /** Fades both channels of the block in place; the rest of the block after
        the fade is zeroed. Called only while the fade runs. */
    void processStereo (juce::dsp::AudioBlock<float>& block, int n);

    std::vector<float> falling;

protected:
    void refill() override;
};
