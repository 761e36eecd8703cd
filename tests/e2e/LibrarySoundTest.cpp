// The generated library heard as a user hears it: the default instrument with
// its default settings, in process, measured as a recording engineer would:
// level over time, level against velocity and across the neck, and peaks.

#include "GeneratedLibraryInstall.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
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
    const auto a = (size_t) (from * rate), b = std::min (x.size(), (size_t) ((from + seconds) * rate));
    double sum = 0.0;
    for (size_t i = a; i < b; ++i)
        sum += (double) x[i] * x[i];
    return 10.0 * std::log10 (sum / (double) std::max<size_t> (1, b - a) + 1e-30);
}
} // namespace

TEST (LibrarySound, HeldNotesFadeLikeAPluckedString)
{
    // With the default envelope (sustain 0 dB) only the take itself can fade:
    // it decays for seconds (high notes sooner), until the string has settled
    // some 60 dB under its attack, where the level no longer matters; then
    // its loop holds the quiet string.
    Player player;
    player.dry();
    for (int key : { 40, 52, 64, 76 })
    {
        const auto x = player.note (key, 100, 6.0);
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
        const double late = rmsDb (x, 5.5, 0.1);
        EXPECT_LT (late, attack - 40.0) << "key " << key;
        EXPECT_GT (late, attack - 75.0) << "key " << key << ": a held note rings on";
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
