// The audio path in steady state allocates nothing: every operator new of
// this test executable is counted while a thread says it renders.

#include "EngineTestSupport.h"

#include "support/ProcessorFixture.h"

#include "support/CountingAllocator.h"

#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <new>

TEST (AudioThread, RenderingNotesAllocatesNothing)
{
    using namespace enginetest;
    {
        // The vector's storage is the one allocation expected here, which proves that the counter
        // works before a count of 0 is relied on. The inner block ends this scope, so the set-up
        // below is not part of it.
        const CountAllocations counting;
        std::vector<float> grown (1000, 1.0f);
        EXPECT_EQ (allocations.load(), 1) << "the counter sees allocations";
        EXPECT_EQ (grown[999], 1.0f);
    }
    generatedLibrary();
    ProcessorFixture fixture;
    auto& processor = *fixture.processor;
    ASSERT_EQ (processor.getLoadingStatus(), "Success");
    auto& instrument = processor.getInstrument();

    for (double hostRate : { 48000.0, 96000.0, 32000.0 })
    {
        fixture.prepare (hostRate, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        auto block = [&]
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        };
        auto note = [&] (int type, int group, int n)
        {
            auto msg = noteMessage (type, group, n);
            instrument.audioModule.configVoices (msg);
        };
        // First use: every note of the run once, so the names and takes are warm.
        for (int n = 0; n < 12; ++n)
            note (KVCtrlMsg::NoteOn, 84 - n % 6, 40 + n % 6 * 5 + n / 6);
        for (int i = 0; i < 8; ++i)
            block();

        // Declared after prepare, the buffers and the warm-up, which are free to allocate. Every
        // host rate gets its own count, checked at the end of the loop body while the counter is
        // still in scope.
        const CountAllocations counting;
        // n % 6 and n % 23 repeat together only after 138 steps, so the 80 note-ons of a round are
        // 80 different pairs of group and note. The 20 note-offs use the same formula and so name
        // the first 20 of them.
        for (int round = 0; round < 3; ++round)
        {
            // Notes on, stealing at the voice limit, releases, modulation and hold-pedal changes.
            for (int n = 0; n < 80; ++n)
                note (KVCtrlMsg::NoteOn, 84 - n % 6, 40 + n % 23);
            block();
            instrument.configurator->configLiveVoiceEnvelope (nullptr, KVEnvelopeConfig::releaseStage, 0.0f, 0, 0);
            for (int n = 0; n < 20; ++n)
                note (KVCtrlMsg::NoteOff, 84 - n % 6, 40 + n % 23);
            note (KVCtrlMsg::ReleaseString, 84, 40);
            for (int i = 0; i < 6; ++i)
                block();
            note (KVCtrlMsg::ReleaseAllShort, 84, 40);
            block();
        }
        EXPECT_EQ (allocations.load(), 0) << "host " << hostRate;
    }
}

namespace
{
// Returning true ends a clock at its first hit, which is how the list can be empty after a single
// block of 64 frames.
class OneShotClock final : public KVClock
{
protected:
    bool onHit() override { return true; }
};
} // namespace

TEST (AudioThread, StartingAndEndingClocksAllocatesNothing)
{
    KVInstrument instrument (1, true, 8192, 8, nullptr, nullptr);
    // Built before counting starts and never resized, since the instrument is given the clocks'
    // addresses. The ten rounds turn the same 64 objects on again.
    std::vector<OneShotClock> clocks (64);
    double increment = 1.0;
    std::vector<float> left (64), right (64);
    float* channels[2] = { left.data(), right.data() };

    const CountAllocations counting;
    for (int round = 0; round < 10; ++round)
    {
        for (auto& clock : clocks)
        {
            clock.turnOn (1.0, 1.0, &increment, 0.0, true, false, false);
            instrument.addClock (&clock);
        }
        // One clock leaves by hand and 63 by hitting, so both ways out of the list are counted.
        instrument.removeClock (&clocks[3]);
        instrument.beginHostBlock();
        instrument.processAudio (channels, 2, 64);   // the rest hit once and leave the list
    }
    EXPECT_TRUE (instrument.clocks.empty());
    EXPECT_EQ (allocations.load(), 0);
}
