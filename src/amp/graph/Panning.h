#pragma once

#include "amp/graph/SettlingRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** Linear stereo pan that attenuates one side only, gliding over 0.05 s.
    setPan may be called from any thread; the audio thread takes the pan over
    at frame start (takeOverPan). */
class Panning
{
public:
    Panning();

    /** Clamped to -100 (left) .. 100 (right). */
    void setPan (float p) { requestedPan.store (std::clamp (p, -100.0f, 100.0f)); }
    float getPan() const { return requestedPan.load(); }

    static float leftTargetFor (float pan) { return pan <= 0.0f ? 1.0f : std::abs (1.0f - pan / 100.0f); }
    static float rightTargetFor (float pan) { return pan <= 0.0f ? std::abs (1.0f + pan / 100.0f) : 1.0f; }

protected:
    void takeOverPan();
    void setPanRampRate (float fs);
    bool panRamping() const { return leftGain.isSmoothing() || rightGain.isSmoothing(); }

    SettlingRamp leftGain, rightGain;   // audio thread
    float rampSeconds = 0.05f;

private:
    std::atomic<float> requestedPan { 0.0f };
};
