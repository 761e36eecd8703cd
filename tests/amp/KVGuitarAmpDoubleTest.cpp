/*
 * Checks that the amplifier head keeps its control values through rate changes, clamps bad ones
 * and produces bounded sound. The values are written through the head's setters and read back both
 * from the head and from the channel nodes it has rebuilt, so a value stored but not passed on is
 * noticed. The last test repeats the rebuilds while a second thread moves the controls.
 */
#include "amp/KVGuitarAmpDouble.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
    // Within a channel the knobs get values 0.25 apart, so a swapped pair shows up. With base 1,
    // channel 2 starts at 3.0 and its next knob is 3.25.
    void setEverything (KVGuitarAmpDouble& head, float base)
    {
        for (int channel = 0; channel < 3; ++channel)
            for (int k = 0; k < KVGuitarAmpDouble::numKnobs; ++k)
                head.setKnob (channel, (KVGuitarAmpDouble::Knob) k, base + channel + 0.25f * k);
        head.setMode (0, 1);
        head.setMode (1, 2);
        head.setMode (2, 1);
        head.setChannel (1);
    }

    TEST (KVGuitarAmpDouble, RebuildsOnlyOnARealRateChangeAndRestoresEveryControl)
    {
        KVGuitarAmpDouble head;
        EXPECT_EQ (head.getBuildCount(), 1);
        EXPECT_EQ (head.getChannel(), 2);
        EXPECT_EQ (head.getKnob (0, KVGuitarAmpDouble::gain), 10.0f);
        EXPECT_EQ (head.getKnob (2, KVGuitarAmpDouble::treble), 5.0f);

        setEverything (head, 1.0f);
        head.setSampleRate (44100.0f);
        head.setSampleRate (44100.00001f);
        head.setSampleRate (NAN);
        head.setSampleRate (-48000.0f);
        // Repeating the current rate, or passing NaN or a negative one, must leave the single
        // build made by the constructor.
        EXPECT_EQ (head.getBuildCount(), 1);

        head.setSampleRate (48000.0f);
        head.setSampleRate (44100.0f);
        // Going to 48000 and back are two real changes, so 1 + 2 = 3; returning to an earlier rate
        // builds again.
        EXPECT_EQ (head.getBuildCount(), 3);
        for (int channel = 0; channel < 3; ++channel)
            for (int k = 0; k < KVGuitarAmpDouble::numKnobs; ++k)
                EXPECT_EQ (head.getKnob (channel, (KVGuitarAmpDouble::Knob) k), 1.0f + channel + 0.25f * k);
        EXPECT_EQ (head.getMode (0), 1);
        EXPECT_EQ (head.getMode (1), 2);
        EXPECT_EQ (head.getMode (2), 1);
        EXPECT_EQ (head.getChannel(), 1);
        // The rebuilt channels carry the stored values, not their defaults.
        EXPECT_EQ (head.getChannelNode (1)->getMode(), 2);
        EXPECT_EQ (head.getChannelNode (2)->getMode(), 1);
        // Traced from setEverything: 1 + channel 1 + 0.25 * 0 = 2.0 for the gain, and 1 + channel
        // 2 + 0.25 * 1 = 3.25 for the master.
        EXPECT_EQ (head.getChannelNode (1)->getGainKnob().getValue(), 2.0f);
        EXPECT_EQ (head.getChannelNode (2)->getMasterKnob().getValue(), 3.25f);
    }

    TEST (KVGuitarAmpDouble, ChannelAndModeValuesAreClamped)
    {
        KVGuitarAmpDouble head;
        const struct
        {
            // The upper mode limit depends on the channel: mode 2 becomes 1 on channel 0, while
            // mode 3 becomes 2 on channel 1. The mode is set on the channel read back, since the
            // requested one may be out of range.
            int channel, mode, expectedChannel, expectedMode;
        } cases[] = { { 7, 0, 2, 0 }, { -1, 0, 0, 0 }, { 1, 3, 1, 2 }, { 2, -4, 2, 0 }, { 0, 2, 0, 1 } };
        for (const auto& c : cases)
        {
            head.setChannel (c.channel);
            EXPECT_EQ (head.getChannel(), c.expectedChannel) << c.channel;
            head.setMode (head.getChannel(), c.mode);
            EXPECT_EQ (head.getMode (head.getChannel()), c.expectedMode) << c.mode;
        }
        head.setKnob (1, KVGuitarAmpDouble::bass, NAN);
        EXPECT_EQ (head.getKnob (1, KVGuitarAmpDouble::bass), 5.0f);
    }

    TEST (KVGuitarAmpDouble, PlaysEachChannelFinitelyAtBothRates)
    {
        for (float rate : { 44100.0f, 48000.0f })
            for (int channel : { 1, 2 })
            {
                KVGuitarAmpDouble head;
                head.setSampleRate (rate);
                head.setChannel (channel);
                std::vector<float> l (512), r (512);
                double energy = 0.0;
                for (int block = 0; block < 30; ++block)
                {
                    // The phase runs on from block to block, so no jump at a block edge adds a
                    // click of its own.
                    for (int i = 0; i < 512; ++i)
                        l[(size_t) i] = r[(size_t) i] = 0.2f * (float) std::sin (0.05 * (block * 512 + i));
                    float* const ch[2] = { l.data(), r.data() };
                    head.process (512, ch);
                    for (float s : l)
                    {
                        ASSERT_TRUE (std::isfinite (s));
                        ASSERT_LT (std::abs (s), 8.0f);
                        energy += (double) s * s;
                    }
                }
                // The bounds above catch a stage that blows up; this catches one that stays mute.
                EXPECT_GT (energy, 0.0) << rate << " " << channel;
            }
    }

    // Automation from another thread while the owner changes the rate: the
    // setters must never reach a channel that is being replaced.
    TEST (KVGuitarAmpDouble, KnobChangesDuringARebuildAreKeptAndSafe)
    {
        KVGuitarAmpDouble head;
        std::atomic<bool> stop { false };
        std::thread automation ([&] {
            float v = 0.0f;
            while (! stop.load())
            {
                v = v >= 10.0f ? 0.0f : v + 0.5f;
                head.setKnob (1, KVGuitarAmpDouble::mid, v);
                head.setMode (2, (int) v % 3);
                head.setChannel ((int) v % 3);
            }
            // Written after the loop has seen stop, so the final value is known however the
            // threads interleaved.
            head.setKnob (1, KVGuitarAmpDouble::mid, 7.5f);
        });
        // The head starts at 44100 and the rates alternate from 48000, so all six calls rebuild.
        for (int i = 0; i < 6; ++i)
            head.setSampleRate (i % 2 == 0 ? 48000.0f : 44100.0f);
        stop = true;
        automation.join();
        EXPECT_EQ (head.getKnob (1, KVGuitarAmpDouble::mid), 7.5f);
        // The loop ended on 44100, so this is one more real rebuild, after which the channel's
        // post EQ must be complete.
        head.setSampleRate (48000.0f);
        EXPECT_EQ (head.getChannelNode (1)->getPostEQ (0).size(), 8u);
    }
} // namespace
