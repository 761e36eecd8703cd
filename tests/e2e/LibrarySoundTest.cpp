// The generated library heard as a user hears it: the default instrument with
// its default settings, in process, measured as a recording engineer would:
// level over time, level against velocity and across the neck, and peaks.

#include "GeneratedLibraryInstall.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 44100.0;
constexpr int block = 512;

/** One instrument with its default settings, rendering offline at 44100 Hz. */
class Player
{
public:
    /** The library's own levels and decays are measured with the amplifier
        rack off (it is on by default and would reshape them); what a user
        first hears, with it on. */
    explicit Player (bool withAmplifier = false)
    {
        installGeneratedLibrary();
        fixture = std::make_unique<ProcessorFixture>();
        fixture->processor->setNonRealtime (true);
        fixture->prepare (rate, block);
        if (! withAmplifier)
            fixture->processor->getParameterList().setParameter (205, 0.0f);
    }

    /** The voices alone: the amplifier and effects racks off, so what is
        measured is the takes and the engine, not a room's tail or a head's drive. */
    void dry()
    {
        fixture->processor->getParameterList().setParameter (60, 0.0f);
        fixture->processor->getParameterList().setParameter (205, 0.0f);
        // Switching the racks is done by the audio thread, with its crossfade:
        // let that pass before anything is measured.
        render (0.5);
    }

    /** The host plays from the start at 120 bpm in 4/4. */
    void playTransport()
    {
        transport.info.setIsPlaying (true);
        transport.info.setBpm (120.0);
        transport.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        fixture->processor->setPlayHead (&transport);
    }

    /** Renders the given seconds; events are (frame, message). Left channel. */
    std::vector<float> render (double seconds, const std::vector<std::pair<int, juce::MidiMessage>>& events = {})
    {
        const int frames = (int) (seconds * rate);
        std::vector<float> out ((size_t) frames, 0.0f);
        for (int start = 0; start < frames; start += block)
        {
            const int n = std::min (block, frames - start);
            transport.info.setTimeInSamples (hostFrame);
            transport.info.setTimeInSeconds ((double) hostFrame / rate);
            transport.info.setPpqPosition ((double) hostFrame / rate * 2.0);
            hostFrame += n;
            juce::MidiBuffer midi;
            for (const auto& e : events)
                if (e.first >= start && e.first < start + n)
                    midi.addEvent (e.second, e.first - start);
            juce::AudioBuffer<float> buffer (2, n);
            buffer.clear();
            fixture->processor->processBlock (buffer, midi);
            std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, out.begin() + start);
        }
        return out;
    }

    /** A note held for the given seconds, then a second of silence after it. */
    std::vector<float> note (int key, int velocity, double held, double after = 0.5)
    {
        return render (held + after, { { 0, juce::MidiMessage::noteOn (1, key, (juce::uint8) velocity) },
                                       { (int) (held * rate), juce::MidiMessage::noteOff (1, key) } });
    }

    std::unique_ptr<ProcessorFixture> fixture;
    FakePlayHead transport;
    juce::int64 hostFrame = 0;
};

float peakOf (const std::vector<float>& x)
{
    float peak = 0.0f;
    for (auto v : x)
        peak = std::max (peak, std::abs (v));
    return peak;
}

double rmsDb (const std::vector<float>& x, double from, double seconds)
{
    const auto a = std::min (x.size(), (size_t) (from * rate)), b = std::min (x.size(), (size_t) ((from + seconds) * rate));
    double sum = 0.0;
    for (size_t i = a; i < b; ++i)
        sum += (double) x[i] * x[i];
    return 10.0 * std::log10 (sum / (double) std::max<size_t> (1, b - a) + 1e-30);
}

/** The loudest tenth of a second of a note's first half second. */
double attackDb (const std::vector<float>& x)
{
    double attack = -300.0;
    for (double t = 0.0; t < 0.41; t += 0.05)
        attack = std::max (attack, rmsDb (x, t, 0.1));
    return attack;
}

/** A head with the knob that drives it hardest at its top: the preamp or
    gain of each channel it has. */
struct DrivenHead
{
    int head;
    const char* name;
    std::vector<int> gainKnobs;
};

const DrivenHead drivenHeads[] = {
    { 0, "57 Tweed", { 208 } },
    { 1, "65 Twang", { 211 } },
    { 2, "Jazz 120", { 221 } },
    { 3, "Lead 800", { 235 } },
    { 4, "Metal Treble", { 240, 243, 246 } },
    { 5, "Mesa Double", { 262, 265, 268 } },
};

/** The default instrument through a head with its gain knobs at their top,
    the effects rack off (a room's tail would hide what the head does). */
std::unique_ptr<Player> drivenPlayer (const DrivenHead& h, bool preDrivePedal = false)
{
    auto player = std::make_unique<Player> (true);
    auto* processor = player->fixture->processor.get();
    processor->setParameterFromGUI (206, (float) h.head, nullptr);
    for (int knob : h.gainKnobs)
    {
        auto* param = processor->getParameterList().getParam (knob);
        EXPECT_NE (param, nullptr) << h.name;
        if (param != nullptr)
            processor->setParameterFromGUI (knob, param->maxValue.load(), nullptr);
    }
    if (preDrivePedal)
        processor->setParameterFromGUI (236, 1.0f, nullptr);   // the Lead 800's pedal
    processor->getParameterList().setParameter (60, 0.0f);
    player->render (1.0);   // the head switch and the racks settle
    return player;
}

/** Levels in dBFS of 20 ms windows, one every 5 ms. */
constexpr double envelopeWindow = 0.02, envelopeHop = 0.005;

std::vector<double> envelopeDb (const std::vector<float>& x)
{
    std::vector<double> levels;
    for (double t = 0.0; t + envelopeWindow <= (double) x.size() / rate; t += envelopeHop)
        levels.push_back (rmsDb (x, t, envelopeWindow));
    return levels;
}

/** The steepest fall over 20 ms from a window louder than floorDb, in dB, and where it starts. */
std::pair<double, double> steepestFall (const std::vector<double>& levels, double floorDb)
{
    const auto span = (size_t) std::lround (envelopeWindow / envelopeHop);
    std::pair<double, double> steepest { 0.0, 0.0 };
    for (size_t k = 0; k + span < levels.size(); ++k)
        if (levels[k] > floorDb && levels[k] - levels[k + span] > steepest.first)
            steepest = { levels[k] - levels[k + span], (double) k * envelopeHop };
    return steepest;
}
} // namespace

TEST (LibrarySound, HeldNotesFadeLikeAPluckedStringAndOutWithoutAStep)
{
    // With the default envelope (sustain 0 dB) only the take itself can fade:
    // it decays for seconds (high notes sooner) and rings out to silence
    // while the key is still held, without a step at its end.
    Player player;
    player.dry();
    for (int key : { 40, 52, 64, 76 })
    {
        const auto x = player.note (key, 100, 9.0);
        const double attack = rmsDb (x, 0.0, 0.1);
        double previous = attack;
        for (double t : { 0.5, 1.0, 2.0 })
        {
            const double level = rmsDb (x, t, 0.1);
            const bool settled = level < attack - 24.0;
            EXPECT_TRUE (level < previous - 1.0 || settled) << "key " << key << " at " << t << " s: " << level
                                                             << " dB after " << previous << " dB";
            previous = level;
        }
        EXPECT_LT (rmsDb (x, 1.0, 0.1), attack - 6.0) << "key " << key;
        EXPECT_LT (rmsDb (x, 5.5, 0.1), attack - 40.0) << "key " << key;

        const auto held = (size_t) (9.0 * rate);
        size_t last = held;
        while (last > 0 && x[last - 1] == 0.0f)
            --last;
        ASSERT_GT (last, 0u) << "key " << key;
        ASSERT_LT (last, held) << "key " << key << " still sounds after 9 s";
        float step = 0.0f;
        for (size_t i = last > 64 ? last - 64 : 0; i < last; ++i)
            step = std::max (step, std::abs (x[i]));
        EXPECT_LT (step, 1.0e-4f) << "key " << key << ": the last frames before silence";
    }
}

TEST (LibrarySound, HeldNotesKeepFadingThroughEveryDrivenHeadAndReleasesStayUnderTheAttack)
{
    // A high-gain amplifier brings a string's quiet tail up towards its
    // attack: the note sustains longer but must keep falling, with no level
    // where it stands still, and the noises of the lifted finger must not
    // come up over the note.
    for (const auto& h : drivenHeads)
    {
        auto driven = drivenPlayer (h);
        auto& player = *driven;

        for (int key : { 40, 52, 64 })
        {
            const auto x = player.render (11.0, { { 0, juce::MidiMessage::noteOn (1, key, (juce::uint8) 100) },
                                                  { (int) (9.5 * rate), juce::MidiMessage::noteOff (1, key, (juce::uint8) 64) } });
            const double attack = attackDb (x);
            ASSERT_GT (attack, -40.0) << h.name << ", key " << key << ": the note sounds";

            // From 6 dB under its attack the note falls by a decibel or more
            // every second until it has gone.
            double from = 0.5;
            while (from < 9.0 && rmsDb (x, from, 0.1) > attack - 6.0)
                from += 0.1;
            for (double t = from; t + 1.0 < 9.0; t += 0.5)
            {
                const double now = rmsDb (x, t, 0.1), later = rmsDb (x, t + 1.0, 0.1);
                if (now < attack - 60.0)
                    break;
                EXPECT_LT (later, now - 1.0) << h.name << ", key " << key << ": flat from " << t << " s at "
                                             << now - attack << " dB to " << later - attack << " dB";
            }
            EXPECT_LT (rmsDb (x, 8.0, 0.1), attack - 30.0) << h.name << ", key " << key;

            double release = -300.0;
            for (double t = 9.5; t < 10.5; t += 0.025)
                release = std::max (release, rmsDb (x, t, 0.05));
            EXPECT_LT (release, attack - 12.0) << h.name << ", key " << key << ": the release at " << release - attack
                                               << " dB of the attack";
        }
    }
}

TEST (LibrarySound, NotesChordsAndNoisesFadeOutThroughEveryHeadAtItsTopGain)
{
    // A head with some 70 dB of small-signal gain lifts a take's quietest
    // part, and its end, towards the attack: a held note or chord, a palm
    // mute, a slide out or a scratch must fade out there as a string or a
    // noise does, never drop as if a gate shut. The Lead 800 is heard with
    // its pre-drive pedal as well.
    struct Rig
    {
        const DrivenHead* head;
        bool pedal;
    };
    std::vector<Rig> rigs;
    for (const auto& h : drivenHeads)
        rigs.push_back ({ &h, false });
    rigs.push_back ({ &drivenHeads[3], true });

    using Events = std::vector<std::pair<int, juce::MidiMessage>>;
    auto on = [] (int key) { return juce::MidiMessage::noteOn (1, key, (juce::uint8) 110); };
    auto tap = [on] (int frame, int key) { return Events { { frame, on (key) }, { frame + 1, juce::MidiMessage::noteOff (1, key) } }; };
    auto join = [] (std::vector<Events> parts)
    {
        Events all;
        for (const auto& part : parts)
            all.insert (all.end(), part.begin(), part.end());
        return all;
    };
    const int second = (int) rate;
    // Each starts with the sustain key switch, so the articulation is known.
    const struct
    {
        const char* what;
        Events events;
        double seconds;
    } played[] = {
        { "the open A", join ({ tap (0, 24), { { 10, on (45) } } }), 9.0 },
        { "an E major chord", join ({ tap (0, 24), { { 10, on (40) }, { 10, on (47) }, { 10, on (52) }, { 10, on (56) },
                                                     { 10, on (59) }, { 10, on (64) } } }), 9.0 },
        { "a palm-muted A", join ({ tap (0, 24), tap (2, 26), { { 10, on (45) } } }), 2.0 },
        { "a palm-muted low E", join ({ tap (0, 24), tap (2, 26), { { 10, on (40) } } }), 2.0 },
        // Played above the second fret wherever it is placed, so the key switch slides it out.
        { "a D slid out", join ({ tap (0, 24), { { 10, on (62) } }, tap (second, 27) }), 3.0 },
        { "an F slid out", join ({ tap (0, 24), { { 10, on (53) } }, tap (second, 27) }), 3.0 },
        { "both scratches", join ({ tap (0, 24), tap (10, 89), tap (second, 89) }), 3.0 },
    };
    for (const auto& rig : rigs)
    {
        const auto name = std::string (rig.head->name) + (rig.pedal ? " with its pedal" : "");
        auto player = drivenPlayer (*rig.head, rig.pedal);
        for (const auto& p : played)
        {
            const auto x = player->render (p.seconds, p.events);
            const auto levels = envelopeDb (x);
            ASSERT_GT (*std::max_element (levels.begin(), levels.end()), -30.0) << name << ", " << p.what << " sounds";

            const auto [fall, at] = steepestFall (levels, -60.0);
            EXPECT_LE (fall, 8.0) << name << ", " << p.what << ": falls " << fall << " dB in 20 ms at " << at
                                  << " s from " << levels[(size_t) std::lround (at / envelopeHop)] << " dBFS";

            Events offs;   // the next starts from rest
            for (const auto& e : p.events)
                if (e.second.isNoteOn())
                    offs.push_back ({ 0, juce::MidiMessage::noteOff (1, e.second.getNoteNumber()) });
            player->render (0.5, offs);
        }
    }
}

TEST (LibrarySound, LevelRisesSmoothlyWithVelocityAndStaysEvenAcrossTheNeck)
{
    // The velocity curve alone sets the level (20 log10 of the velocity
    // ratio by default): no step where the engine changes layer (63/64) or
    // where full velocity accents the note.
    Player player;
    player.dry();
    const int velocities[] = { 8, 16, 32, 48, 62, 63, 64, 65, 80, 96, 112, 126, 127 };
    double previous = 0.0;
    for (size_t i = 0; i < std::size (velocities); ++i)
    {
        const double level = rmsDb (player.note (52, velocities[i], 0.3, 0.2), 0.0, 0.3);
        if (i > 0)
        {
            const double expected = 20.0 * std::log10 ((double) velocities[i] / velocities[i - 1]);
            EXPECT_NEAR (level - previous, expected, 1.0) << "velocity " << velocities[i - 1] << " to " << velocities[i];
        }
        previous = level;
    }

    // Every key of the range alike, without steps between neighbours.
    double lowest = 0.0, highest = -300.0;
    previous = 0.0;
    for (int key = 40; key <= 86; key += 2)
    {
        const double level = rmsDb (player.note (key, 100, 0.3, 0.2), 0.0, 0.3);
        if (key > 40)
            EXPECT_NEAR (level, previous, 2.0) << "key " << key - 2 << " to " << key;
        lowest = std::min (lowest, level);
        highest = std::max (highest, level);
        previous = level;
    }
    EXPECT_LT (highest - lowest, 6.0);
}

TEST (LibrarySound, VoicesEndWithoutAStep)
{
    // Lifted notes end with their fret noise; whatever ends last must fade
    // out, not drop to digital zero from an audible level.
    Player player;
    player.dry();
    for (int key : { 46, 57, 71 })
        for (int velocity : { 40, 110 })
        {
            const auto x = player.note (key, velocity, 0.4, 2.0);
            size_t last = x.size();
            while (last > 0 && x[last - 1] == 0.0f)
                --last;
            ASSERT_GT (last, 0u) << "key " << key;
            ASSERT_LT (last, x.size()) << "key " << key << " still sounds after 2 s";
            float step = 0.0f;
            for (size_t i = last > 64 ? last - 64 : 0; i < last; ++i)
                step = std::max (step, std::abs (x[i]));
            EXPECT_LT (step, 1.0e-4f) << "key " << key << ", velocity " << velocity << ": the last frames before silence";
        }
}

TEST (LibrarySound, TheDirectSoundLeavesHeadroomAtFullVelocity)
{
    // With the amplifier rack off a guitarist records the direct sound into
    // an amplifier of their own: six strings struck at full velocity, on the
    // keys and by the factory strum pattern, peak under -1 dBFS.
    {
        Player player;
        player.render (0.5);   // the rack's fade out
        std::vector<std::pair<int, juce::MidiMessage>> chord;
        for (int key : { 40, 47, 52, 56, 59, 64 })
            chord.push_back ({ 0, juce::MidiMessage::noteOn (1, key, (juce::uint8) 127) });
        const auto x = player.render (2.0, chord);
        EXPECT_GT (peakOf (x), 0.05f) << "the chord plays";
        EXPECT_LT (juce::Decibels::gainToDecibels (peakOf (x)), -1.0f) << "the struck chord";
    }
    {
        Player player;
        player.playTransport();
        player.render (0.5);
        for (auto* parameter : player.fixture->processor->getParameters())   // strum mode, as a host sets it
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter); withId != nullptr && withId->paramID == "18")
                parameter->setValueNotifyingHost (1.0f);
        const auto x = player.render (8.0, { { block, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127) },
                                             { (int) (7.5 * rate), juce::MidiMessage::noteOff (1, 60) } });
        EXPECT_GT (peakOf (x), 0.05f) << "the pattern plays";
        EXPECT_LT (juce::Decibels::gainToDecibels (peakOf (x)), -1.0f) << "the factory strum pattern";
    }
}

TEST (LibrarySound, FactoryContentKeepsHeadroom)
{
    // Through the default patch, the factory strum pattern (its strums take
    // their velocities from the pattern) and the Welcome tab stay under full
    // scale, with a decibel to spare. The pattern key goes after the first
    // block, once the host's strum-mode change has arrived.
    {
        Player player (true);
        player.playTransport();
        for (auto* parameter : player.fixture->processor->getParameters())   // strum mode, as a host sets it
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter); withId != nullptr && withId->paramID == "18")
                parameter->setValueNotifyingHost (1.0f);
        const auto x = player.render (8.0, { { block, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127) },
                                             { (int) (7.5 * rate), juce::MidiMessage::noteOff (1, 60) } });
        EXPECT_GT (peakOf (x), 0.1f) << "the pattern plays";
        EXPECT_LT (peakOf (x), 0.89f);
    }
    {
        Player player (true);
        player.playTransport();
        player.fixture->processor->setParameterFromGUI (410, 1.0f, nullptr);   // the tab plays
        const auto x = player.render (40.0);
        EXPECT_GT (peakOf (x), 0.1f) << "the tab plays";
        EXPECT_LT (peakOf (x), 0.89f);
    }
}
