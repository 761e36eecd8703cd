// The double head's Master knobs turned up while the audio runs, as a
// guitarist turns them: from the middle to the top each channel gets louder
// by the same 9 dB, so that at 10 channel 1 plays as loud as channels 2 and 3
// do, not 13 dB louder (a full-scale square).

#include "support/ListeningRig.h"

#include <gtest/gtest.h>

namespace
{
struct MasterCase
{
    const char* name;
    float channel;      // 259: 0 is channel 1
    int modeId;
    float mode;
    int masterId;
    bool channelOne;
};

const MasterCase masterCases[] = {
    { "ch1 Clean", 0.0f, 280, 1.0f, 267, true },
    { "ch1 Push", 0.0f, 280, 0.0f, 267, true },
    { "ch2 Modern", 1.0f, 279, 0.0f, 264, false },
    { "ch3 Modern", 2.0f, 278, 0.0f, 261, false },
};

struct Played
{
    double rmsDb = 0.0;
};

Played chordAtMaster (const MasterCase& c, float master)
{
    ListeningRig rig (44100.0);
    rig.fromEditor (206, 5.0f);
    rig.fromHost (259, c.channel);
    rig.fromHost (c.modeId, c.mode);
    rig.render (0.5);           // the channel switch settles
    rig.fromHost (c.masterId, master);
    rig.render (0.2);           // the master's glide ends
    rig.noteOn ({ 40, 47, 52, 55, 59, 64 }, 127);
    const auto chord = rig.render (1.5);
    return { 20.0 * std::log10 (listening::rms (chord) + 1.0e-12) };
}
} // namespace

TEST (DoubleHeadMaster, TheTopHalfOfEveryChannelsMasterAddsNineDecibels)
{
    double channelOneTop = -200.0, othersTop = -200.0;
    for (const auto& c : masterCases)
    {
        const auto middle = chordAtMaster (c, 5.0f);
        const auto top = chordAtMaster (c, 10.0f);
        ASSERT_GT (middle.rmsDb, -60.0) << c.name;
        EXPECT_NEAR (top.rmsDb - middle.rmsDb, 9.0, 1.0) << c.name;
        auto& loudestTop = c.channelOne ? channelOneTop : othersTop;
        loudestTop = std::max (loudestTop, top.rmsDb);
    }
    // The channels play within a few decibels of each other at Master 10:
    // channel 1, the least driven, follows the guitar's level more than the
    // saturated channels 2 and 3 do, but stays far from a full-scale square.
    EXPECT_LT (channelOneTop, othersTop + 4.0) << "channel 1 at Master 10 against channels 2 and 3";
}
