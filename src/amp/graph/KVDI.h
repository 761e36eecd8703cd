#pragma once

#include "amp/graph/AmpHistory.h"
#include "amp/graph/CircularBufferStereo.h"
#include "amp/graph/MixableChannel.h"
#include "amp/graph/MixableChannelInversion.h"

/** The direct channel: the rack's dry input at the instrument's DI level
    through an optional delay, with polarity and meters. The delay is set
    from any thread (setDelaySeconds); room for up to maxDelaySeconds is
    reserved when the rate is set. */
class KVDI : public MixableChannel, public MixableChannelInversion, public AmpHistory
{
public:
    explicit KVDI (float maxDelaySeconds = 0.1f);

    using MixableChannel::process;
    void process (int numSamples, float* const* channels) override;
    void setSampleRate (float fs) override;
    void reset() override;

    /** Any thread; 0 or less gives a delay of one sample. */
    void setDelaySeconds (float seconds) { delayLine.changeDelayTime (seconds); }
    const CircularBufferStereo& getDelayLine() const { return delayLine; }

    /** The level the channel takes the rack's input at, before its own gain:
        an instrument that feeds the rack hot pads its DI down here, so that
        the channel blends with a microphone without clipping the mix. 1 by
        default; set before the audio starts. */
    void setInputLevel (float gain) { inputLevel = gain; }

protected:
    void doProcess (int, float*) override {}
    void doProcess (int n, float* const* buffers) override;

private:
    float maxDelaySeconds;
    float inputLevel = 1.0f;
    CircularBufferStereo delayLine { 44100.0f, 0.0f };
};
