#pragma once

#include "amp/graph/AmpProcessor.h"

/** Puts one instance of a per-channel tree into the processing graph for each
    of the two audio channels; a one-channel block runs the first. A
    two-channel block runs the instances sample by sample in turn (`step`),
    so that the two channels' recursions overlap in the processor. */
template <typename Inner>
class WDFStereoWrap : public AmpProcessor
{
public:
    explicit WDFStereoWrap (float rate) : first (rate), second (rate) { sampleRate = rate; }

    void process (int numSamples, float* samples) override { first.process (numSamples, samples); }

    void process (int numSamples, float* const* channels) override
    {
        float* const left = channels[0];
        float* const right = channels[1];
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = first.step (left[i]);
            right[i] = second.step (right[i]);
        }
    }

    Inner first;
    Inner second;
};
