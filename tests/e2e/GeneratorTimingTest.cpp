// The performance generators played through the built bundle: the sequencer
// started by a pattern key in strum mode and the riff player started by its
// key switch send their notes to the MIDI output on the beat grid of the
// host tempo.

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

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
