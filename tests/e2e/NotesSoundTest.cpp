// Notes played through the real bundle sound at their pitch, at every host
// rate, and the bundle renders what the processor renders in-process.

#include "GeneratedLibraryInstall.h"
#include "HostRunner.h"
#include "PitchMeasure.h"
#include "support/ProcessorFixture.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <cmath>

namespace
{
juce::File writeNoteFile (int note, double seconds)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    track.addEvent (juce::MidiMessage::noteOff (1, note), seconds * 960.0 * 2.0);   // 120 bpm
    return HostRunner::writeMidiFile (track, TestFolders::getRoot().getChildFile ("note-" + juce::String (note) + ".mid"));
}



/** The MIDI file rendered through the bundle at 48 kHz, as a real-time
    session or an offline bounce. */
juce::AudioBuffer<float> renderAt48k (const juce::File& midiFile, const char* name, const char* seconds, bool realtime)
{
    const auto wavFile = TestFolders::getRoot().getChildFile (name);
    juce::StringArray args { "render", HostRunner::bundle(), "--out", wavFile.getFullPathName(),
                             "--midi", midiFile.getFullPathName(), "--seconds", seconds, "--rate", "48000" };
    if (realtime)
        args.add ("--realtime");
    const auto result = HostRunner::run (args);
    EXPECT_EQ (result.exitCode, 0) << result.output;
    double rate = 0.0;
    return HostRunner::readWav (wavFile, rate);
}

double centsBetween (double hz, int note)
{
    return 1200.0 * std::log2 (hz / (440.0 * std::pow (2.0, (note - 69) / 12.0)));
}
} // namespace

TEST (NotesSound, RenderedNotesHaveTheirPitchAtEveryHostRate)
{
    installGeneratedLibrary();
    const int notes[] = { 45, 52, 60, 64 };
    for (int rate : { 32000, 44100, 48000, 96000, 192000 })
        for (int note : notes)
        {
            const auto wavFile = TestFolders::getRoot().getChildFile ("pitch.wav");
            const auto result = HostRunner::run ({ "render", HostRunner::bundle(), "--out", wavFile.getFullPathName(),
                                                   "--midi", writeNoteFile (note, 1.0).getFullPathName(),
                                                   "--seconds", "1.0", "--rate", juce::String (rate) });
            ASSERT_EQ (result.exitCode, 0) << result.output;

            double fileRate = 0.0;
            auto audio = HostRunner::readWav (wavFile, fileRate);
            ASSERT_EQ (fileRate, rate);
            const int start = (int) (0.15 * rate), length = (int) (0.3 * rate);
            ASSERT_GT (audio.getMagnitude (0, start, length), 0.01f) << "note " << note << " at " << rate << " Hz is silent";

            const double hz = measureFundamental (audio.getReadPointer (0, start), length, rate, 60.0, 1000.0);
            EXPECT_NEAR (centsBetween (hz, note), 0.0, 5.0) << "note " << note << " at " << rate << " Hz: " << hz << " Hz";
        }
}

TEST (NotesSound, TheBundleRendersWhatTheProcessorRendersInProcess)
{
    installGeneratedLibrary();
    const auto midiFile = writeNoteFile (57, 0.5);
    const auto wavFile = TestFolders::getRoot().getChildFile ("bundle.wav");
    const auto result = HostRunner::run ({ "render", HostRunner::bundle(), "--out", wavFile.getFullPathName(),
                                           "--midi", midiFile.getFullPathName(), "--seconds", "1.0",
                                           "--rate", "48000", "--block", "512" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    double rate = 0.0;
    const auto bundle = HostRunner::readWav (wavFile, rate);

    // The same note through a processor built here, driven block by block.
    ProcessorFixture fixture;
    fixture.processor->setNonRealtime (true);
    fixture.prepare (48000.0, 512);
    juce::AudioBuffer<float> local (2, bundle.getNumSamples());
    local.clear();
    for (int start = 0; start < local.getNumSamples(); start += 512)
    {
        const int frames = std::min (512, local.getNumSamples() - start);
        juce::MidiBuffer midi;
        if (start == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0);
        if (start <= 24000 && 24000 < start + frames)
            midi.addEvent (juce::MidiMessage::noteOff (1, 57), 24000 - start);
        juce::AudioBuffer<float> block (2, frames);
        block.clear();
        fixture.processor->processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            local.copyFrom (ch, start, block, ch, 0, frames);
    }

    ASSERT_GT (local.getMagnitude (0, local.getNumSamples()), 0.01f);
    double worst = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < local.getNumSamples(); ++i)
            worst = std::max (worst, (double) std::abs (local.getSample (ch, i) - bundle.getSample (ch, i)));
    // 24-bit rounding is 1.2e-7; a cabinet response installed late by its
    // loader thread showed as 1e-5..1e-4 differences in the first 200 ms.
    EXPECT_LT (worst, 1.0e-6) << "24-bit rounding is all that may differ";
}

TEST (NotesSound, ARealTimeRenderPlaysItsNotes)
{
    // Rendered at a sound card's pace, the notes played once the library has
    // loaded (it loads while the first blocks play) sound as in an offline bounce.
    // Only the last notes are compared: a busy machine can take seconds to load.
    installGeneratedLibrary();
    juce::MidiMessageSequence track;
    for (int i = 0; i < 12; ++i)   // a note every half second, at 120 bpm
    {
        track.addEvent (juce::MidiMessage::noteOn (1, 52, (juce::uint8) 100), i * 960.0);
        track.addEvent (juce::MidiMessage::noteOff (1, 52), i * 960.0 + 480.0);
    }
    const auto midiFile = HostRunner::writeMidiFile (track, TestFolders::getRoot().getChildFile ("every-half-second.mid"));

    auto render = [&midiFile] (const char* name, bool realtime) { return renderAt48k (midiFile, name, "6.0", realtime); };

    const auto realtime = render ("realtime.wav", true);
    const auto offline = render ("offline.wav", false);
    ASSERT_EQ (realtime.getNumSamples(), offline.getNumSamples());
    const int start = 5 * 48000, length = realtime.getNumSamples() - start;   // the notes at 5.0 and 5.5 s
    const float realtimeRms = realtime.getRMSLevel (0, start, length);
    const float offlineRms = offline.getRMSLevel (0, start, length);
    ASSERT_GT (offlineRms, 0.001f);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (realtimeRms), juce::Decibels::gainToDecibels (offlineRms), 0.5)
        << "the real-time render lost its notes";
}

TEST (NotesSound, ARealTimeRenderStartsOnceTheInstrumentHasLoaded)
{
    // The notes of the first half second sound as in an offline bounce: the
    // render does not start while the library is still loading.
    installGeneratedLibrary();
    juce::MidiMessageSequence track;
    for (int i = 0; i < 2; ++i)   // a note at 0 and at 0.25 s, at 120 bpm
    {
        track.addEvent (juce::MidiMessage::noteOn (1, 52 + 5 * i, (juce::uint8) 100), i * 480.0);
        track.addEvent (juce::MidiMessage::noteOff (1, 52 + 5 * i), i * 480.0 + 240.0);
    }
    const auto midiFile = HostRunner::writeMidiFile (track, TestFolders::getRoot().getChildFile ("first-notes.mid"));

    auto render = [&midiFile] (const char* name, bool realtime) { return renderAt48k (midiFile, name, "0.6", realtime); };

    const auto realtime = render ("first-realtime.wav", true);
    const auto offline = render ("first-offline.wav", false);
    ASSERT_EQ (realtime.getNumSamples(), offline.getNumSamples());
    for (const double from : { 0.0, 0.25 })
    {
        const int start = (int) (from * 48000.0), length = 12000;
        const float offlineRms = offline.getRMSLevel (0, start, length);
        ASSERT_GT (offlineRms, 0.001f);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (realtime.getRMSLevel (0, start, length)),
                     juce::Decibels::gainToDecibels (offlineRms), 0.5)
            << "the real-time render lost the note at " << from << " s";
    }
}

TEST (NotesSound, ANoteAndItsNoisesKeepTheirFramesWhateverTheBlocksAtEveryRate)
{
    // A fretted note let go between two frames of a block; 50 ms later its
    // fret noise sounds. The host plays, so the noise is timed on the host's
    // time base. Odd blocks leave a rate converter a frame ahead of the
    // host's block start in every other block.
    installGeneratedLibrary();
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 57), 963.0);
    const auto midiFile = HostRunner::writeMidiFile (track, TestFolders::getRoot().getChildFile ("let-go.mid"));

    for (int rate : { 32000, 44100, 48000, 64000, 88200, 96000, 176400, 192000 })
    {
        auto render = [&midiFile, rate] (const juce::StringArray& blocks)
        {
            const auto wavFile = TestFolders::getRoot().getChildFile ("blocks.wav");
            juce::StringArray args { "render", HostRunner::bundle(), "--out", wavFile.getFullPathName(),
                                     "--midi", midiFile.getFullPathName(), "--seconds", "0.8",
                                     "--rate", juce::String (rate), "--playing" };
            args.addArray (blocks);
            const auto result = HostRunner::run (args);
            EXPECT_EQ (result.exitCode, 0) << result.output;
            double fileRate = 0.0;
            return HostRunner::readWav (wavFile, fileRate);
        };
        const auto even = render ({ "--block", "512" });
        ASSERT_GT (even.getMagnitude (0, even.getNumSamples()), 0.01f) << rate;
        for (const auto& blocks : { juce::StringArray { "--block", "511" },
                                    juce::StringArray { "--block", "4096", "--random-blocks" } })
        {
            const auto other = render (blocks);
            ASSERT_EQ (other.getNumSamples(), even.getNumSamples());
            double worst = 0.0;
            int at = -1;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < even.getNumSamples(); ++i)
                    if (const double d = std::abs (even.getSample (ch, i) - other.getSample (ch, i)); d > worst)
                    {
                        worst = d;
                        at = i;
                    }
            // Sums in another order differ by 24-bit rounding, no more.
            EXPECT_LT (worst, 1.0e-6) << rate << " Hz, " << blocks.joinIntoString (" ") << ": differs by " << worst
                                      << " at frame " << at;
        }
    }
}
