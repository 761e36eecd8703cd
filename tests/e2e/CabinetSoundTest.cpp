// The amplifier's cabinet and room as a user hears them through the real
// bundle: a cabinet, microphone or room plays as loud at every host rate.
// Measured on renders of kgrt-host.

#include "GeneratedLibraryInstall.h"
#include "HostRunner.h"
#include "params/LocalParameters.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace cabinetsound
{
constexpr int idEffectsOn = 60, idMic1 = 281, idCabinet = 283, idMic1Mute = 431, idRoomMute = 433;

/** What is heard: the first microphone on a cabinet, or the room alone. */
struct Listening
{
    int cabinet, microphone;
    bool room;

    juce::String name() const
    {
        return "cab" + juce::String (cabinet) + "-mic" + juce::String (microphone) + (room ? "-room" : "");
    }
};

/** A saved session with the cabinet and microphone chosen and the first
    microphone or the room unmuted. */
juce::File writeState (const Listening& l)
{
    const auto file = TestFolders::getRoot().getChildFile ("cabinet-" + l.name() + ".bin");
    juce::String error;
    const auto state = HostRunner::writeEditedState (file, [l] (juce::XmlElement& xml) {
        KNGParameterList names (nullptr, nullptr, nullptr);
        const std::map<juce::String, juce::String> values {
            { "AMP-Cabinet Type Index", names.convertParameterToString (idCabinet, (float) l.cabinet) },
            { "AMP-Cabinet Mic1 Index", names.convertParameterToString (idMic1, (float) l.microphone) },
            { "AMP-Cabinet Mic1 Mute", names.convertParameterToString (idMic1Mute, l.room ? 1.0f : 0.0f) },
            { "AMP-Cabinet Room Mute", names.convertParameterToString (idRoomMute, l.room ? 0.0f : 1.0f) } };
        return HostRunner::setStateParameters (xml, values) == 4;
    }, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return state;
}

/** A chord held for a second and a half, at 120 bpm. */
juce::File writeChord()
{
    juce::MidiMessageSequence track;
    for (int note : { 40, 47, 52 })
    {
        track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        track.addEvent (juce::MidiMessage::noteOff (1, note), 3.0 * 960.0);
    }
    return HostRunner::writeMidiFile (track, TestFolders::getRoot().getChildFile ("cabinet-chord.mid"));
}

/** The RMS level in dB of both channels over 0.1 .. 1.4 s of the chord
    rendered at the host rate with the effects off; -200 on failure. */
double levelDb (double hostRate, const Listening& l)
{
    const auto wav = TestFolders::getRoot().getChildFile ("cabinet-" + juce::String ((int) hostRate) + "-" + l.name() + ".wav");
    const juce::StringArray args { "render", HostRunner::bundle(), "--out", wav.getFullPathName(), "--midi",
                                   writeChord().getFullPathName(), "--seconds", "2.0", "--rate", juce::String ((int) hostRate),
                                   "--param", juce::String (idEffectsOn) + "=0",
                                   "--load-state", writeState (l).getFullPathName() };
    const auto result = HostRunner::run (args);
    if (result.exitCode != 0)
    {
        ADD_FAILURE() << result.output;
        return -200.0;
    }
    double rate = 0.0;
    const auto audio = HostRunner::readWav (wav, rate);
    EXPECT_EQ (rate, hostRate);
    const int from = (int) (0.1 * hostRate), to = std::min (audio.getNumSamples(), (int) (1.4 * hostRate));
    double sum = 0.0;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = from; i < to; ++i)
            sum += (double) audio.getSample (c, i) * audio.getSample (c, i);
    const double count = (double) std::max (1, audio.getNumChannels() * (to - from));
    return 10.0 * std::log10 (std::max (1.0e-20, sum / count));
}

// The cabinet and room responses are recorded at 44100 Hz: at another host
// rate the guitar must come out of them as loud as at their own rate.
TEST (CabinetSound, ACabinetAndTheRoomAreAsLoudAtEveryHostRate)
{
    installGeneratedLibrary();
    const Listening cases[] = { { 0, 1, false }, { 3, 0, false }, { 6, 6, false }, { 2, 2, false }, { 0, 1, true } };
    for (const auto& l : cases)
    {
        SCOPED_TRACE (l.name().toStdString());
        const double atOwnRate = levelDb (44100.0, l);
        EXPECT_GT (atOwnRate, -50.0) << "the chord is heard";
        for (double hostRate : { 48000.0, 96000.0 })
            EXPECT_NEAR (levelDb (hostRate, l), atOwnRate, 0.3) << "at " << hostRate << " Hz, dB";
    }
}
} // namespace cabinetsound
