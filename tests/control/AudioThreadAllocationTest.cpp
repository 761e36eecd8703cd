#include "CtrlRig.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <new>

// Counts heap allocations made on the current thread while counting is on.
namespace
{
    thread_local bool countingAllocations = false;
    thread_local int allocationCount = 0;

    struct CountAllocations
    {
        CountAllocations() { allocationCount = 0; countingAllocations = true; }
        ~CountAllocations() { countingAllocations = false; }
    };
}

void* operator new (std::size_t size)
{
    if (countingAllocations)
        ++allocationCount;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }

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

    int allocations = 0;
    {
        CountAllocations counting;
        playPhrase (rig);
        allocations = allocationCount;
    }
    EXPECT_EQ (allocations, 0);
}
