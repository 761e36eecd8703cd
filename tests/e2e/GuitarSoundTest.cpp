// What a guitarist hears from the default patch through the real bundle:
// a held note rings and keeps fading like a string, a released note's
// noises stay under the note, and the demo plays at a usable level with an
// electric guitar's upper-mid presence, and its loudest chord stays under
// full scale through every head. Measured on renders of kgrt-host.

#include "GeneratedLibraryInstall.h"
#include "HostRunner.h"
#include "params/LocalParameters.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace guitarsound
{
/** Left channel of a render of the bundle with its default settings and
    the given extra arguments; empty on failure. */
std::vector<float> renderLeft (const juce::File& midi, const juce::StringArray& extra, double& rate,
                               const juce::String& name)
{
    const auto wavFile = TestFolders::getRoot().getChildFile (name);
    juce::StringArray args { "render", HostRunner::bundle(), "--out", wavFile.getFullPathName(),
                             "--midi", midi.getFullPathName() };
    args.addArray (extra);
    const auto result = HostRunner::run (args);
    if (result.exitCode != 0)
    {
        ADD_FAILURE() << result.output;
        return {};
    }
    const auto audio = HostRunner::readWav (wavFile, rate);
    if (audio.getNumSamples() == 0)
    {
        ADD_FAILURE() << "no WAV file from the render";
        return {};
    }
    return { audio.getReadPointer (0), audio.getReadPointer (0) + audio.getNumSamples() };
}

/** dB of the mean square over [from, from + seconds). */
double levelDb (const std::vector<float>& x, double rate, double from, double seconds)
{
    const auto a = std::min (x.size(), (size_t) (from * rate));
    const auto b = std::min (x.size(), (size_t) ((from + seconds) * rate));
    double sum = 0.0;
    for (size_t i = a; i < b; ++i)
        sum += (double) x[i] * x[i];
    return 10.0 * std::log10 (sum / (double) std::max<size_t> (1, b - a) + 1e-30);
}

/** Energy in dB of each band (Hz pairs), summed over Hann-windowed blocks of the whole render. */
std::vector<double> bandLevelsDb (const std::vector<float>& x, double rate,
                                  const std::vector<std::pair<double, double>>& bands)
{
    constexpr int order = 13, size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> block (2 * size);
    std::vector<double> energy (bands.size(), 0.0);
    for (size_t start = 0; start + size <= x.size(); start += size / 2)
    {
        std::fill (block.begin(), block.end(), 0.0f);
        for (int i = 0; i < size; ++i)
        {
            const float hann = 0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / size);
            block[(size_t) i] = x[start + (size_t) i] * hann;
        }
        fft.performFrequencyOnlyForwardTransform (block.data());
        for (int bin = 1; bin < size / 2; ++bin)
        {
            const double hz = bin * rate / size;
            for (size_t b = 0; b < bands.size(); ++b)
                if (hz >= bands[b].first && hz < bands[b].second)
                    energy[b] += (double) block[(size_t) bin] * block[(size_t) bin];
        }
    }
    std::vector<double> result;
    for (auto e : energy)
        result.push_back (10.0 * std::log10 (e + 1e-30));
    return result;
}

double peakDb (const std::vector<float>& x)
{
    float peak = 0.0f;
    for (auto v : x)
        peak = std::max (peak, std::abs (v));
    return juce::Decibels::gainToDecibels ((double) peak, -300.0);
}

/** A session state with another head and cabinet: neither is a host
    parameter, so they travel in a state as a user's preset would. */
juce::File stateWithHead (int head, int cabinet)
{
    juce::String error;
    const auto file = HostRunner::writeEditedState (
        TestFolders::getRoot().getChildFile ("guitar-head-" + juce::String (head) + ".bin"),
        [head, cabinet] (juce::XmlElement& state)
        {
            KNGParameterList names (nullptr, nullptr, nullptr);
            int found = 0;
            for (auto* p : state.getChildWithTagNameIterator ("Parameter"))
            {
                const auto name = p->getStringAttribute ("Name");
                if (name == "AMP-Type-Index" || name == "AMP-Cabinet Type Index")
                {
                    const int id = name == "AMP-Type-Index" ? 206 : 283;
                    p->setAttribute ("Value", names.convertParameterToString (id, (float) (id == 206 ? head : cabinet)));
                    ++found;
                }
            }
            return found == 2;
        },
        error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return file;
}

juce::File noteFile (int key, double heldSeconds, int offVelocity, const juce::String& name)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (1, key, (juce::uint8) offVelocity), heldSeconds * 1920.0);   // 120 bpm
    return HostRunner::writeMidiFile (track, TestFolders::getRoot().getChildFile (name));
}
} // namespace guitarsound

TEST (GuitarSound, AHeldLowEKeepsFadingForSixSeconds)
{
    // A plucked string fades for as long as it rings: no level where it
    // stops falling and holds, as a sample's loop would if it came early.
    installGeneratedLibrary();
    double rate = 0.0;
    const auto midi = guitarsound::noteFile (40, 6.5, 0, "held-e.mid");
    const auto x = guitarsound::renderLeft (midi, { "--seconds", "6.5" }, rate, "held-e.wav");
    ASSERT_FALSE (x.empty());

    // The attack is the loudest tenth of a second of the first half second
    // (the cabinet's response and the head's compression shape the pluck);
    // from then on every half second is quieter than the one before.
    double attack = -200.0;
    for (double t = 0.0; t < 0.41; t += 0.05)
        attack = std::max (attack, guitarsound::levelDb (x, rate, t, 0.1));
    double previous = guitarsound::levelDb (x, rate, 0.4, 0.1);
    EXPECT_LE (previous, attack);
    for (double t = 1.0; t < 6.01; t += 0.5)
    {
        const double level = guitarsound::levelDb (x, rate, t - 0.1, 0.1);
        EXPECT_LT (level, previous - 1.5) << "no fall between " << t - 0.5 << " s and " << t << " s";
        previous = level;
    }
    EXPECT_LT (previous, attack - 40.0) << "over 6 s the low E falls from " << attack << " dB to " << previous << " dB";
    EXPECT_GT (attack, -40.0) << "the note sounds";
}

TEST (GuitarSound, AReleasedNotesNoisesLieUnderTheNote)
{
    // A lifted finger makes the string release sound and the fret noise.
    // The noises alone are what the default render has more than a render
    // with their gains at zero; they stay well under what was left of the
    // note a second after it was played.
    installGeneratedLibrary();
    for (int key : { 47, 57, 69 })
    {
        const auto midi = guitarsound::noteFile (key, 1.0, 64, "released-" + juce::String (key) + ".mid");
        double rate = 0.0;
        const auto withNoises = guitarsound::renderLeft (midi, { "--seconds", "2.0" }, rate, "released.wav");
        const juce::StringArray quiet { "--seconds", "2.0", "--param", "10=0", "--param", "12=0" };
        const auto without = guitarsound::renderLeft (midi, quiet, rate, "released-quiet.wav");
        ASSERT_FALSE (withNoises.empty());
        ASSERT_EQ (withNoises.size(), without.size());

        std::vector<float> noises (withNoises.size());
        for (size_t i = 0; i < noises.size(); ++i)
            noises[i] = withNoises[i] - without[i];
        const double note = guitarsound::levelDb (without, rate, 0.95, 0.05);
        double loudest = -300.0;
        for (double t = 1.0; t < 1.4; t += 0.02)
            loudest = std::max (loudest, guitarsound::levelDb (noises, rate, t, 0.02));
        EXPECT_GT (loudest, -120.0) << "key " << key << ": the release noises play";
        EXPECT_LT (loudest, note - 12.0) << "key " << key << ": noises at " << loudest << " dB after a note at "
                                         << note << " dB";
    }
}

TEST (GuitarSound, TheDemoPlaysAtAnInstrumentsLevelWithUpperMidPresence)
{
    // The demo riff through the default patch, as scripts/demo.sh renders it:
    // as loud as an instrument plug-in plays (about -20 dBFS RMS) with a
    // decibel of headroom over its peaks.
    installGeneratedLibrary();
    double rate = 0.0;
    const juce::File riff (KGRT_SOURCE_DIR "/scripts/demo-riff.mid");
    const auto x = guitarsound::renderLeft (riff, { "--tempo", "100", "--playing" }, rate, "demo.wav");
    ASSERT_FALSE (x.empty());

    const double peakDb = guitarsound::peakDb (x);
    const double rmsDb = guitarsound::levelDb (x, rate, 0.0, (double) x.size() / rate);
    EXPECT_LT (peakDb, -1.0) << "the peaks keep a decibel of headroom";
    EXPECT_GT (rmsDb, -23.0) << "the demo plays at " << rmsDb << " dBFS RMS";
    EXPECT_LT (rmsDb, -17.0) << "the demo plays at " << rmsDb << " dBFS RMS";

    // An electric guitar's pickup puts presence at 2 to 4 kHz: about 20 dB
    // under the fundamentals' band, not 30 dB under it, nor above it.
    const auto bands = guitarsound::bandLevelsDb (x, rate, { { 80.0, 400.0 }, { 2000.0, 4000.0 } });
    EXPECT_GT (bands[1] - bands[0], -21.0) << "2-4 kHz against 80-400 Hz";
    EXPECT_LT (bands[1] - bands[0], -6.0) << "2-4 kHz against 80-400 Hz";
}

TEST (GuitarSound, TheLoudestChordStaysUnderFullScaleThroughEveryHead)
{
    // Six strings struck together at velocity 127, the loudest a player
    // gets from the default patch, through each head with the cabinet its
    // page picks for it: the clean heads play it unclipped, the driven ones
    // hold it in range.
    installGeneratedLibrary();
    juce::MidiMessageSequence track;
    for (int note : { 40, 47, 52, 56, 59, 64 })
    {
        track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0.0);
        track.addEvent (juce::MidiMessage::noteOff (1, note), 1920.0);
    }
    const auto midi = HostRunner::writeMidiFile (track, TestFolders::getRoot().getChildFile ("chord-127.mid"));

    constexpr int defaultCabinets[] = { 0, 1, 2, 3, 5, 6 };
    for (int head = 0; head < 6; ++head)
    {
        const auto state = guitarsound::stateWithHead (head, defaultCabinets[head]);
        ASSERT_TRUE (state.existsAsFile());
        double rate = 0.0;
        const auto x = guitarsound::renderLeft (midi, { "--seconds", "2.5", "--load-state", state.getFullPathName() },
                                                rate, "chord-127-" + juce::String (head) + ".wav");
        ASSERT_FALSE (x.empty());
        const double peakDb = guitarsound::peakDb (x);
        EXPECT_LT (peakDb, -0.5) << "head " << head << " peaks at " << peakDb << " dBFS";
        EXPECT_GT (peakDb, -30.0) << "head " << head << " plays the chord";
    }
}
