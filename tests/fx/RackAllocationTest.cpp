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
