#pragma once

#include "amp/graph/AmpHistory.h"
#include "amp/graph/MixableChannel.h"
#include "amp/graph/MixableChannelInversion.h"
#include "amp/graph/Panning.h"

/** An output channel with pan, polarity and meters that adds its buffers into
    the mix at a level: what the microphone and room channels share. */
class PannedOutputChannel : public MixableChannel, public Panning, public MixableChannelInversion, public AmpHistory
{
public:
    using MixableChannel::process;
    void process (int numSamples, float* const* channels) override;
    void setSampleRate (float fs) override;

protected:
    /** Audio thread: takes a new level over at frame start; the level for
        this frame; ramping says whether it moves. */
    virtual void takeOverLevel() {}
    virtual float levelTarget() const { return 1.0f; }
    virtual bool levelRamping() const { return false; }
    virtual float nextLevel() { return 1.0f; }

private:
    void addSide (int n, std::vector<float>& buffer, float* mix, float panTarget, int meterSlot);
};
