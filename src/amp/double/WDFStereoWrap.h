#pragma once

#include "amp/graph/AmpProcessor.h"

/** Puts one instance of a per-channel tree into the processing graph for each
    of the two audio channels; a one-channel block runs the first. */
template <typename Inner>
class WDFStereoWrap : public AmpProcessor
{
public:
    explicit WDFStereoWrap (float rate) : first (rate), second (rate) { sampleRate = rate; }

    void process (int numSamples, float* samples) override { first.process (numSamples, samples); }

    void process (int numSamples, float* const* channels) override
    {
        first.process (numSamples, channels[0]);
        second.process (numSamples, channels[1]);
    }

    Inner first;
    Inner second;
};
