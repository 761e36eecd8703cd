#pragma once

#include "amp/graph/AmpProcessor.h"

#include <stk/DelayL.h>
#include <stk/SineWave.h>

#include <atomic>

/** A two-voice chorus fed by one channel: each voice is a delay swept by
    its own sine (the second at 1.1111 times the speed). Left voice to the
    left output, right voice to the right, each added at half level.

    The sweep rates are computed from this node's own rate, never from the
    library's process-wide rate, so instances at different rates do not
    disturb each other. Speed and depth may be set from any thread. */
class KVChorus : public AmpProcessor
{
public:
    static constexpr float baseDelaySamples = 6000.0f;   // at 44100 Hz

    KVChorus();

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;
    /** fs <= 0 is ignored. */
    void setSampleRate (float fs) override;
    void reset() override;

    /** Hz, clamped to 0.001..0.3 by the head. */
    void setModFrequency (float hz);
    void setModDepth (float depth) { requestedDepth.store (depth); }
    float getModFrequency() const { return modFrequency.load(); }
    float getModDepth() const { return requestedDepth.load(); }
    /** Sine table steps per sample of voice 0 and 1 (audio thread values). */
    double getSweepRate (int voice) const { return sweepRate[voice]; }

private:
    void tick (float input, float& left, float& right);
    void takeOverSettings();

    stk::DelayL delays[2];
    stk::SineWave sweeps[2];
    double baseLength = baseDelaySamples;
    double sweepRate[2] {};
    double depth = 0.05;   // audio thread
    std::atomic<float> modFrequency { 0.1f };
    std::atomic<float> requestedDepth { 0.05f };
    std::atomic<unsigned> requestedVersion { 1 };
    unsigned appliedVersion = 0;   // audio thread
};
