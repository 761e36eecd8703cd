// A host calls the processor from its own threads while the processor's
// loading thread works: neither may corrupt what the other builds.

#include "engine/KVDSVoice.h"
#include "support/GeneratedLibrary.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

TEST (ConcurrentHostCalls, RateChangesWhileDatabasesLoadLeaveEveryVoiceSizedForTheLastRate)
{
    juce::String error;
    ASSERT_TRUE (installGeneratedLibrary (error)) << error;
    ProcessorFixture fixture;
    auto& processor = *fixture.processor;
    auto& instrument = processor.getInstrument();
    ASSERT_EQ (processor.getLoadingStatus(), "Success");

    // Host rates and the engine rate each runs at.
    const struct { double host; int engine; } rates[] = {
        { 44100, 44100 }, { 96000, 48000 }, { 50000, 50000 }, { 32000, 48000 }, { 88200, 44100 }, { 192000, 48000 },
    };
    int lastEngineRate = 0;
    size_t next = 0;
    for (int load = 0; load < 12; ++load)
    {
        // Alternate databases, so that every change really loads and rebuilds the voices.
        processor.changeDB (load % 2 == 0 ? "KGRTPk" : "KGRTFg", true);
        do
        {
            const auto& r = rates[next++ % std::size (rates)];
            fixture.prepare (r.host);
            lastEngineRate = r.engine;
        }
        while (processor.isThreadRunning());
        processor.waitForLoadingThread();
        ASSERT_EQ (processor.getLoadingStatus(), "Success") << "load " << load;

        for (int i = 0; i < instrument.audioModule.getVoiceCount(); ++i)
        {
            auto* voice = dynamic_cast<KVDSVoice*> (instrument.audioModule.getVoice (i));
            ASSERT_NE (voice, nullptr);
            const auto& skip = voice->getSkip();
            ASSERT_EQ (skip.sampleRate, lastEngineRate) << "load " << load << ", voice " << i;
            ASSERT_EQ (skip.crossfadeFrames, (int) (lastEngineRate * 0.05));
            ASSERT_EQ (skip.fadeCurve.size(), (size_t) skip.crossfadeFrames);
        }
    }

    // The instance still plays after all of it.
    fixture.prepare (48000);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 52, (juce::uint8) 100), 0);
    juce::AudioBuffer<float> buffer (2, 4800);
    buffer.clear();
    processor.processBlock (buffer, midi);
    EXPECT_GT (buffer.getMagnitude (0, 0, buffer.getNumSamples()), 0.001f);
}
