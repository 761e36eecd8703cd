/*
 * Drives DualRectifierCh1 with synthetic signals and checks its modes, tone filters, master gain
 * and start-up state. Audio goes through process() in place, as two channel pointers or as one
 * mono buffer. The mode decides which chain runs, so the first test reads the pushed chain's
 * stored values directly to see whether it moved. The tone and master tests skip the full signal
 * path and read the tone section or the gain node after the setters.
 */
#include "amp/double/DualRectifierCh1.h"

#include "amp/AmpTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    using MesaDouble3CH::DualRectifierCh1;

    struct Block
    {
        explicit Block (float value = 0.0f) : l (512, value), r (512, value) {}
        std::vector<float> l, r;
        // Members initialise in declaration order, so l and r must stay above ptrs for data() to
        // be valid here. A copied Block would still point into the buffers of the one it came
        // from.
        float* ptrs[2] { l.data(), r.data() };
        float* const* ch() { return ptrs; }
    };

    std::vector<double> pushedState (const DualRectifierCh1& c, int k)
    {
        const auto& chain = c.pushedChain;
        return { chain.v1a[k].triode.incident[2], chain.v1a[k].Cp.a,  chain.v2a[k].cp.a,
                 chain.v2a[k].cpNext.a,          chain.gain[k].c0.a, chain.v1b[k].cp1.a };
    }

    TEST (DualRectifierCh1Channel, TheIdleChainKeepsItsStateAndMonoLeavesTheSecondInstances)
    {
        DualRectifierCh1 channel (44100.0f);
        channel.setMode (DualRectifierCh1::clean);
        const auto before = pushedState (channel, 0);
        for (int i = 0; i < 20; ++i)
        {
            // The sine takes the block index, so a block holds one constant level: 0 for i = 0,
            // about 0.252 for i = 1.
            Block b (0.3f * (float) std::sin (i));
            channel.process (512, b.ch());
        }
        EXPECT_EQ (pushedState (channel, 0), before);

        channel.setMode (DualRectifierCh1::push);
        // Taken after setMode, so only the mono blocks below can make the later snapshot differ.
        const auto second = pushedState (channel, 1);
        std::vector<float> mono (512);
        for (int i = 0; i < 20; ++i)
        {
            for (size_t n = 0; n < mono.size(); ++n)
                mono[n] = 0.2f * (float) std::sin (0.03 * (double) (i * 512 + (int) n));
            channel.process (512, mono.data());
        }
        EXPECT_EQ (pushedState (channel, 1), second);
        // Without this check, an unchanged second instance could also mean that nothing ran at
        // all.
        EXPECT_NE (pushedState (channel, 0), before);
    }

    TEST (DualRectifierCh1Channel, ToneFiltersAreFlatAtFiveAndBrightLiftsTheTopOnlyWhenOn)
    {
        DualRectifierCh1 channel (44100.0f);
        auto& tone = channel.getToneSection();
        const auto gainAt = [&] (double f) {
            return amptest::measureGainDb ([&] (int n, float* const* ch) { tone.process (n, ch); }, 44100.0, f);
        };
        for (double f : { 150.0, 1000.0, 4200.0, 4500.0, 8000.0 })
            EXPECT_NEAR (gainAt (f), 0.0, 0.05) << f;

        channel.setMode (DualRectifierCh1::push);
        EXPECT_TRUE (channel.getBrightSwitch().isEnabled());
        EXPECT_NEAR (gainAt (10000.0), 3.0, 0.2);
        EXPECT_NEAR (gainAt (100.0), 0.0, 0.1);

        channel.setMode (DualRectifierCh1::clean);
        EXPECT_FALSE (channel.getBrightSwitch().isEnabled());
        EXPECT_NEAR (gainAt (10000.0), 0.0, 0.05);

        // Bright is still off here, so its 3 dB cannot add to the 12 kHz reading. Against the flat
        // setting at 5, bass at 10 gives +6 dB and presence at 0 gives -6 dB.
        channel.setBass (10.0f);
        channel.setPresence (0.0f);
        EXPECT_NEAR (gainAt (150.0), 6.0, 0.2);
        EXPECT_NEAR (gainAt (12000.0), -6.0, 0.3);
    }

    TEST (DualRectifierCh1Channel, PushAddsOneDecibelToTheMasterCurve)
    {
        DualRectifierCh1 channel (44100.0f);
        // Relative to clean at 5, knob 0 lies 18 dB lower and knob 10 lies 9 dB higher; push adds
        // 1, so push at 10 is -43.5 + 9 + 1 = -33.5.
        const struct
        {
            int mode;
            float knob;
            double dB;
        } cases[] = { { DualRectifierCh1::clean, 5.0f, -43.5 }, { DualRectifierCh1::push, 5.0f, -42.5 },
                      { DualRectifierCh1::clean, 0.0f, -61.5 }, { DualRectifierCh1::push, 10.0f, -33.5 } };
        for (const auto& c : cases)
        {
            channel.setMode (c.mode);
            channel.setMaster (c.knob);
            EXPECT_NEAR (channel.getMasterKnob().getGainNode().computeGainDb(), c.dB, 1e-3) << c.mode << " " << c.knob;
        }
        EXPECT_EQ (channel.getMode(), DualRectifierCh1::push);
        // An unknown mode falls back to clean and is not clamped to push, the mode still set at
        // this point.
        channel.setMode (5);
        EXPECT_EQ (channel.getMode(), DualRectifierCh1::clean);
    }

    // A freshly built channel is quiet in either mode: its chains have
    // settled, including the pushed third stage's coupling capacitor.
    TEST (DualRectifierCh1Channel, StartsQuietInBothModes)
    {
        for (int mode : { 0, 1 })
        {
            DualRectifierCh1 channel (48000.0f);
            channel.setMode (mode);
            channel.jumpGainsToTargets();
            double peak = 0.0;
            for (int i = 0; i < 50; ++i)
            {
                Block b;
                channel.process (512, b.ch());
                for (float s : b.l)
                    peak = std::max (peak, (double) std::abs (s));
            }
            EXPECT_LT (peak, 1e-3) << mode;
        }
    }
} // namespace
