#pragma once

#include "amp/graph/SettlingRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** The ramped volume of an output channel and of the rack. The target may
    be set from any thread; the audio thread takes it over at frame start. */
class VolCtrl
{
public:
    VolCtrl();
    virtual ~VolCtrl() = default;

    /** Linear gain clamped to lowerLimit..upperLimit (any thread). */
    virtual void adjustVolume (float gain) = 0;
    /** Knob 0.1..10: -33 dB at 0.1, 0 dB at 5, +upperLimit dB at 10. */
    virtual void updateGain (float knob);

    static float knobToDb (float knob, float lowerLimit, float upperLimit);

    /** Audio thread: output = input x volume for both channels. */
    void applyGain (int n, const float* const* input, float* const* output);
    /** Owner's thread: ramp length floor(0.1 fs); jumps to the target. */
    void setVolumeRampRate (float fs);

    float getVolumeTarget() const { return requestedVolume.load(); }

    float lowerLimit = 0.0f;
    float upperLimit = 2.0f;
    float knobValue = 5.0f;
    float rampSeconds = 0.1f;

protected:
    void requestVolume (float gain) { requestedVolume.store (gain); }

    SettlingRamp volume;   // audio thread
    std::atomic<float> requestedVolume { 1.0f };
};

class MixableChannelGain : public VolCtrl
{
public:
    void adjustVolume (float gain) override;
};
