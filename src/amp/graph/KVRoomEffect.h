#pragma once

#include "amp/graph/ConvolutionProcessor.h"
#include "amp/graph/PannedOutputChannel.h"

/** The room channel: a stereo room response at a fixed level of 1. */
class KVRoomEffect : public PannedOutputChannel
{
public:
    KVRoomEffect();

    /** Always re-prepares and reloads the response. */
    void setSampleRate (float fs) override;
    void reset() override;
    /** The longest block the host sends; while no block runs. */
    void setHostBlockSize (int frames) { convolver.setHostBlockSize (frames); }
    /** While no block runs: the response plays in full from the next block
        on, with no crossfade from the dry signal. */
    void settle();

    const ConvolutionProcessor& getConvolver() const { return convolver; }
    /** The built-in room response (a WAVE file image). */
    static const char* getImpulse (int& numBytes);
    /** The image the engine plays: the room's response scaled at its own rate. */
    static const juce::MemoryBlock& getPlayedImpulse();

protected:
    void doProcess (int n, float* samples) override { convolver.process (n, samples); }
    void doProcess (int n, float* const* channels) override { convolver.process (n, channels); }

private:
    ConvolutionProcessor convolver;
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
};
