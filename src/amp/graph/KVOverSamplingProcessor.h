#pragma once

#include "amp/graph/AmpProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>

/** Runs an inner node (not owned) at four times the rate: half-band
    polyphase IIR filters at maximum quality, prepared for 512 host samples.
    The latency is neither reported nor compensated. */
class KVOverSamplingProcessor : public AmpProcessor
{
public:
    explicit KVOverSamplingProcessor (AmpProcessor* inner);

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;
    /** Beyond single-precision epsilon: stores fs and gives the inner node
        4 fs. Always resets. */
    void setSampleRate (float fs) override;
    void reset() override;

    float getLatencyInSamples() const { return oversampling.getLatencyInSamples(); }

private:
    void runInner (juce::dsp::AudioBlock<float>& block, bool mono);

    AmpProcessor* inner;
    juce::dsp::Oversampling<float> oversampling;
};
