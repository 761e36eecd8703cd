#include "CtrlRig.h"

#include "support/CountingAllocator.h"

#include <gtest/gtest.h>

namespace
{
    void playPhrase (CtrlRig& rig)
    {
        for (int key : { 45, 47, 48, 50, 52, 55, 57 })
        {
            rig.play (key, 100);
            rig.run (64);
        }
        rig.noteOn (98);
        rig.noteOff (98);
        for (int key : { 45, 47, 48, 50, 52, 55, 57 })
        {
            rig.noteOff (key);
            rig.run (64);
        }
        rig.run (100 * 44);
    }
}

// The instrument's running-clock list allocates a node for every clock it
// appends, so this phrase starts no clock (no delayed starts, no release or
// fret sounds under the hold pedal): what is left is the module's own work.
TEST (AudioThread, PlayingNotesAllocatesNothing)
{
    CtrlRig rig;
    rig.set (pidAutoLegato, 1.0f);
    rig.set (pidSampleStartTime, 50.0f);
    rig.set (pidHoldPedal, 1.0f);
    rig.set (pidCyclePlus, 1.0f);
    rig.set (pidStrokeNoise, 1.0f);
    rig.instrument.dbName = "KGRTPk";
    rig.env->engine.reserve (4096);
    rig.env->reports.reserve (4096);
    rig.env->flags.reserve (4096);

    playPhrase (rig);   // first use: reserved buffers settle
    rig.instrument.midiOut.clear();
    rig.env->clear();
    ASSERT_TRUE (rig.instrument.clocks.empty());

    {
        const CountAllocations counting;
        playPhrase (rig);
    }
    EXPECT_EQ (allocations.load(), 0);
}
