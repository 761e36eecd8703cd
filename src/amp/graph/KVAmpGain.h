#pragma once

#include "amp/graph/AmpProcessor.h"
#include "amp/graph/SettlingRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** A gain that ramps linearly to each new target (0.1 s) while it sounds;
    the first target after construction, a new rate or reset() holds from
    the first sample (SettlingRamp). The target may be set from any thread;
    the audio thread takes it over at block start. */
class KVAmpGain : public AmpProcessor
{
public:
    KVAmpGain();

    /** Any thread. A target equal to the current one starts no ramp. */
    void setTargetValue (float target) { requestedTarget.store (target); }
    float getRequestedTarget() const { return requestedTarget.load(); }

    /** Ramp length floor(fs * 0.1f); jumps to the target. The node's own rate is kept. */
    void setSampleRate (float fs) override;
    /** Ends a ramp at its target; the next target holds at once. */
    void reset() override;

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;

    int getRampLength() const { return rampLength; }
    float getCurrentValue() const { return ramp.getCurrentValue(); }
    float getTargetValue() const { return ramp.getTargetValue(); }
    bool isRamping() const { return ramp.isSmoothing(); }

    float levelDb = 0.0f;   // a level the owner may keep with the node

private:
    void takeOverTarget();

    SettlingRamp ramp;   // audio thread
    std::atomic<float> requestedTarget { 1.0f };
    int rampLength = 4410;
};
