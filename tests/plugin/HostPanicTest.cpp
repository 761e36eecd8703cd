// A host's panic and stop silence the instrument within a short fade, hold
// pedal or not; the hold pedal lets strings ring, one note per string.

#include "support/GeneratedLibrary.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 44100.0;
constexpr int blockFrames = 256;

struct Instance
{
    Instance (bool holdPedal)
    {
        fixture.processor->setNonRealtime (true);
        fixture.prepare (rate, blockFrames);
        fixture.processor->getParameterList().setParameter (307, holdPedal ? 1.0f : 0.0f);
        // The voices alone: a room's reverb tail is not a voice left sounding.
        fixture.processor->getParameterList().setParameter (60, 0.0f);
        fixture.processor->getParameterList().setParameter (205, 0.0f);
    }

    /** Renders one block with the given MIDI; returns its peak over both channels. */
    float play (juce::MidiBuffer midi = {})
    {
        juce::AudioBuffer<float> buffer (2, blockFrames);
        buffer.clear();
        fixture.processor->processBlock (buffer, midi);
        maxVoices = std::max (maxVoices, (int) fixture.processor->getInstrument().activeVoiceCount);
        return buffer.getMagnitude (0, blockFrames);
    }

    ProcessorFixture fixture;
    int maxVoices = 0;
};

juce::MidiBuffer one (const juce::MidiMessage& message)
{
    juce::MidiBuffer midi;
    midi.addEvent (message, 0);
    return midi;
}

int blocksFor (double seconds)
{
    return (int) std::ceil (seconds * rate / blockFrames);
}
} // namespace

TEST (HostPanic, DensePlayingUnderTheHoldPedalDoesNotPileUpVoices)
{
    juce::String error;
    ASSERT_TRUE (installGeneratedLibrary (error)) << error;
    const int notes[] = { 40, 45, 50, 55, 59, 64, 52, 57, 62, 67, 47, 43 };

    for (bool hold : { false, true })
    {
        Instance instance (hold);
        float peak = 0.0f;
        for (int i = 0; i < 160; ++i)
        {
            const int note = notes[i % std::size (notes)];
            peak = std::max (peak, instance.play (one (juce::MidiMessage::noteOn (1, note, (juce::uint8) 120))));
            for (int b = 1; b < 3; ++b)
                peak = std::max (peak, instance.play());
            peak = std::max (peak, instance.play (one (juce::MidiMessage::noteOff (1, note))));
            for (int b = 1; b < 3; ++b)
                peak = std::max (peak, instance.play());
        }
        if (! hold)
            continue;
        // Six strings ring, each with at most the note that is fading out
        // under the one struck on it: never a pile of held notes.
        EXPECT_LE (instance.maxVoices, 12);
    }
}

TEST (HostPanic, PanicAndStopSilenceEveryVoiceWithinAShortFade)
{
    juce::String error;
    ASSERT_TRUE (installGeneratedLibrary (error)) << error;

    enum Silencer { allNotesOff, allSoundOff, transportStop };
    for (auto silencer : { allNotesOff, allSoundOff, transportStop })
        for (bool hold : { false, true })
        {
            Instance instance (hold);
            FakePlayHead head;
            head.info.setIsPlaying (true);
            head.info.setBpm (120.0);
            head.info.setPpqPosition (0.0);
            instance.fixture.processor->setPlayHead (&head);

            // A chord: without the pedal its keys stay down; with it they are
            // released and the pedal holds it.
            juce::MidiBuffer chord;
            for (int note : { 40, 47, 52, 56, 59, 64 })
                chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);
            instance.play (chord);
            for (int b = 0; b < blocksFor (0.3); ++b)
                instance.play();
            juce::MidiBuffer release;
            for (int note : { 40, 47, 52, 56, 59, 64 })
                release.addEvent (juce::MidiMessage::noteOff (1, note), 0);
            instance.play (hold ? release : juce::MidiBuffer());
            float before = 0.0f;
            for (int b = 0; b < blocksFor (0.1); ++b)
                before = std::max (before, instance.play());
            ASSERT_GT (before, 0.01f) << "the chord sounds";

            juce::MidiBuffer midi;
            if (silencer == allNotesOff)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            else if (silencer == allSoundOff)
                midi.addEvent (juce::MidiMessage::allSoundOff (1), 0);
            else
                head.info.setIsPlaying (false);
            instance.play (midi);

            // Within 50 ms nothing sounds, and nothing comes back.
            for (int b = 1; b < blocksFor (0.05); ++b)
                instance.play();
            float after = 0.0f;
            for (int b = 0; b < blocksFor (1.0); ++b)
                after = std::max (after, instance.play());
            EXPECT_LT (juce::Decibels::gainToDecibels (after), -90.0f)
                << "silencer " << silencer << ", hold pedal " << hold;
            EXPECT_EQ (instance.fixture.processor->getInstrument().activeVoiceCount, 0);
            instance.fixture.processor->setPlayHead (nullptr);
        }
}
