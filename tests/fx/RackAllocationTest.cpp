// The effects rack's audio path allocates nothing, tempo changes included:
// every operator new of this test executable is counted while the test's
// thread says it renders.

#include "fx/KVFxModuleV1.h"

#include "support/CountingAllocator.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>

namespace
{
void run (KVFxModuleV1& rack, juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, 0.1f * std::sin (0.05f * (float) i));
    juce::dsp::AudioBlock<float> block (buffer);
    juce::dsp::ProcessContextReplacing<float> context (block);
    rack.processBlock (context);
}
} // namespace

TEST (RackAudioThread, AllFourUnitsAndTempoChangesAllocateNothing)
{
    {
        const CountAllocations counting;
        std::vector<float> grown (1000, 1.0f);
        EXPECT_EQ (allocations.load(), 1) << "the counter sees allocations";
    }

    KVFxModuleV1 rack (nullptr, nullptr);
    rack.reInit (false);   // prepared, as a host does before playing
    for (int id : { 61, 73, 131, 195 })
        rack.setParameter (id, 1.0f);
    for (int id : { 135, 136, 141, 142, 115, 116, 123, 124 })
        rack.setParameter (id, 1.0f);
    rack.setParameter (67, 1.0f);   // RMS detection
    rack.setParameter (69, 1.0f);   // automatic release
    rack.eq.analysisOn = true;
    rack.compressor.historyWanted = true;
    rack.delay.historyWanted = true;
    rack.reverb.historyWanted = true;

    juce::AudioBuffer<float> buffer (2, 512);
    for (int i = 0; i < 100; ++i)   // the engines take their responses in the background
    {
        run (rack, buffer);
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    const CountAllocations counting;
    for (int i = 0; i < 200; ++i)
    {
        if (i == 50)
            rack.updateBPM (1.0, 0);       // the longest line there is, and no beat unit
        if (i == 100)
            rack.updateBPM (300.0, 16);
        run (rack, buffer);
    }
    EXPECT_EQ (allocations.load(), 0);
}

TEST (RackAudioThread, ANewReverbResponseIsTakenWithoutAllocatingOrFreeing)
{
    // Each change below builds a new engine on the changing thread; the
    // blocks that take it over and crossfade to it, and the later ones that
    // retire the engine it replaced, must neither allocate nor free.
    KVFxModuleV1 rack (nullptr, nullptr);
    rack.reInit (false);
    rack.setParameter (195, 1.0f);
    juce::AudioBuffer<float> buffer (2, 64);
    for (int i = 0; i < 20; ++i)
        run (rack, buffer);

    const std::pair<int, float> changes[] = { { 198, 0.0f }, { 199, 60.0f }, { 198, 3.0f }, { 200, 120.0f },
                                              { 196, 1.0f }, { 201, 9.0f }, { 198, 1.0f }, { 199, 140.0f } };
    for (const auto& change : changes)
    {
        rack.setParameter (change.first, change.second);
        for (int block = 0; block < 60; ++block)   // the 0.05 s crossfade and beyond
        {
            long allocated = 0, freed = 0;
            {
                const CountAllocations counting;
                run (rack, buffer);
                allocated = allocations.load();
                freed = frees.load();
            }
            EXPECT_EQ (allocated, 0) << "parameter " << change.first << ", block " << block;
            EXPECT_EQ (freed, 0) << "parameter " << change.first << ", block " << block;
        }
    }
}
