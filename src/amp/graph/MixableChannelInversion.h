#pragma once

#include "amp/graph/SettlingRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** Polarity that glides between +1 and -1 over 0.1 s. setInverted may be
    called from any thread; the audio thread takes it over at frame start. */
class MixableChannelInversion
{
public:
    MixableChannelInversion();

    void setInverted (bool on) { requestedInverted.store (on); }
    bool isInverted() const { return requestedInverted.load(); }

protected:
    void takeOverPolarity();
    void setPolarityRampRate (float fs);

    SettlingRamp polarity;   // audio thread
    bool inverted = false;                                                      // audio thread
    float rampSeconds = 0.1f;

private:
    std::atomic<bool> requestedInverted { false };
};
