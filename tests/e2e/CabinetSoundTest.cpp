// The amplifier's cabinet mixer as a user hears it through the real bundle:
// a cabinet, microphone or room plays as loud at every host rate, a restored
// session plays them from its first frame (as a bounce started right after a
// project opens does), the DI channel carries the guitar padded under the
// amplifier-off output, and the DI blended with the first microphone under
// every head, like the amplifier-off output, leaves headroom over the
// loudest chords at every host rate and the demo riff. Measured on renders
// of kgrt-host.

#include "GeneratedLibraryInstall.h"
#include "HostRunner.h"
#include "params/LocalParameters.h"
#include "support/TestFolders.h"
#include "support/SoundsAlike.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace cabinetsound
{
constexpr int idEffectsOn = 60, idAmpOn = 205, idHead = 206, idMic1 = 281, idCabinet = 283, idDIGain = 292,
              idMic1Mute = 431, idRoomMute = 433, idDIMute = 434;

/** What is heard: the first microphone on a cabinet, or the room alone,
    through a head (the default one unless told). */
struct Listening
{
    int cabinet, microphone;
    bool room;
    int head = 0;

    juce::String name() const
    {
        return "cab" + juce::String (cabinet) + "-mic" + juce::String (microphone) + (room ? "-room" : "")
               + (head != 0 ? "-head" + juce::String (head) : "");
    }
};

/** A saved session with the head, cabinet and microphone chosen, the first
    microphone or the room unmuted and the effects rack off. */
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
            { "AMP-Cabinet Room Mute", names.convertParameterToString (idRoomMute, l.room ? 0.0f : 1.0f) },
            { "FX-Bypassed", names.convertParameterToString (idEffectsOn, 0.0f) },
            { "AMP-Type-Index", names.convertParameterToString (idHead, (float) l.head) } };
        return HostRunner::setStateParameters (xml, values) == (int) values.size();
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

/** A saved session with a head and the cabinet its page picks for it, the DI
    channel switched on beside the first microphone (or alone, the
    microphone muted) and, when given, the DI's gain. */
juce::File writeDIState (int head, int cabinet, bool microphoneMuted, float diGain = -1.0f)
{
    const auto file = TestFolders::getRoot().getChildFile ("di-head" + juce::String (head) + (microphoneMuted ? "-alone" : "")
                                                           + "-gain" + juce::String (diGain) + ".bin");
    juce::String error;
    const auto state = HostRunner::writeEditedState (file, [=] (juce::XmlElement& xml) {
        KNGParameterList names (nullptr, nullptr, nullptr);
        std::map<juce::String, juce::String> values {
            { "AMP-Type-Index", names.convertParameterToString (idHead, (float) head) },
            { "AMP-Cabinet Type Index", names.convertParameterToString (idCabinet, (float) cabinet) },
            { "AMP-Cabinet Mic1 Mute", names.convertParameterToString (idMic1Mute, microphoneMuted ? 1.0f : 0.0f) },
            { "AMP-Cabinet DI Mute", names.convertParameterToString (idDIMute, 0.0f) } };
        if (diGain >= 0.0f)
            values["AMP-Cabinet DI Gain"] = names.convertParameterToString (idDIGain, diGain);
        return HostRunner::setStateParameters (xml, values) == (int) values.size();
    }, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return state;
}

/** Both channels of a render of `midi` with the given extra arguments; empty on failure. */
juce::AudioBuffer<float> render (const juce::File& midi, const juce::StringArray& extra, const juce::String& name,
                                 double& rate)
{
    const auto wav = TestFolders::getRoot().getChildFile (name + ".wav");
    juce::StringArray args { "render", HostRunner::bundle(), "--out", wav.getFullPathName(), "--midi", midi.getFullPathName() };
    args.addArray (extra);
    const auto result = HostRunner::run (args);
    if (result.exitCode != 0)
    {
        ADD_FAILURE() << result.output;
        return {};
    }
    return HostRunner::readWav (wav, rate);
}

/** The peak in dBFS of both channels over [from, to) samples. */
double peakDb (const juce::AudioBuffer<float>& audio, int from, int to)
{
    float peak = 0.0f;
    to = std::min (to, audio.getNumSamples());
    for (int c = 0; c < audio.getNumChannels() && to > from; ++c)
        peak = std::max (peak, audio.getMagnitude (c, from, to - from));
    return juce::Decibels::gainToDecibels ((double) peak, -300.0);
}

/** A chord a guitarist strikes with all its strings at once, with the hand
    at a fret. */
struct Shape
{
    const char* name;
    int fret;
    std::vector<int> keys;
};

/** The open chords, the first-fret F barre and the barres up the neck, which
    play the loudest takes. */
const std::vector<Shape> struckShapes {
    { "E", 0, { 40, 47, 52, 56, 59, 64 } },           { "Em", 0, { 40, 47, 52, 55, 59, 64 } },
    { "A", 0, { 45, 52, 57, 61, 64 } },               { "G", 0, { 43, 47, 50, 55, 59, 67 } },
    { "C", 0, { 48, 52, 55, 60, 64 } },               { "D", 0, { 50, 57, 62, 66 } },
    { "F barre 1", 1, { 41, 48, 53, 57, 60, 65 } },   { "C barre 8", 8, { 48, 55, 60, 64, 67, 72 } },
    { "D barre 10", 10, { 50, 57, 62, 66, 69, 74 } },
};

/** The hard strikes: 120 to 126 play the loud layer, 127 the accent's
    articulation (harmonics by default). */
constexpr int struckVelocities[] = { 120, 123, 126, 127 };
/** Each velocity struck twice in a row plays both round-robin takes. */
constexpr int takesPerVelocity = 2;
/** One strike a second at the host's 120 bpm, held for three quarters of
    it: a strike peaks while it is held, and the hand moves to the next
    shape's fret after the notes are let go. */
constexpr double strikeSeconds = 1.0, heldSeconds = 0.75, moveSeconds = 0.8;
constexpr int strikesPerShape = (int) std::size (struckVelocities) * takesPerVelocity;

/** Calls `visit (shape, velocity, take, strike)` for each strike of
    writeStruckChords, in the order it strikes them. */
template <typename Visit>
void forEachStrike (Visit&& visit)
{
    int strike = 0;
    for (const auto& shape : struckShapes)
        for (int velocity : struckVelocities)
            for (int take = 0; take < takesPerVelocity; ++take, ++strike)
                visit (shape, velocity, take, strike);
}

/** Every shape struck at each velocity takesPerVelocity times in a row.
    Before a shape's first strike the hand moves to the shape's fret (the
    position key, then the fret's key, softly: the shift scratches the
    strings), so that a barre is fingered up the neck where a guitarist
    plays it, not wherever the last shape left the hand. */
juce::File writeStruckChords()
{
    constexpr double ticksPerSecond = 2.0 * 960.0;
    constexpr int positionKey = 37, fretZeroKey = 40;
    juce::MidiMessageSequence track;
    forEachStrike ([&track] (const Shape& shape, int velocity, int take, int strike) {
        const double tick = strike * strikeSeconds * ticksPerSecond;
        if (velocity == struckVelocities[0] && take == 0 && strike > 0)
        {
            const double moveTick = tick - (strikeSeconds - moveSeconds) * ticksPerSecond;
            for (int key : { positionKey, fretZeroKey + shape.fret })
            {
                track.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 1), moveTick);
                track.addEvent (juce::MidiMessage::noteOff (1, key), moveTick + 10.0);
            }
        }
        for (int key : shape.keys)
        {
            track.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) velocity), tick);
            track.addEvent (juce::MidiMessage::noteOff (1, key), tick + heldSeconds * ticksPerSecond);
        }
    });
    return HostRunner::writeMidiFile (track, TestFolders::getRoot().getChildFile ("struck-chords.mid"));
}

/** The peak in dBFS of one strike of writeStruckChords while it is held. */
double strikePeakDb (const juce::AudioBuffer<float>& audio, double rate, int strike)
{
    const int from = (int) (strike * strikeSeconds * rate);
    return peakDb (audio, from, from + (int) (heldSeconds * rate));
}

/** Mean square in dB of both channels over [from, to) seconds. */
double levelDb (const juce::AudioBuffer<float>& audio, double rate, double fromSeconds, double toSeconds)
{
    const int from = (int) (fromSeconds * rate), to = std::min (audio.getNumSamples(), (int) (toSeconds * rate));
    double sum = 0.0;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = from; i < to; ++i)
            sum += (double) audio.getSample (c, i) * audio.getSample (c, i);
    return 10.0 * std::log10 (std::max (1.0e-20, sum / std::max (1, audio.getNumChannels() * (to - from))));
}

// The DI channel takes the amplifier's input, which the guitar drives hot,
// through a DI box's 20 dB pad: at unity gain it carries the guitar 7 dB
// under the amplifier-off output, at its default gain 13 dB under it.
TEST (CabinetSound, TheDIChannelCarriesTheGuitarPaddedUnderTheAmplifierOffLevel)
{
    installGeneratedLibrary();
    const auto chord = writeChord();
    double rate = 0.0;
    const auto off = render (chord, { "--seconds", "2.0", "--param", juce::String (idAmpOn) + "=0" }, "di-amp-off", rate);
    ASSERT_GT (off.getNumSamples(), 0);
    const double offDb = levelDb (off, rate, 0.1, 1.4);
    EXPECT_GT (offDb, -50.0) << "the chord is heard";

    struct Case { float gain; double dbUnderAmpOff; };
    for (const auto& c : { Case { 1.0f, 7.0 }, Case { -1.0f, 13.03 } })
    {
        const auto state = writeDIState (0, 0, true, c.gain);
        const auto di = render (chord, { "--seconds", "2.0", "--load-state", state.getFullPathName() },
                                "di-alone-gain" + juce::String (c.gain), rate);
        ASSERT_GT (di.getNumSamples(), 0);
        EXPECT_NEAR (levelDb (di, rate, 0.1, 1.4), offDb - c.dbUnderAmpOff, 0.3)
            << "the DI alone at gain " << (c.gain < 0.0f ? "default" : juce::String (c.gain)) << ", dB";
    }
}

/** What a player hears the struck chords and the demo riff through: a head
    at its defaults with the cabinet its page picks for it and the DI switched
    on at its default gain beside the first microphone, or the amplifier off. */
struct Rig
{
    int head, cabinet;
    bool amplifierOn;

    juce::String name() const { return amplifierOn ? "head " + juce::String (head) + " with the DI" : "amplifier off"; }

    juce::StringArray setting() const
    {
        return amplifierOn ? juce::StringArray { "--load-state", writeDIState (head, cabinet, false).getFullPathName() }
                           : juce::StringArray { "--param", juce::String (idAmpOn) + "=0" };
    }
};

const Rig loudestRigs[] = { { 0, 0, true }, { 1, 1, true }, { 2, 2, true }, { 3, 3, true },
                            { 4, 5, true }, { 5, 6, true }, { -1, 0, false } };

constexpr double headroomDb = -1.0;
/** With the amplifier off the loudest strike comes within a few decibels of
    that headroom at every rate (closest at 44.1 kHz, where the takes' sharp
    attacks play unresampled): a direct signal much quieter would make a
    player turn every session up. */
constexpr double loudestDirectDb = -4.5;

/** The struck chords through a rig's setting at the host rate; empty on failure. */
juce::AudioBuffer<float> renderStruckChords (const juce::StringArray& setting, const juce::String& name, double hostRate)
{
    auto args = setting;
    args.addArray ({ "--rate", juce::String ((int) hostRate), "--seconds",
                     juce::String (strikeSeconds * strikesPerShape * (double) struckShapes.size() + 0.5) });
    double rate = 0.0;
    const auto audio = render (writeStruckChords(), args, name + "-" + juce::String ((int) hostRate), rate);
    EXPECT_EQ (rate, hostRate);
    return audio;
}

void PrintTo (const Rig& rig, std::ostream* out) { *out << rig.name(); }

class CabinetHeadroom : public ::testing::TestWithParam<Rig> {};

// The loudest a player gets: every rig playing every shape struck at all
// the hard velocities over both takes, at each host rate, and the demo riff.
// A test for each rig: through a sanitized bundle the renders of all of them
// take longer than one test may.
TEST_P (CabinetHeadroom, TheDIBesideTheMicrophoneAndTheAmplifierOffLeaveHeadroom)
{
    installGeneratedLibrary();
    const auto& rig = GetParam();
    {
        SCOPED_TRACE (rig.name().toStdString());
        const auto setting = rig.setting();
        const auto wavName = "headroom-" + juce::String (rig.head);
        for (double hostRate : { 44100.0, 48000.0, 96000.0 })
        {
            SCOPED_TRACE (juce::String ((int) hostRate).toStdString() + " Hz");
            const auto struck = renderStruckChords (setting, wavName, hostRate);
            ASSERT_GT (struck.getNumSamples(), 0);
            double loudest = -300.0;
            forEachStrike ([&] (const Shape& shape, int velocity, int take, int strike) {
                const double peak = strikePeakDb (struck, hostRate, strike);
                loudest = std::max (loudest, peak);
                EXPECT_LT (peak, headroomDb) << shape.name << " at " << velocity << ", take " << take << ": peak dBFS";
                EXPECT_GT (peak, -30.0) << shape.name << " at " << velocity << ", take " << take << ": the chord is heard";
            });
            if (! rig.amplifierOn)
            {
                EXPECT_GT (loudest, loudestDirectDb) << "the loudest strike with the amplifier off, dBFS";
            }
        }

        double rate = 0.0;
        auto riffArgs = setting;
        riffArgs.addArray ({ "--tempo", "100", "--playing" });
        const auto played = render (juce::File (KGRT_SOURCE_DIR "/scripts/demo-riff.mid"), riffArgs,
                                    wavName + "-riff", rate);
        ASSERT_GT (played.getNumSamples(), 0);
        EXPECT_LT (peakDb (played, 0, played.getNumSamples()), headroomDb) << "the demo riff: peak dBFS";
    }
}

INSTANTIATE_TEST_SUITE_P (EveryRig, CabinetHeadroom, ::testing::ValuesIn (loudestRigs),
                          [] (const ::testing::TestParamInfo<Rig>& info)
                          {
                              return info.param.amplifierOn ? "Head" + std::to_string (info.param.head) : std::string ("AmplifierOff");
                          });

/** One render of a restored session, as a host bounces it. */
struct FirstBlockCase
{
    Listening listening;
    double rate;
    int block;
    bool stateAfterPrepare = false;   // a host that restores the project into an instance it prepared
    bool realtime = false;            // a host that plays it in real time rather than bouncing it

    juce::String name() const
    {
        return listening.name() + "-" + juce::String ((int) rate) + "-" + juce::String (block)
               + (stateAfterPrepare ? "-after" : "") + (realtime ? "-live" : "");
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
    juce::StringArray args { "render", HostRunner::bundle(), "--out", wav.getFullPathName(), "--midi",
                             midi.getFullPathName(), "--seconds", juce::String (atSeconds + 0.1),
                             "--rate", juce::String ((int) c.rate), "--block", juce::String (c.block),
                             "--param", juce::String (idEffectsOn) + "=0",
                             "--load-state", writeState (c.listening).getFullPathName() };
    if (c.stateAfterPrepare)
        args.add ("--state-after-prepare");
    if (c.realtime)
        args.add ("--realtime");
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

/** The sessions heard: every cabinet (none of them the default entry) at
    44.1 kHz in 4096-frame blocks, where the responses used to be faded in;
    the room and one cabinet at every rate and block size; a few restored
    into a prepared instance, bounced or played in real time. */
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
    // The other order: the host prepares, then restores the project, which
    // may choose another head as well.
    cases.push_back ({ { 0, 1, true }, 44100.0, 4096, true });
    cases.push_back ({ { 3, 0, false, 3 }, 44100.0, 512, true });
    cases.push_back ({ { 1, 2, false, 2 }, 48000.0, 1024, true });
    cases.push_back ({ { 3, 0, false }, 44100.0, 1024, true });
    cases.push_back ({ { 5, 2, false }, 48000.0, 512, true });
    cases.push_back ({ { 3, 0, false }, 96000.0, 256, true });
    // Played in real time: the double head and the Lead 800 chosen by the project.
    cases.push_back ({ { 3, 0, false, 5 }, 44100.0, 512, true, true });
    cases.push_back ({ { 1, 2, false, 3 }, 48000.0, 512, true, true });
    return cases;
}

// A session restored and bounced at once, whether the host restores it
// before or after it prepares the instance: the note on its first frame
// comes out of the session's cabinet, microphone and room, as the same note
// does a second later; not out of the default cabinet fading over, nor a
// room that passes the dry guitar until its response arrives.
TEST (CabinetSound, ANoteOnARestoredSessionsFirstFrameSoundsAsItDoesLater)
{
    installGeneratedLibrary();
    for (const auto& c : firstBlockCases())
    {
        SCOPED_TRACE (c.name().toStdString());
        soundsalike::expectSoundsAsTheLaterNote (noteStart (c, 0.0), noteStart (c, 1.0));
    }
}
} // namespace cabinetsound
