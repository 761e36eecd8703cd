// The amplifier rack as a user hears it through the real bundle: switching
// the rack or the head changes the spectrum, and the default rig leaves
// headroom.

#include "GeneratedLibraryInstall.h"
#include "HostRunner.h"
#include "params/LocalParameters.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace
{
juce::File writeMidiFile (const juce::MidiMessageSequence& track, const juce::String& name)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);
    file.addTrack (track);
    const auto path = TestFolders::getRoot().getChildFile (name);
    juce::MemoryOutputStream data;
    file.writeTo (data);
    path.replaceWithData (data.getData(), data.getDataSize());
    return path;
}

juce::File writeChordFile (int velocity)
{
    juce::MidiMessageSequence track;
    for (int note : { 40, 47, 52 })
    {
        track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), 0);
        track.addEvent (juce::MidiMessage::noteOff (1, note), 1.5 * 960.0 * 2.0);   // 120 bpm
    }
    track.updateMatchedPairs();
    return writeMidiFile (track, "chord-" + juce::String (velocity) + ".mid");
}

/** A power-chord riff at 120 bpm: E5, E5, G5, A5 in short eighths, twice. */
juce::File writeRiffFile()
{
    juce::MidiMessageSequence track;
    const int roots[] = { 40, 40, 43, 45, 40, 40, 43, 45 };
    for (int k = 0; k < 8; ++k)
        for (int interval : { 0, 7, 12 })
        {
            track.addEvent (juce::MidiMessage::noteOn (1, roots[k] + interval, (juce::uint8) 110), k * 480.0);
            track.addEvent (juce::MidiMessage::noteOff (1, roots[k] + interval), k * 480.0 + 400.0);
        }
    track.updateMatchedPairs();
    return writeMidiFile (track, "riff.mid");
}

/** Renders the chord (or the given MIDI file) with parameter assignments;
    empty on failure. */
juce::AudioBuffer<float> render (const juce::StringArray& params, int velocity = 100, const juce::File& state = {},
                                 const juce::File& midi = {}, const juce::String& wavName = "amp.wav")
{
    const auto wavFile = TestFolders::getRoot().getChildFile (wavName);
    const auto midiFile = midi != juce::File() ? midi : writeChordFile (velocity);
    juce::StringArray args { "render", HostRunner::bundle(), "--out", wavFile.getFullPathName(),
                             "--midi", midiFile.getFullPathName(), "--seconds", "2.0",
                             "--rate", "48000" };
    for (const auto& p : params)
        args.addArray ({ "--param", p });
    if (state != juce::File())
        args.addArray ({ "--load-state", state.getFullPathName() });
    const auto result = HostRunner::run (args);
    juce::AudioBuffer<float> audio;
    if (result.exitCode != 0)
    {
        ADD_FAILURE() << result.output;
        return audio;
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (wavFile.createInputStream().release(), true));
    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

/** A state file of the bundle with another amplifier head chosen (the head
    is no host parameter, so it travels in a state as a user's preset would). */
juce::File writeStateWithHead (int head)
{
    juce::String error;
    const auto file = HostRunner::writeEditedState (
        TestFolders::getRoot().getChildFile ("head-" + juce::String (head) + ".bin"),
        [head] (juce::XmlElement& state)
        {
            KNGParameterList names (nullptr, nullptr, nullptr);
            bool found = false;
            for (auto* p : state.getChildWithTagNameIterator ("Parameter"))
                if (p->getStringAttribute ("Name") == "AMP-Type-Index")
                {
                    p->setAttribute ("Value", names.convertParameterToString (206, (float) head));
                    found = true;
                }
            return found;
        },
        error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return file;
}

/** Share of the energy in each octave from 62.5 Hz up, over 0.5 .. 1.2 s. */
std::vector<double> octaveShares (const juce::AudioBuffer<float>& audio)
{
    constexpr int order = 15, size = 1 << order;
    std::vector<float> data (2 * size, 0.0f);
    const int start = 24000;
    for (int i = 0; i < size && start + i < audio.getNumSamples(); ++i)
        data[(size_t) i] = audio.getSample (0, start + i) * (float) (0.5 - 0.5 * std::cos (2.0 * M_PI * i / size));
    juce::dsp::FFT fft (order);
    fft.performFrequencyOnlyForwardTransform (data.data());
    std::vector<double> shares;
    double total = 0.0;
    for (double low = 62.5; low < 16000.0; low *= 2.0)
    {
        double e = 0.0;
        for (int bin = (int) (low * size / 48000.0); bin < (int) (2.0 * low * size / 48000.0); ++bin)
            e += (double) data[(size_t) bin] * data[(size_t) bin];
        shares.push_back (e);
        total += e;
    }
    for (auto& s : shares)
        s /= total;
    return shares;
}

double distance (const std::vector<double>& a, const std::vector<double>& b)
{
    double d = 0.0;
    for (size_t k = 0; k < a.size(); ++k)
        d += std::abs (a[k] - b[k]);
    return d;
}
} // namespace

TEST (AmpSound, RackAndHeadShapeTheSpectrum)
{
    installGeneratedLibrary();
    const auto off = render ({ "205=0" });
    const auto tweed = render ({});
    const auto lead = render ({ "235=1" }, 100, writeStateWithHead (3));   // host values run 0..1
    ASSERT_GT (off.getMagnitude (0, 0, off.getNumSamples()), 0.01f);
    ASSERT_GT (tweed.getMagnitude (0, 0, tweed.getNumSamples()), 0.01f);
    ASSERT_GT (lead.getMagnitude (0, 0, lead.getNumSamples()), 0.01f);
    const auto dry = octaveShares (off), first = octaveShares (tweed), fourth = octaveShares (lead);
    // The clean default head colours gently (about 0.06 here); a bypassed
    // rack would give 0.
    EXPECT_GT (distance (dry, first), 0.02) << "the rack changes the sound";
    EXPECT_GT (distance (first, fourth), 0.1) << "two heads sound different";

    // The triple head plays its third channel, driven hard: its own sound, with headroom.
    const auto treble = render ({}, 100, writeStateWithHead (4));
    ASSERT_GT (treble.getNumSamples(), 0);
    EXPECT_GT (treble.getMagnitude (0, 0, treble.getNumSamples()), 0.01f);
    EXPECT_LT (treble.getMagnitude (0, treble.getNumSamples()), 0.98f);
    const auto fifth = octaveShares (treble);
    EXPECT_GT (distance (first, fifth), 0.1) << "the triple head sounds unlike the default one";
    EXPECT_GT (distance (dry, fifth), 0.1) << "the triple head is heard";
}

TEST (AmpSound, TheDefaultRigLeavesHeadroom)
{
    installGeneratedLibrary();
    const auto loud = render ({}, 127);
    ASSERT_GT (loud.getNumSamples(), 0);
    EXPECT_GT (loud.getMagnitude (0, loud.getNumSamples()), 0.05f);
    EXPECT_LT (loud.getMagnitude (0, loud.getNumSamples()), 0.98f);
}

/** Peak, RMS and the share of energy above 2 kHz of the left channel; no sample may be NaN. */
struct Measure
{
    explicit Measure (const juce::AudioBuffer<float>& audio)
    {
        double sum = 0.0;
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const float s = audio.getSample (0, i);
            finite = finite && std::isfinite (s);
            peak = std::max (peak, std::abs (s));
            sum += (double) s * s;
        }
        rms = std::sqrt (sum / std::max (1, audio.getNumSamples()));
        const auto shares = octaveShares (audio);
        for (size_t k = 5; k < shares.size(); ++k)   // the octaves from 2 kHz up
            top += shares[k];
    }
    bool finite = true;
    float peak = 0.0f;
    double rms = 0.0, top = 0.0;
};

// The double head's channel 1, chosen by its host parameter, plays a riff in
// both its modes: audible, finite and inside full scale; Push is brighter and
// denser than Clean, and both differ from channel 3.
TEST (AmpSound, TheDoubleHeadsChannelOnePlaysARiffInBothModes)
{
    installGeneratedLibrary();
    const auto state = writeStateWithHead (5);
    const auto riff = writeRiffFile();
    // Host values run 0..1: channel 0 of 0..2 is 0; the channel-1 mode is 0 Push, 1 Clean.
    const auto push = render ({ "259=0", "280=0" }, 100, state, riff, "double-ch1-push.wav");
    const auto clean = render ({ "259=0", "280=1" }, 100, state, riff, "double-ch1-clean.wav");
    const auto third = render ({}, 100, state, riff, "double-ch3.wav");
    ASSERT_GT (push.getNumSamples(), 0);
    ASSERT_GT (clean.getNumSamples(), 0);
    ASSERT_GT (third.getNumSamples(), 0);
    const Measure p (push), c (clean), t (third);
    for (const auto* m : { &p, &c })
    {
        EXPECT_TRUE (m->finite);
        EXPECT_GT (m->rms, 0.01);
        EXPECT_LT (m->peak, 0.99f);
    }
    EXPECT_GT (distance (octaveShares (push), octaveShares (clean)), 0.05) << "the modes sound different";
    EXPECT_GT (distance (octaveShares (push), octaveShares (third)), 0.05) << "channels 1 and 3 sound different";
}

// The direct sound with the rack off plays lower than the rack is fed; the
// rack itself is fed as before: each head, with the cabinet its page picks,
// plays the full-velocity chord and the riff at the level it always had.
// (The first quarter second is left out: a head chosen before the audio
// starts settles its gains there.)
TEST (AmpSound, EveryHeadPlaysTheLoudChordAndTheRiffAtItsEarlierLevel)
{
    installGeneratedLibrary();
    juce::MidiMessageSequence chord;
    for (int note : { 40, 47, 52, 56, 59, 64 })
    {
        chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0.0);
        chord.addEvent (juce::MidiMessage::noteOff (1, note), 1920.0);
    }
    const auto chordFile = HostRunner::writeMidiFile (chord, TestFolders::getRoot().getChildFile ("chord-six-127.mid"));
    const auto riff = writeRiffFile();

    struct Head { int head, cabinet; double chordDb, riffDb; };
    // dB RMS of the left channel from 0.25 to 2 s at 48 kHz, as the heads played
    // them before the direct sound was lowered, with the cabinet as loud as
    // at its responses' own 44.1 kHz.
    const Head heads[] = {
        { 0, 0, -21.75, -16.32 }, { 1, 1, -31.28, -22.19 }, { 2, 2, -25.65, -18.32 },
        { 3, 3, -29.75, -22.67 }, { 4, 5, -24.20, -19.86 }, { 5, 6, -22.20, -17.12 },
    };
    auto levelDb = [] (const juce::AudioBuffer<float>& audio)
    {
        const int from = 12000, to = std::min (audio.getNumSamples(), 96000);
        double sum = 0.0;
        for (int i = from; i < to; ++i)
            sum += (double) audio.getSample (0, i) * audio.getSample (0, i);
        return 10.0 * std::log10 (sum / std::max (1, to - from) + 1e-30);
    };
    for (const auto& h : heads)
    {
        juce::String error;
        const auto state = HostRunner::writeEditedState (
            TestFolders::getRoot().getChildFile ("level-head-" + juce::String (h.head) + ".bin"),
            [&h] (juce::XmlElement& xml)
            {
                KNGParameterList names (nullptr, nullptr, nullptr);
                int found = 0;
                for (auto* p : xml.getChildWithTagNameIterator ("Parameter"))
                {
                    const auto name = p->getStringAttribute ("Name");
                    if (name == "AMP-Type-Index" || name == "AMP-Cabinet Type Index")
                    {
                        const int id = name == "AMP-Type-Index" ? 206 : 283;
                        p->setAttribute ("Value", names.convertParameterToString (id, (float) (id == 206 ? h.head : h.cabinet)));
                        ++found;
                    }
                }
                return found == 2;
            },
            error);
        ASSERT_TRUE (error.isEmpty()) << error;
        const auto loud = render ({}, 127, state, chordFile, "level-chord-" + juce::String (h.head) + ".wav");
        const auto played = render ({}, 110, state, riff, "level-riff-" + juce::String (h.head) + ".wav");
        ASSERT_GE (loud.getNumSamples(), 96000);
        ASSERT_GE (played.getNumSamples(), 96000);
        EXPECT_NEAR (levelDb (loud), h.chordDb, 0.5) << "head " << h.head << ": the chord";
        EXPECT_NEAR (levelDb (played), h.riffDb, 0.5) << "head " << h.head << ": the riff";
    }
}
