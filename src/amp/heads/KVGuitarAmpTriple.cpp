/*
 * Plays one of three preamp channels and routes numbered parameters to them. setParam either
 * switches the active channel or decodes the index into a channel and one of its seven settings,
 * so a channel that is not playing can be adjusted too. Both process overloads make sure the
 * limiters' tables exist, then pass the audio on in short frames.
 */
#include "amp/heads/KVGuitarAmpTriple.h"

#include <algorithm>
#include <cmath>

using namespace GAMP_MESATRIPLE;

KVGuitarAmpTriple::KVGuitarAmpTriple() : channels ({ &ch1, &ch2, &ch3 })
{
    channels.setActiveNode (channelIndex);
    addSubProcessor (&channels);
}

TripleChannel& KVGuitarAmpTriple::getChannelNode (int c)
{
    // Any index other than 0 or 1 gives ch3. The casts give the branches one common reference
    // type, which the conditional operator needs here.
    return c == 0 ? static_cast<TripleChannel&> (ch1) : c == 1 ? static_cast<TripleChannel&> (ch2) : ch3;
}

void KVGuitarAmpTriple::wantTables()
{
    ch1.buildTables();
    ch2.buildTables();
    ch3.buildTables();
}

bool KVGuitarAmpTriple::isReadyToPlay() const
{
    // All three must be ready, or a channel change could land on one without tables.
    return ch1.hasTables() && ch2.hasTables() && ch3.hasTables();
}

void KVGuitarAmpTriple::setParam (int index, float value)
{
    if (index < 0 || index >= numParams || ! std::isfinite (value))
        return;
    if (index == channel)
    {
        const int c = clampedIndex (value, 2);
        if (c == channelIndex)
            return;
        channelIndex = c;
        channels.setActiveNode (c);
        return;
    }
    // Index 10 gives 9 / 7 = 1 and 9 % 7 = 2, the second channel's master. The cases therefore
    // depend on the order of ParamIndex.
    auto& ch = getChannelNode ((index - 1) / 7);
    switch ((index - 1) % 7)
    {
        case 0: ch.setMode (value); break;
        case 1: ch.setKnob (Knob::presence, value); break;
        case 2: ch.setMaster (value); break;
        case 3: ch.setKnob (Knob::gain, value); break;
        case 4: ch.setKnob (Knob::bass, value); break;
        case 5: ch.setKnob (Knob::middle, value); break;
        default: ch.setKnob (Knob::treble, value); break;
    }
}

void KVGuitarAmpTriple::buildTablesBeforeFirstBlock()
{
    // Only a head played without being chosen gets here without its tables:
    // it makes every channel's and mode's now, not at a later change.
    if (! isReadyToPlay())
        wantTables();
}

void KVGuitarAmpTriple::process (int numSamples, float* samples)
{
    buildTablesBeforeFirstBlock();
    for (int at = 0; at < numSamples; at += 512)
        channels.process (std::min (512, numSamples - at), samples + at);
}

void KVGuitarAmpTriple::process (int numSamples, float* const* io)
{
    buildTablesBeforeFirstBlock();
    for (int at = 0; at < numSamples; at += 512)
    {
        float* const frame[2] = { io[0] + at, io[1] + at };
        channels.process (std::min (512, numSamples - at), frame);
    }
}
