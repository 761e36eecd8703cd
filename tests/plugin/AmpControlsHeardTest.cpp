// Head controls moved while the audio runs, as a host's automation moves
// them, are heard in the band they work on. Two instances with the same
// history play the same chord; only the control differs between them.

#include "support/ListeningRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
struct Setting
{
    int id;
    float value;
};

struct ControlCase
{
    const char* name;
    int head;                           // 206, set on the editor
    std::vector<Setting> setup;         // host parameters before the move
    int id;                             // the control moved
    float low, high;
    double bandLowHz, bandHighHz;       // where the high setting must differ...
    double referenceLowHz, referenceHighHz;   // ...against this band
    double direction;                   // +1: louder at the high setting, -1: softer
    double minimumDb;
};

// Triple head: channel 237 (0 is channel 1), modes 258 (channel 1: 0
// pushed), 257 (channel 2), 256 (channel 3); presences 244, 241, 238.
const ControlCase cases[] = {
    // Treble lifts a shelf by 12 dB and opens the saturators' low-passes
    // (1 to 20 kHz, 2.5 to 20 kHz): the shelf alone gives about 7 dB here.
    { "65 Twang Treble", 1, {}, 212, 1.0f, 10.0f, 8000.0f, 16000.0f, 100.0f, 1000.0f, 1.0, 15.0 },
    // Gain drives the saturator harder (brighter) and closes its low-pass
    // from 15 to 9 kHz: above 16 kHz the guitar loses about 8 dB against the
    // 8 to 10 kHz band, where the drive alone (the low-pass left where it
    // was) loses about 4.
    { "57 Tweed Gain", 0, {}, 208, 3.5f, 12.0f, 16000.0f, 20000.0f, 8000.0f, 10000.0f, -1.0, 6.0 },
    { "Lead 800 Presence", 3, {}, 230, 0.0f, 10.0f, 3000.0f, 10000.0f, 100.0f, 1000.0f, 1.0, 1.0 },
    { "Metal Treble ch1 Pushed Presence", 4, { { 237, 0.0f }, { 258, 0.0f } }, 244, 0.0f, 10.0f, 3000.0f, 8000.0f, 100.0f, 1000.0f, 1.0, 1.0 },
    { "Metal Treble ch2 mode 0 Presence", 4, { { 237, 1.0f }, { 257, 0.0f } }, 241, 0.0f, 10.0f, 3000.0f, 8000.0f, 100.0f, 1000.0f, 1.0, 1.0 },
    // This voicing's presence moves its low-passes over 3.5 to 8.5 kHz only.
    { "Metal Treble ch2 mode 1 Presence", 4, { { 237, 1.0f }, { 257, 1.0f } }, 241, 0.0f, 10.0f, 4000.0f, 12000.0f, 100.0f, 1000.0f, 1.0, 0.2 },
    { "Metal Treble ch2 mode 2 Presence", 4, { { 237, 1.0f }, { 257, 2.0f } }, 241, 0.0f, 10.0f, 3000.0f, 8000.0f, 100.0f, 1000.0f, 1.0, 1.0 },
    { "Metal Treble ch3 mode 0 Presence", 4, { { 237, 2.0f }, { 256, 0.0f } }, 238, 0.0f, 10.0f, 3000.0f, 8000.0f, 100.0f, 1000.0f, 1.0, 1.0 },
    { "Metal Treble ch3 mode 1 Presence", 4, { { 237, 2.0f }, { 256, 1.0f } }, 238, 0.0f, 10.0f, 3000.0f, 8000.0f, 100.0f, 1000.0f, 1.0, 1.0 },
    { "Metal Treble ch3 mode 2 Presence", 4, { { 237, 2.0f }, { 256, 2.0f } }, 238, 0.0f, 10.0f, 3000.0f, 8000.0f, 100.0f, 1000.0f, 1.0, 1.0 },
};

/** Band energy minus reference-band energy, in dB, of the chord played after
    the control was moved to `value`. */
struct Heard
{
    double tilt = 0.0;
    double level = 0.0;
};

Heard listen (const ControlCase& c, float value)
{
    ListeningRig rig (44100.0);
    rig.fromEditor (206, (float) c.head);
    for (const auto& s : c.setup)
        rig.fromHost (s.id, s.value);
    rig.render (0.5);          // the head and channel switches settle
    rig.fromHost (c.id, value);
    rig.render (0.05);
    rig.noteOn ({ 40, 47, 52, 55, 59, 64 });
    const auto chord = rig.render (1.5);
    const auto power = listening::powerSpectrum (chord);
    Heard heard;
    heard.tilt = listening::bandDb (power, rig.rate, c.bandLowHz, c.bandHighHz)
               - listening::bandDb (power, rig.rate, c.referenceLowHz, c.referenceHighHz);
    heard.level = listening::rms (chord);
    return heard;
}
} // namespace

TEST (AmpControlsHeard, AControlMovedWhileRunningChangesItsBand)
{
    for (const auto& c : cases)
    {
        const auto low = listen (c, c.low);
        const auto high = listen (c, c.high);
        ASSERT_GT (low.level, 1.0e-3) << c.name << ": the chord sounds";
        EXPECT_GE (c.direction * (high.tilt - low.tilt), c.minimumDb) << c.name << " from " << c.low << " to " << c.high;
    }
}

// The Lead 800's Presence, Treble, Mid and Bass automated a step every
// 64-frame block, as a host's automation lane moves them: each step restarts
// the filters' glides. Once the knobs rest, the head sounds exactly as one
// whose knobs were set to the final values before any glide: the glides
// change only the way there, never where it ends.
TEST (AmpControlsHeard, ToneKnobsAutomatedEveryBlockSettleOnTheSoundOfTheirFinalSetting)
{
    const int toneKnobs[] = { 230, 231, 232, 233 };
    const float finalValue = 7.5f;
    auto play = [&] (bool automate) {
        ListeningRig rig (48000.0, false, 64);
        rig.fromEditor (206, 3.0f);
        for (int id : toneKnobs)
            rig.fromHost (id, finalValue);
        rig.render (0.3);
        // The same notes ring in both; one head has its knobs swept, ending
        // on the final value, while the other's rest there.
        rig.noteOn ({ 40, 47, 52 });
        for (int block = 0; block < 300; ++block)
        {
            if (automate)
            {
                const float swing = 2.5f * std::cos (0.05f * (float) (block + 1)) * (float) (299 - block) / 299.0f;
                for (int id : toneKnobs)
                    rig.fromHost (id, finalValue + swing);
            }
            rig.render (64.0 / 48000.0);
        }
        rig.noteOff ({ 40, 47, 52 });
        rig.render (1.0);   // the strings and what the glides left die away
        rig.noteOn ({ 40, 47, 52, 55, 59, 64 });
        return rig.render (1.0);
    };
    const auto automated = play (true);
    const auto set = play (false);
    ASSERT_GT (listening::rms (set), 1.0e-3) << "the chord sounds";
    ASSERT_EQ (automated.size(), set.size());
    double worst = 0.0;
    for (size_t i = 0; i < set.size(); ++i)
        worst = std::max (worst, (double) std::abs (automated[i] - set[i]));
    EXPECT_LT (worst, 1.0e-5 * listening::rms (set)) << "settled on the final setting's sound";
}
