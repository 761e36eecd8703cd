#pragma once

#include "amp/heads/Ch1Module.h"
#include "amp/heads/Ch2Module.h"
#include "amp/heads/Ch3Module.h"

/** The "Metal Treble" head: three channels, each with its own voicings
    (modes) and knobs; a channel change crossfades. It starts on channel 3.

    The limiters' tables of every channel and voicing are built when the
    head is first chosen (wantTables), so that a channel or mode change
    builds nothing.

    Threads: setParam runs on the parameter side while the audio plays; the
    channel and mode sets hand their switches over to the audio thread. */
class KVGuitarAmpTriple : public AmpProcessor
{
public:
    /** One channel selector, then per channel: mode, presence, master, gain,
        bass, middle, treble. */
    enum ParamIndex : int
    {
        channel = 0,
        ch1Mode, ch1Presence, ch1Master, ch1Gain, ch1Bass, ch1Middle, ch1Treble,
        ch2Mode, ch2Presence, ch2Master, ch2Gain, ch2Bass, ch2Middle, ch2Treble,
        ch3Mode, ch3Presence, ch3Master, ch3Gain, ch3Bass, ch3Middle, ch3Treble,
        numParams
    };

    KVGuitarAmpTriple();

    /** Channel and mode values are indexes carried in a float, truncated and
        held to the valid range; knob values are positions 0..10. A value that
        is not a number, or an index outside the list, changes nothing. */
    void setParam (int index, float value);

    int getChannel() const { return channelIndex; }
    GAMP_MESATRIPLE::TripleChannel& getChannelNode (int c);
    SwitchableNodes& getChannels() { return channels; }

    void wantTables() override;
    bool isReadyToPlay() const override;

    /** Any length: runs in frames of at most 512 samples. */
    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;

    GAMP_MESATRIPLE::Ch1Module ch1;
    GAMP_MESATRIPLE::Ch2Module ch2;
    GAMP_MESATRIPLE::Ch3Module ch3;

private:
    void buildTablesBeforeFirstBlock();

    SwitchableNodes channels;
    int channelIndex = 2;
};
