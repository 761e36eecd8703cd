#pragma once

#include "engine/KVVoice.h"

/** A voice that reads its take's frames from memory (the take's headBuffer). */
class KVMemoryVoice final : public KVVoice
{
public:
    using KVVoice::KVVoice;

    void processFrameHelper (double position, float* left, float* right) override;
    int renderRun (float* left, float* right, int frames) override;
    void getAudioSamples (unsigned long long frame, float* left, float* right) override;
    void resample (unsigned long long frame, float fraction, float* left, float* right) override;

private:
    /** Frames of the take held in memory. */
    unsigned long long heldFrames() const;
    /** Interpolates frame i + t away from the take's ends; false elsewhere. */
    bool resampleInside (unsigned long long i, float t, float* left, float* right);
};
