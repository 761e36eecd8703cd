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

namespace
{
/** Repeated notes, each a block apart, so that every take choice shows. */
juce::MidiBuffer notesFor (int block, int note)
{
    juce::MidiBuffer midi;
    if (block % 8 == 0 && block < 96)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (90 + block % 30)), 17);
    if (block % 8 == 6)
        midi.addEvent (juce::MidiMessage::noteOff (1, note), 5);
    return midi;
}

void playBlock (Kgrt3AudioProcessor& processor, juce::AudioBuffer<float>& out, int block, int note)
{
    constexpr int frames = 512;
    juce::AudioBuffer<float> buffer (2, frames);
    buffer.clear();
    auto midi = notesFor (block, note);
    processor.processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        out.copyFrom (ch, block * frames, buffer, ch, 0, frames);
}

std::unique_ptr<ProcessorFixture> preparedInstance (float cycleMode, bool humanisedRiff)
{
    auto fixture = std::make_unique<ProcessorFixture>();
    fixture->processor->setNonRealtime (true);
    fixture->prepare (44100.0, 512);
    auto& parameters = fixture->processor->getParameterList();
    parameters.setParameter (317, cycleMode);   // how takes are chosen
    if (humanisedRiff)
    {
        parameters.setParameter (37, 50.0f);    // riff velocity humanising: a random draw per riff note
        parameters.setParameter (409, 1.0f);    // the riff plays
    }
    return fixture;
}
} // namespace

TEST (ConcurrentHostCalls, AnInstanceRendersTheSameWhateverOtherInstancesPlay)
{
    juce::String error;
    ASSERT_TRUE (installGeneratedLibrary (error)) << error;
    constexpr int blocks = 120;

    // Take choice by round robin, or at random without repeats; random draws
    // for the humanised riff's velocities.
    const struct { float cycleMode; bool humanisedRiff; } cases[] = { { 0.0f, false }, { 0.0f, true }, { 2.0f, true } };
    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> alone (2, blocks * 512), beside (2, blocks * 512), other (2, blocks * 512);
        {
            auto a = preparedInstance (c.cycleMode, c.humanisedRiff);
            for (int b = 0; b < blocks; ++b)
                playBlock (*a->processor, alone, b, 52);
        }
        {
            // The same notes, with a second instance playing the same key on
            // the same thread between its blocks.
            auto a = preparedInstance (c.cycleMode, c.humanisedRiff);
            auto noisy = preparedInstance (c.cycleMode, c.humanisedRiff);
            for (int b = 0; b < blocks; ++b)
            {
                playBlock (*noisy->processor, other, (b + 3) % blocks, 52);
                playBlock (*a->processor, beside, b, 52);
            }
        }

        ASSERT_GT (alone.getMagnitude (0, alone.getNumSamples()), 0.01f);
        float worst = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < alone.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (alone.getSample (ch, i) - beside.getSample (ch, i)));
        EXPECT_EQ (worst, 0.0f) << "cycle mode " << c.cycleMode << ", humanised riff " << c.humanisedRiff;
    }
}
