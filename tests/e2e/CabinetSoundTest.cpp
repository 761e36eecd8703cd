// The amplifier's cabinet and room as a user hears them through the real
// bundle: a cabinet, microphone or room plays as loud at every host rate,
// and a restored session plays them from its first frame, as a bounce
// started right after a project opens does. Measured on renders of kgrt-host.

#include "GeneratedLibraryInstall.h"
#include "HostRunner.h"
#include "params/LocalParameters.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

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
    // One saved session per listening: each costs a render of its own.
    static std::map<juce::String, juce::File> written;
    if (const auto found = written.find (l.name()); found != written.end() && found->second.existsAsFile())
        return found->second;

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
    if (error.isEmpty())
        written[l.name()] = state;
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

/** One render of a restored session, as a host bounces it. */
struct FirstBlockCase
{
    Listening listening;
    double rate;
    int block;

    juce::String name() const
    {
        return listening.name() + "-" + juce::String ((int) rate) + "-" + juce::String (block);
    }
};

/** The first 50 ms of one note (an open E) struck `atSeconds` into a render
    of the case's session, both channels one after the other; empty on failure. */
std::vector<float> noteStart (const FirstBlockCase& c, double atSeconds)
{
    const auto tag = c.name() + "-at" + juce::String (atSeconds, 1);
    juce::MidiMessageSequence track;
    const double startTick = atSeconds * 2.0 * 960.0;   // 120 bpm
    track.addEvent (juce::MidiMessage::noteOn (1, 52, (juce::uint8) 100), startTick);
    track.addEvent (juce::MidiMessage::noteOff (1, 52), startTick + 960.0);
    const auto midi = HostRunner::writeMidiFile (track, TestFolders::getRoot().getChildFile ("first-" + tag + ".mid"));
    const auto wav = TestFolders::getRoot().getChildFile ("first-" + tag + ".wav");
    const juce::StringArray args { "render", HostRunner::bundle(), "--out", wav.getFullPathName(), "--midi",
                                   midi.getFullPathName(), "--seconds", juce::String (atSeconds + 0.1),
                                   "--rate", juce::String ((int) c.rate), "--block", juce::String (c.block),
                                   "--param", juce::String (idEffectsOn) + "=0",
                                   "--load-state", writeState (c.listening).getFullPathName() };
    const auto result = HostRunner::run (args);
    if (result.exitCode != 0)
    {
        ADD_FAILURE() << result.output;
        return {};
    }
    double rate = 0.0;
    const auto audio = HostRunner::readWav (wav, rate);
    const int from = (int) std::floor (atSeconds * c.rate), length = (int) (0.05 * c.rate);
    if (rate != c.rate || audio.getNumSamples() < from + length)
    {
        ADD_FAILURE() << "the render is too short or at another rate";
        return {};
    }
    std::vector<float> start;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        start.insert (start.end(), audio.getReadPointer (ch, from), audio.getReadPointer (ch, from) + length);
    return start;
}

double energy (const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += (double) v * v;
    return sum;
}

/** The sessions heard: every cabinet (none of them the default entry) at
    44.1 kHz in 4096-frame blocks, where the responses used to be faded in;
    the room and one cabinet at every rate and block size. */
std::vector<FirstBlockCase> firstBlockCases()
{
    std::vector<FirstBlockCase> cases;
    for (int cab = 0; cab < 7; ++cab)
        cases.push_back ({ { cab, 0, false }, 44100.0, 4096 });
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int block : { 32, 256, 512, 1024, 4096 })
        {
            cases.push_back ({ { 0, 1, true }, rate, block });
            if (rate != 44100.0 || block != 4096)
                cases.push_back ({ { 3, 0, false }, rate, block });
        }
    return cases;
}

// A session restored and bounced at once: the note on its first frame
// comes out of the session's cabinet, microphone and room, as the same note
// does a second later; not out of the default cabinet fading over, nor a
// room that passes the dry guitar until its response arrives.
TEST (CabinetSound, ANoteOnARestoredSessionsFirstFrameSoundsAsItDoesLater)
{
    installGeneratedLibrary();
    for (const auto& c : firstBlockCases())
    {
        SCOPED_TRACE (c.name().toStdString());
        const auto first = noteStart (c, 0.0);
        const auto later = noteStart (c, 1.0);
        ASSERT_EQ (first.size(), later.size());
        const double reference = energy (later);
        ASSERT_GT (reference, 0.0) << "the note is heard";
        std::vector<float> difference (first.size());
        for (size_t i = 0; i < first.size(); ++i)
            difference[i] = first[i] - later[i];
        EXPECT_NEAR (10.0 * std::log10 (energy (first) / reference), 0.0, 0.3) << "level against the later note, dB";
        EXPECT_LT (10.0 * std::log10 (std::max (1.0e-30, energy (difference)) / reference), -30.0)
            << "waveform difference against the later note, dB";
    }
}
} // namespace cabinetsound
