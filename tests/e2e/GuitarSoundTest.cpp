// What a guitarist hears from the default patch through the real bundle:
// a held note rings and keeps fading like a string, a released note's
// noises stay under the note, and the demo plays at a usable level with an
// electric guitar's upper-mid presence. Measured on renders of kgrt-host.

#include "GeneratedLibraryInstall.h"
#include "HostRunner.h"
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

TEST (GuitarSound, TheDemoPlaysLoudEnoughWithUpperMidPresence)
{
    // The demo riff through the default patch, as scripts/demo.sh renders it.
    installGeneratedLibrary();
    double rate = 0.0;
    const juce::File riff (KGRT_SOURCE_DIR "/scripts/demo-riff.mid");
    const auto x = guitarsound::renderLeft (riff, { "--tempo", "100", "--playing" }, rate, "demo.wav");
    ASSERT_FALSE (x.empty());

    float peak = 0.0f;
    for (auto v : x)
        peak = std::max (peak, std::abs (v));
    const double peakDb = juce::Decibels::gainToDecibels ((double) peak);
    const double rmsDb = guitarsound::levelDb (x, rate, 0.0, (double) x.size() / rate);
    EXPECT_LT (peakDb, -1.0) << "the peaks keep a decibel of headroom";
    EXPECT_GT (rmsDb, -31.0) << "the demo plays at " << rmsDb << " dBFS RMS";

    // An electric guitar's pickup puts presence at 2 to 4 kHz: not 30 dB
    // under the fundamentals' band, nor above it.
    const auto bands = guitarsound::bandLevelsDb (x, rate, { { 80.0, 400.0 }, { 2000.0, 4000.0 } });
    EXPECT_GT (bands[1] - bands[0], -24.0) << "2-4 kHz against 80-400 Hz";
    EXPECT_LT (bands[1] - bands[0], -6.0) << "2-4 kHz against 80-400 Hz";
}
