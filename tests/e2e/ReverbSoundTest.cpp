// The reverb as a user hears it through the real bundle: a room is as loud
// against the dry guitar at every host rate. Measured on renders of kgrt-host.

#include "GeneratedLibraryInstall.h"
#include "HostRunner.h"
#include "params/LocalParameters.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace reverbsound
{
constexpr int idEffectsOn = 60, idReverbOn = 195, idReverbType = 198;

/** A saved session with the reverb on or off and the given room. */
juce::File writeState (int type, bool reverbOn)
{
    const auto file = TestFolders::getRoot().getChildFile ("reverb-" + juce::String (type) + (reverbOn ? "-on" : "-off") + ".bin");
    juce::String error;
    const auto state = HostRunner::writeEditedState (file, [type, reverbOn] (juce::XmlElement& xml) {
        KNGParameterList names (nullptr, nullptr, nullptr);
        const std::map<juce::String, juce::String> values {
            { "FX-Reverb-Toggle", names.convertParameterToString (idReverbOn, reverbOn ? 1.0f : 0.0f) },
            { "FX-Reverb-IRType", names.convertParameterToString (idReverbType, (float) type) } };
        return HostRunner::setStateParameters (xml, values) == 2;
    }, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return state;
}

/** A chord held for a second and let go, at 120 bpm. */
juce::File writeChord()
{
    juce::MidiMessageSequence track;
    for (int note : { 40, 47, 52, 55 })
    {
        track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        track.addEvent (juce::MidiMessage::noteOff (1, note), 2.0 * 960.0);
    }
    return HostRunner::writeMidiFile (track, TestFolders::getRoot().getChildFile ("reverb-chord.mid"));
}

/** Both channels of a render at the host rate with the effects on and the
    reverb on or off; empty on failure. */
juce::AudioBuffer<float> render (double hostRate, int type, bool reverbOn)
{
    const auto wav = TestFolders::getRoot().getChildFile ("reverb-" + juce::String ((int) hostRate) + "-" + juce::String (type)
                                                          + (reverbOn ? "-on" : "-off") + ".wav");
    const juce::StringArray args { "render", HostRunner::bundle(), "--out", wav.getFullPathName(), "--midi",
                                   writeChord().getFullPathName(), "--seconds", "3.5", "--rate", juce::String ((int) hostRate),
                                   "--param", juce::String (idEffectsOn) + "=1",
                                   "--load-state", writeState (type, reverbOn).getFullPathName() };
    const auto result = HostRunner::run (args);
    if (result.exitCode != 0)
    {
        ADD_FAILURE() << result.output;
        return {};
    }
    double rate = 0.0;
    auto audio = HostRunner::readWav (wav, rate);
    EXPECT_EQ (rate, hostRate);
    return audio;
}

double energy (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>* minus = nullptr)
{
    double sum = 0.0;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const double x = (double) a.getSample (c, i) - (minus != nullptr ? (double) minus->getSample (c, i) : 0.0);
            sum += x * x;
        }
    return sum;
}

/** The reverb's return against the dry guitar, in dB: what switching the
    reverb on adds to the render, against the render without it. */
double wetAgainstDryDb (double hostRate, int type)
{
    const auto wet = render (hostRate, type, true), dry = render (hostRate, type, false);
    if (wet.getNumSamples() == 0 || wet.getNumSamples() != dry.getNumSamples())
    {
        ADD_FAILURE() << "renders of " << wet.getNumSamples() << " and " << dry.getNumSamples() << " frames";
        return 0.0;
    }
    const double dryEnergy = energy (dry);
    EXPECT_GT (dryEnergy / (dry.getNumChannels() * dry.getNumSamples()), 1.0e-6) << "the chord sounds";
    return 10.0 * std::log10 (energy (wet, &dry) / dryEnergy);
}

// The responses are made at 44100 Hz, and a host at 48000 or 96000 Hz runs
// the effects at 48000 Hz: the room must come out as loud against the dry
// signal there as at the responses' own rate.
TEST (ReverbSound, ARoomIsAsLoudAgainstTheDryGuitarAtEveryHostRate)
{
    installGeneratedLibrary();
    for (int type : { 0, 2 })
    {
        SCOPED_TRACE ("room type " + std::to_string (type));
        const double atOwnRate = wetAgainstDryDb (44100.0, type);
        EXPECT_GT (atOwnRate, -40.0) << "the reverb is heard";
        for (double hostRate : { 48000.0, 96000.0 })
            EXPECT_NEAR (wetAgainstDryDb (hostRate, type), atOwnRate, 0.3) << "at " << hostRate << " Hz, dB";
    }
}
} // namespace reverbsound
