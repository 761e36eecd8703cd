// The performance generators played through the built bundle: the sequencer
// started by a pattern key in strum mode and the riff player started by its
// key switch send their notes to the MIDI output on the beat grid of the
// host tempo.

#include "HostRunner.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>
#include <vector>

namespace
{
class GeneratorTiming : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousHome = juce::SystemStats::getEnvironmentVariable ("KORVANE_HOME", {});
        ASSERT_TRUE (home.createDirectory());
        ::setenv ("KORVANE_HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        ::setenv ("KORVANE_HOME", previousHome.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    int runHost (const juce::StringArray& arguments, juce::String& output)
    {
        const auto result = HostRunner::run (arguments);
        output = result.output;
        return result.exitCode;
    }

    /** The first start writes the settings file; switch its MIDI output on. */
    bool enableMidiOut()
    {
        juce::String output;
        if (runHost ({ "info", KGRT_BUNDLE_PATH }, output) != 0)
            return false;
        const auto settings = home.getChildFile ("KGRT/Configs/com.korvane.KGRT.info.plist");
        auto xml = juce::XmlDocument::parse (settings);
        auto* dict = xml != nullptr ? xml->getChildByName ("dict") : nullptr;
        if (dict == nullptr)
            return false;
        for (auto* key = dict->getFirstChildElement(); key != nullptr; key = key->getNextElement())
            if (key->hasTagName ("key") && key->getAllSubText() == "midiOut")
                if (auto* value = key->getNextElement())
                {
                    value->deleteAllChildElements();
                    value->addTextElement ("true");
                    return xml->writeTo (settings);
                }
        return false;
    }

    juce::File writeMidi (const juce::MidiMessageSequence& track, const juce::String& name)
    {
        juce::MidiFile file;
        file.setTicksPerQuarterNote (480);
        file.addTrack (track);
        const auto out = home.getChildFile (name);
        juce::FileOutputStream stream (out);
        file.writeTo (stream);
        return out;
    }

    /** Note-on times of the written MIDI file in quarter notes. */
    static std::vector<double> noteOnQuarters (const juce::File& midi)
    {
        juce::FileInputStream stream (midi);
        juce::MidiFile file;
        std::vector<double> times;
        if (! file.readFrom (stream) || file.getNumTracks() == 0)
            return times;
        const double tpq = file.getTimeFormat();
        for (const auto* holder : *file.getTrack (0))
            if (holder->message.isNoteOn())
                times.push_back (holder->message.getTimeStamp() / tpq);
        return times;
    }

    /** What one render through the bundle gave: its audio and the frames
        and notes of its MIDI output's note-ons. */
    struct Render
    {
        juce::AudioBuffer<float> audio;
        std::vector<int64_t> onFrames;
        std::vector<int> onNotes;
    };

    /** Renders at 48 kHz and 120 bpm with the transport playing, where a
        quarter note is 24000 frames and the MIDI output keeps every frame. */
    bool renderPlaying (const juce::File& midiIn, const juce::StringArray& options, double seconds, Render& render,
                        juce::String& output)
    {
        const auto wav = home.getChildFile ("render.wav");
        const auto midiOut = home.getChildFile ("render-out.mid");
        juce::StringArray args { "render", KGRT_BUNDLE_PATH, "--out", wav.getFullPathName(), "--rate", "48000",
                                 "--tempo", "120", "--playing", "--seconds", juce::String (seconds),
                                 "--midi", midiIn.getFullPathName(), "--midi-out", midiOut.getFullPathName() };
        args.addArray (options);
        if (runHost (args, output) != 0)
            return false;

        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.createInputStream().release(), true));
        if (reader == nullptr)
            return false;
        render.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&render.audio, 0, (int) reader->lengthInSamples, 0, true, true);

        juce::FileInputStream stream (midiOut);
        juce::MidiFile file;
        if (! file.readFrom (stream) || file.getNumTracks() == 0 || file.getTimeFormat() != 24000)
            return false;
        for (const auto* holder : *file.getTrack (0))
            if (holder->message.isNoteOn())
            {
                render.onFrames.push_back ((int64_t) holder->message.getTimeStamp());
                render.onNotes.push_back (holder->message.getNoteNumber());
            }
        return true;
    }

    /** A key held from `fromQuarter` to `toQuarter` at 120 bpm. */
    juce::File keyFile (int note, double fromQuarter, double toQuarter)
    {
        juce::MidiMessageSequence input;
        input.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), fromQuarter * 480.0);
        input.addEvent (juce::MidiMessage::noteOff (1, note), toQuarter * 480.0);
        return writeMidi (input, "key.mid");
    }

    static double maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return 1.0e9;
        double worst = 0.0;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                worst = std::max (worst, (double) std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
        return worst;
    }

    /** Block sizes as hosts use them: small, common, large and varying. */
    struct Blocks
    {
        const char* name;
        juce::StringArray options;
    };
    static std::vector<Blocks> blockPatterns()
    {
        return { { "64 frames", { "--block", "64" } },
                 { "512 frames", { "--block", "512" } },
                 { "4096 frames", { "--block", "4096" } },
                 { "random blocks up to 4096", { "--block", "4096", "--random-blocks" } } };
    }

    static constexpr int64_t framesPerQuarter = 24000;

    /** One render for each block pattern, with one host parameter set. */
    std::vector<Render> renderEveryBlockPattern (const juce::File& midiIn, const juce::String& param, double seconds)
    {
        std::vector<Render> renders;
        for (const auto& blocks : blockPatterns())
        {
            Render render;
            juce::String output;
            auto options = blocks.options;
            options.addArray ({ "--param", param });
            if (! renderPlaying (midiIn, options, seconds, render, output))
            {
                ADD_FAILURE() << blocks.name << "\n" << output;
                return {};
            }
            renders.push_back (std::move (render));
        }
        return renders;
    }

    /** A player started by a key at quarter 1: its first step ten frames
        after the key, every later one on the eighth-note grid. */
    static void expectEighthGridFromQuarterOne (const std::vector<int64_t>& onsets, const char* name)
    {
        ASSERT_FALSE (onsets.empty()) << name;
        EXPECT_EQ (onsets[0], framesPerQuarter + 10) << name;
        for (size_t i = 1; i < onsets.size(); ++i)
            EXPECT_EQ (onsets[i], framesPerQuarter + (int64_t) i * framesPerQuarter / 2) << name << ", step " << i;
    }

    /** The same notes at the same frames and the same sound for every block pattern. */
    static void expectIdentical (const std::vector<Render>& renders)
    {
        for (size_t r = 1; r < renders.size(); ++r)
        {
            const auto name = blockPatterns()[r].name;
            EXPECT_EQ (renders[r].onFrames, renders[0].onFrames) << name;
            EXPECT_EQ (renders[r].onNotes, renders[0].onNotes) << name;
            EXPECT_EQ (maxDifference (renders[r].audio, renders[0].audio), 0.0) << name;
        }
    }

    juce::File home { juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("kgrt-generator-timing", "") };
    juce::String previousHome;
};
} // namespace

TEST_F (GeneratorTiming, APatternKeyStrumsOnTheBeatGrid)
{
    ASSERT_TRUE (enableMidiOut());

    // Pattern key 60 (the first pattern, eighth-note strums) held for four bars.
    juce::MidiMessageSequence input;
    input.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    input.addEvent (juce::MidiMessage::noteOff (1, 60), 480 * 16);
    const auto midiIn = writeMidi (input, "pattern.mid");
    const auto midiOut = home.getChildFile ("out.mid");

    juce::String output;
    const int exitCode = runHost ({ "render", KGRT_BUNDLE_PATH, "--out", home.getChildFile ("out.wav").getFullPathName(),
                                    "--playing", "--tempo", "120", "--seconds", "4", "--param", "18=1",
                                    "--midi", midiIn.getFullPathName(), "--midi-out", midiOut.getFullPathName() },
                                  output);
    ASSERT_EQ (exitCode, 0) << output;

    // A strum is a burst of note-ons a few milliseconds apart; its first note
    // marks when the pattern step fell.
    std::vector<double> strums;
    for (double t : noteOnQuarters (midiOut))
        if (strums.empty() || t - strums.back() > 0.2)
            strums.push_back (t);

    // Four seconds at 120 bpm are eight quarter notes: one strum every eighth note.
    ASSERT_GE (strums.size(), 12u) << output;
    const double tolerance = 0.01;   // quarter notes: 5 ms at this tempo
    for (size_t i = 0; i < strums.size(); ++i)
    {
        const double eighths = strums[i] * 2.0;
        EXPECT_NEAR (eighths, std::round (eighths), tolerance * 2.0) << "strum " << i << " at " << strums[i];
        if (i > 0)
            EXPECT_NEAR (strums[i] - strums[i - 1], 0.5, tolerance) << "strum " << i;
    }
}

TEST_F (GeneratorTiming, WithoutStrumModeThePatternKeyPlaysNoPattern)
{
    ASSERT_TRUE (enableMidiOut());

    juce::MidiMessageSequence input;
    input.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    input.addEvent (juce::MidiMessage::noteOff (1, 60), 480 * 16);
    const auto midiIn = writeMidi (input, "pattern.mid");
    const auto midiOut = home.getChildFile ("out.mid");

    juce::String output;
    ASSERT_EQ (runHost ({ "render", KGRT_BUNDLE_PATH, "--out", home.getChildFile ("out.wav").getFullPathName(),
                          "--playing", "--tempo", "120", "--seconds", "4", "--param", "18=0",
                          "--midi", midiIn.getFullPathName(), "--midi-out", midiOut.getFullPathName() },
                        output),
               0) << output;

    // Key 60 is played as one guitar note: no repeating strums.
    EXPECT_LE (noteOnQuarters (midiOut).size(), 2u) << output;
}

TEST_F (GeneratorTiming, TheRiffKeySwitchPlaysTheDefaultRiffInTime)
{
    ASSERT_TRUE (enableMidiOut());

    // Key switch 106 at a high velocity starts the riff player.
    juce::MidiMessageSequence input;
    input.addEvent (juce::MidiMessage::noteOn (1, 106, (juce::uint8) 100), 0);
    input.addEvent (juce::MidiMessage::noteOff (1, 106), 240);
    const auto midiIn = writeMidi (input, "riff.mid");
    const auto midiOut = home.getChildFile ("out.mid");

    juce::String output;
    ASSERT_EQ (runHost ({ "render", KGRT_BUNDLE_PATH, "--out", home.getChildFile ("out.wav").getFullPathName(),
                          "--playing", "--tempo", "120", "--seconds", "4", "--param", "41=1",
                          "--midi", midiIn.getFullPathName(), "--midi-out", midiOut.getFullPathName() },
                        output),
               0) << output;

    // The factory riff is an eighth-note arpeggio; with "R-Sync Toggle" on it
    // follows the host tempo: one note every eighth note from the start.
    const auto notes = noteOnQuarters (midiOut);
    ASSERT_GE (notes.size(), 12u) << output;
    for (size_t i = 0; i < notes.size(); ++i)
        EXPECT_NEAR (notes[i], 0.5 * (double) i, 0.01) << "note " << i;
}

TEST_F (GeneratorTiming, PatternStrumsLandOnTheBeatGridIdenticallyAtEveryBlockSize)
{
    ASSERT_TRUE (enableMidiOut());

    // Pattern key 60 in strum mode from quarter 1 (frame 24000: inside a
    // block of 512 and of 4096 frames) to quarter 9.
    const auto renders = renderEveryBlockPattern (keyFile (60, 1.0, 9.0), "18=1", 4.5);
    ASSERT_EQ (renders.size(), blockPatterns().size());

    for (size_t r = 0; r < renders.size(); ++r)
    {
        // A strum is a burst of note-ons a few milliseconds apart; its first
        // note marks the pattern step.
        std::vector<int64_t> strums;
        for (auto frame : renders[r].onFrames)
            if (strums.empty() || frame - strums.back() > framesPerQuarter / 5)
                strums.push_back (frame);
        EXPECT_EQ (strums.size(), 16u) << blockPatterns()[r].name;
        expectEighthGridFromQuarterOne (strums, blockPatterns()[r].name);
    }
    // Every string of every strum, and the sound, are the same whatever the blocks.
    expectIdentical (renders);
}

TEST_F (GeneratorTiming, TheDefaultRiffLoopsOverItsFourBarsOnTheBeatGridAtEveryBlockSize)
{
    ASSERT_TRUE (enableMidiOut());

    // The riff key switch at quarter 1, the riff following the host tempo.
    const auto renders = renderEveryBlockPattern (keyFile (106, 1.0, 1.5), "41=1", 10.0);
    ASSERT_EQ (renders.size(), blockPatterns().size());

    for (size_t r = 0; r < renders.size(); ++r)
    {
        // The factory riff is four bars of eighth notes: from the key on, a
        // note on every eighth note, bars 5 and after repeating bars 1 to 4.
        const auto name = blockPatterns()[r].name;
        const auto& notes = renders[r].onNotes;
        const size_t notesPerLoop = 4 * 8;
        EXPECT_EQ (notes.size(), (size_t) (2 * 19)) << name;
        expectEighthGridFromQuarterOne (renders[r].onFrames, name);
        for (size_t i = notesPerLoop; i < notes.size(); ++i)
            EXPECT_EQ (notes[i], notes[i - notesPerLoop]) << name << ", note " << i;
    }
    expectIdentical (renders);
}
