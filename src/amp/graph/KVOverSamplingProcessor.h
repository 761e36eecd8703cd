#pragma once

#include "amp/graph/AmpProcessor.h"
#include "amp/graph/KVHalfBandStage.h"

/** Runs an inner node (not owned) at four times the rate: two half-band
    polyphase IIR stages at maximum quality (the first with half the
    transition width and 10 dB more stop-band attenuation), prepared for 512
    host samples. The latency is neither reported nor compensated. */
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

private:
    void runInner (float* const* channels, int numSamples, bool mono);

    AmpProcessor* inner;
    KVHalfBandStage first { 0.10f * 0.5f, -90.0f, 0.12f * 0.5f, -75.0f };
    KVHalfBandStage second { 0.10f, -80.0f, 0.12f, -65.0f };
};
