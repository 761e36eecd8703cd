// The performance generators played through the built bundle: the sequencer
// started by a pattern key in strum mode and the riff player started by its
// key switch send their notes to the MIDI output on the beat grid of the
// host tempo.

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

    int runHost (juce::StringArray arguments, juce::String& output)
    {
        arguments.insert (0, KGRT_HOST_PATH);
        juce::ChildProcess child;
        if (! child.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return -1;
        output = child.readAllProcessOutput();
        return child.waitForProcessToFinish (120000) ? (int) child.getExitCode() : -1;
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
    const auto key = keyFile (60, 1.0, 9.0);
    const int64_t keyFrame = framesPerQuarter;

    std::vector<Render> renders;
    for (const auto& blocks : blockPatterns())
    {
        Render render;
        juce::String output;
        auto options = blocks.options;
        options.addArray ({ "--param", "18=1" });
        ASSERT_TRUE (renderPlaying (key, options, 4.5, render, output)) << blocks.name << "\n" << output;

        // A strum is a burst of note-ons a few milliseconds apart; its first
        // note marks the pattern step. The first step falls ten frames after
        // the key, every later one on the eighth-note grid.
        std::vector<int64_t> strums;
        for (auto frame : render.onFrames)
            if (strums.empty() || frame - strums.back() > framesPerQuarter / 5)
                strums.push_back (frame);
        ASSERT_EQ (strums.size(), 16u) << blocks.name;
        EXPECT_EQ (strums[0], keyFrame + 10) << blocks.name;
        for (size_t i = 1; i < strums.size(); ++i)
            EXPECT_EQ (strums[i], keyFrame + (int64_t) i * framesPerQuarter / 2) << blocks.name << ", step " << i;
        renders.push_back (std::move (render));
    }

    // Every string of every strum, and the sound, are the same whatever the blocks.
    for (size_t r = 1; r < renders.size(); ++r)
    {
        const auto name = blockPatterns()[r].name;
        EXPECT_EQ (renders[r].onFrames, renders[0].onFrames) << name;
        EXPECT_EQ (renders[r].onNotes, renders[0].onNotes) << name;
        EXPECT_EQ (maxDifference (renders[r].audio, renders[0].audio), 0.0) << name;
    }
}

TEST_F (GeneratorTiming, TheDefaultRiffLoopsOverItsFourBarsOnTheBeatGridAtEveryBlockSize)
{
    ASSERT_TRUE (enableMidiOut());

    // The riff key switch at quarter 1, the riff following the host tempo.
    juce::MidiMessageSequence input;
    input.addEvent (juce::MidiMessage::noteOn (1, 106, (juce::uint8) 100), 480.0);
    input.addEvent (juce::MidiMessage::noteOff (1, 106), 480.0 + 240.0);
    const auto key = writeMidi (input, "riff.mid");
    const int64_t keyFrame = framesPerQuarter;

    std::vector<Render> renders;
    for (const auto& blocks : blockPatterns())
    {
        Render render;
        juce::String output;
        auto options = blocks.options;
        options.addArray ({ "--param", "41=1" });
        ASSERT_TRUE (renderPlaying (key, options, 10.0, render, output)) << blocks.name << "\n" << output;

        // The factory riff is four bars of eighth notes: from the key on, a
        // note on every eighth note, bars 5 and after repeating bars 1 to 4.
        const size_t notesPerLoop = 4 * 8;
        ASSERT_EQ (render.onFrames.size(), (size_t) (2 * 19)) << blocks.name;
        EXPECT_EQ (render.onFrames[0], keyFrame + 10) << blocks.name;
        for (size_t i = 1; i < render.onFrames.size(); ++i)
            EXPECT_EQ (render.onFrames[i], keyFrame + (int64_t) i * framesPerQuarter / 2) << blocks.name << ", note " << i;
        for (size_t i = notesPerLoop; i < render.onNotes.size(); ++i)
            EXPECT_EQ (render.onNotes[i], render.onNotes[i - notesPerLoop]) << blocks.name << ", note " << i;
        renders.push_back (std::move (render));
    }

    for (size_t r = 1; r < renders.size(); ++r)
        EXPECT_EQ (maxDifference (renders[r].audio, renders[0].audio), 0.0) << blockPatterns()[r].name;
}
