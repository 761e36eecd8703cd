// Head controls moved while the audio runs, as a host's automation moves
// them, are heard in the band they work on. Two instances with the same
// history play the same chord; only the control differs between them.

#include "support/ListeningRig.h"
#include "amp/graph/KVAmpFilter.h"
#include "amp/heads/KVGuitarAmpModels.h"
#include "shared/KVBuildWorker.h"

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

namespace
{
/** Designs the audio thread made itself at a block, over every filter node
    reachable from the roots through children and knob targets. */
unsigned designsAtBlock (std::initializer_list<AmpProcessor*> roots)
{
    std::vector<AmpProcessor*> open (roots), seen;
    unsigned designs = 0;
    while (! open.empty())
    {
        auto* node = open.back();
        open.pop_back();
        if (node == nullptr || std::find (seen.begin(), seen.end(), node) != seen.end())
            continue;
        seen.push_back (node);
        if (auto* filter = dynamic_cast<KVAmpFilter*> (node))
            designs += filter->getDesignsAtBlock();
        if (auto* knob = dynamic_cast<SingleValueControl*> (node))
            open.insert (open.end(), knob->getTargets().begin(), knob->getTargets().end());
        open.insert (open.end(), node->getChildren().begin(), node->getChildren().end());
    }
    return designs;
}

/** Designs at a block over the six knob-driven heads: their nodes, the
    triple head's knobs, which live in its channels' voicing chains, and the
    double head's equalisers in every mode. */
unsigned headDesignsAtBlock (KVGuitarAmpModule& rack)
{
    auto& m = rack.getModels();
    unsigned designs = designsAtBlock ({ &m.amp57D, &m.ampTwin, &m.ampJC120, &m.ampJCM800, &m.ampTriple, &m.ampDouble });
    if (m.ampDouble.getChannel1() != nullptr)
    {
        designs += designsAtBlock ({ &m.ampDouble.getChannel1()->getToneSection() });
        for (int c = 1; c < 3; ++c)
        {
            auto* channel = m.ampDouble.getChannelNode (c);
            designs += designsAtBlock ({ channel->getPreEQ (0), channel->getPreEQ (1), &channel->getPostEQ (0),
                                         &channel->getPostEQ (1), &channel->getPostEQ (2) });
        }
    }
    using GAMP_MESATRIPLE::Knob;
    for (int c = 0; c < 3; ++c)
    {
        auto& channel = m.ampTriple.getChannelNode (c);
        for (int mode = 0; mode < channel.getNumModes(); ++mode)
        {
            auto& chain = channel.chain (mode);
            designs += designsAtBlock ({ &chain.knob (Knob::gain), &chain.knob (Knob::bass), &chain.knob (Knob::middle),
                                         &chain.knob (Knob::treble), &chain.knob (Knob::presence) });
        }
    }
    return designs;
}

struct LiveSweepCase
{
    const char* name;
    int head;
    std::vector<Setting> setup;
    std::vector<int> knobs;
};
} // namespace

// A host playing live (not bouncing) sweeps a head's tone knobs a step every
// 64-frame block. The filters the knobs move are designed off the audio
// thread: no block designs one. Once the knobs rest, the head sounds exactly
// as an offline instance whose knobs were set to the final values before any
// glide.
TEST (AmpControlsHeard, ToneKnobsSweptLiveAreDesignedOffTheAudioThreadAndSettleOnTheirFinalSound)
{
    const LiveSweepCase cases[] = {
        { "Lead 800 Presence Treble Mid Bass", 3, {}, { 230, 231, 232, 233 } },
        { "65 Twang Treble Mid Bass", 1, {}, { 212, 213, 214 } },
        { "Metal Treble ch1 Presence Bass Mid Treble", 4, { { 237, 0.0f } }, { 244, 253, 254, 255 } },
        { "Double ch3 Presence Bass Mid Treble", 5, {}, { 260, 269, 270, 271 } },
        { "Double ch1 Presence Bass Mid Treble", 5, { { 259, 0.0f } }, { 266, 275, 276, 277 } },
    };
    const float finalValue = 7.5f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        unsigned sweepDesigns = 0;
        // The head, its setup and every swept knob at its final value.
        auto atFinalSetting = [&] (ListeningRig& rig) {
            rig.fromEditor (206, (float) c.head);
            for (const auto& s : c.setup)
                rig.fromHost (s.id, s.value);
            for (int id : c.knobs)
                rig.fromHost (id, finalValue);
            rig.render (0.3);
        };
        auto play = [&] (bool live) {
            ListeningRig rig (48000.0, false, 64);
            auto& rack = *rig.processor().getParameterList().ampRack;
            atFinalSetting (rig);
            rig.processor().setNonRealtime (! live);
            rig.noteOn ({ 40, 47, 52 });
            const unsigned before = headDesignsAtBlock (rack);
            for (int block = 0; block < 300; ++block)
            {
                const float swing = 2.5f * std::cos (0.05f * (float) (block + 1)) * (float) (299 - block) / 299.0f;
                for (int id : c.knobs)
                    rig.fromHost (id, finalValue + swing);
                rig.render (64.0 / 48000.0);
                // A sound card's blocks come 1.3 ms apart, ample for the
                // worker's designs; rendered back to back on a busy machine,
                // the worker could fall a whole queue behind.
                rig.processor().getParameterList().buildWorker->waitUntilIdle();
            }
            // The last designs the worker may still be making arrive at the
            // next blocks.
            rig.processor().getParameterList().buildWorker->waitUntilIdle();
            rig.noteOff ({ 40, 47, 52 });
            rig.render (1.0);   // the strings and what the glides left die away
            sweepDesigns = headDesignsAtBlock (rack) - before;
            rig.processor().setNonRealtime (true);
            rig.noteOn ({ 40, 47, 52, 55, 59, 64 });
            return rig.render (1.0);
        };
        const auto bounced = play (false);
        EXPECT_GT (sweepDesigns, 0u) << "a bounce designs at the block, the same on every run";
        const auto live = play (true);
        EXPECT_EQ (sweepDesigns, 0u) << "designs made on the audio thread while playing live";

        ListeningRig rest (48000.0, false, 64);
        atFinalSetting (rest);
        rest.noteOn ({ 40, 47, 52 });
        rest.render (300 * 64.0 / 48000.0);
        rest.noteOff ({ 40, 47, 52 });
        rest.render (1.0);
        rest.noteOn ({ 40, 47, 52, 55, 59, 64 });
        const auto set = rest.render (1.0);

        ASSERT_GT (listening::rms (set), 1.0e-3) << "the chord sounds";
        for (const auto* heard : { &bounced, &live })
        {
            ASSERT_EQ (heard->size(), set.size());
            double worst = 0.0;
            for (size_t i = 0; i < set.size(); ++i)
                worst = std::max (worst, (double) std::abs ((*heard)[i] - set[i]));
            EXPECT_LT (worst, 1.0e-5 * listening::rms (set)) << (heard == &live ? "live" : "bounced") << ": settled on the final setting's sound";
        }
    }
}
