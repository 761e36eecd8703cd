#include "amp/double/KVGuitarAmpDouble.h"

#include "amp/AmpTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace
{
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

    /** Six 512-frame blocks of two sines (left and right at their own steps)
        through both heads: they must play them alike to the bit, and the
        last block audibly. */
    void expectAlikeAndSounding (KVGuitarAmpDouble& first, KVGuitarAmpDouble& second, double leftStep, double rightStep)
    {
        std::vector<float> l[2], r[2];
        for (int block = 0; block < 6; ++block)
        {
            int index = 0;
            for (auto* head : { &first, &second })
            {
                l[index].resize (512);
                r[index].resize (512);
                for (int i = 0; i < 512; ++i)
                {
                    l[index][(size_t) i] = 0.25f * (float) std::sin (leftStep * (block * 512 + i));
                    r[index][(size_t) i] = 0.2f * (float) std::sin (rightStep * (block * 512 + i));
                }
                float* const ch[2] = { l[index].data(), r[index].data() };
                head->process (512, ch);
                ++index;
            }
            ASSERT_EQ (l[0], l[1]) << "block " << block;
            ASSERT_EQ (r[0], r[1]) << "block " << block;
        }
        double energy = 0.0;
        for (float v : l[1])
            energy += (double) v * v;
        EXPECT_GT (std::sqrt (energy / 512.0), 1e-5);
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
        EXPECT_EQ (head.getBuildCount(), 1);

        head.setSampleRate (48000.0f);
        head.setSampleRate (44100.0f);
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
        EXPECT_EQ (head.getChannelNode (1)->getGainKnob().getValue(), 2.0f);
        EXPECT_EQ (head.getChannelNode (2)->getMasterKnob().getValue(), 3.25f);
        EXPECT_EQ (head.getChannel1()->getMode(), 1);
        EXPECT_EQ (head.getChannel1()->getGainKnob().getValue(), 1.0f);
        EXPECT_EQ (head.getChannel1()->getMasterKnob().getValue(), 1.25f);
        EXPECT_FALSE (head.getChannel1()->getBrightSwitch().isEnabled());
    }

    TEST (KVGuitarAmpDouble, ChannelAndModeValuesAreClamped)
    {
        KVGuitarAmpDouble head;
        const struct
        {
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

    // A rack's head builds its channels once, at the rate it is prepared at
    // (or, at the rack's default rate, when the processor prepares it), with
    // the knobs, modes and channel set before: from its first block it sounds
    // exactly as a head rebuilt for that rate. (At the default rate a head
    // built at construction used to glide from its built-in knob values to
    // those set before the first block; it now starts at them, as at every
    // other rate.)
    TEST (KVGuitarAmpDouble, ARacksHeadBuiltAtItsPreparationSoundsAsOneRebuiltForIt)
    {
        const struct { float rate; int channel; int mode; } cases[] = {
            { 48000.0f, 2, 0 }, { 48000.0f, 0, 1 }, { 96000.0f, 1, 2 }, { 44100.0f, 2, 1 }, { 44100.0f, 0, 0 },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.rate) + " channel " + juce::String (c.channel) + " mode " + juce::String (c.mode));
            KVGuitarAmpDouble rebuilt (false), deferred (false);
            rebuilt.setSampleRate (22050.0f);   // built at another rate first
            rebuilt.prepareChannels();
            for (auto* head : { &rebuilt, &deferred })
            {
                setEverything (*head, 2.0f);   // before the deferred head has channels
                head->setChannel (c.channel);
                head->setMode (c.channel, c.mode);
                head->setSampleRate (c.rate);
                head->prepareChannels();
            }
            EXPECT_EQ (rebuilt.getBuildCount(), 2);
            EXPECT_EQ (deferred.getBuildCount(), 1);

            expectAlikeAndSounding (rebuilt, deferred, 0.031, 0.017);
        }
    }

    // A rack's head that is not chosen when the host prepares the rack keeps
    // no channels; chosen later, it is built off the audio thread when its
    // tables are asked for, at the prepared rate with the stored knobs, modes
    // and channel, and from its first block it sounds exactly as a head
    // chosen before the preparation (and built by it).
    TEST (KVGuitarAmpDouble, AHeadBuiltWhenFirstChosenSoundsAsOneBuiltAtPreparation)
    {
        const struct { float rate; int channel; int mode; } cases[] = {
            { 44100.0f, 2, 0 }, { 48000.0f, 0, 1 }, { 48000.0f, 2, 2 }, { 96000.0f, 1, 1 },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.rate) + " channel " + juce::String (c.channel) + " mode " + juce::String (c.mode));
            KVGuitarAmpDouble early (false), late (false);
            early.wantTables();   // chosen before the preparation
            for (auto* head : { &early, &late })
            {
                setEverything (*head, 1.5f);   // as a session recalls them
                head->setChannel (c.channel);
                head->setMode (c.channel, c.mode);
                head->setSampleRate (c.rate);
                head->prepareWhenChosen();
            }
            EXPECT_EQ (early.getBuildCount(), 1);
            EXPECT_EQ (late.getBuildCount(), 0) << "a head not chosen is not built";

            late.wantTables();   // chosen while the host plays: on the build worker
            EXPECT_EQ (late.getBuildCount(), 1) << "built when chosen, not in its first block";
            for (auto* head : { &early, &late })
                ASSERT_TRUE (head->getTables().waitForAll (20000));

            expectAlikeAndSounding (early, late, 0.029, 0.013);
            EXPECT_EQ (late.getBuildCount(), 1);
        }
    }

    // Every channel and mode, at both engine rates, sounds: finite, bounded
    // and clearly above silence.
    TEST (KVGuitarAmpDouble, PlaysEachChannelAndModeFinitelyAtBothRates)
    {
        const std::pair<int, int> voicings[] = { { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 2 }, { 2, 0 }, { 2, 1 } };
        for (float rate : { 44100.0f, 48000.0f })
            for (const auto& [channel, mode] : voicings)
            {
                SCOPED_TRACE (juce::String (rate) + " channel " + juce::String (channel) + " mode " + juce::String (mode));
                KVGuitarAmpDouble head;
                head.setSampleRate (rate);
                head.setChannel (channel);
                head.setMode (channel, mode);
                std::vector<float> l (512), r (512);
                double energy = 0.0;
                int counted = 0;
                for (int block = 0; block < 30; ++block)
                {
                    for (int i = 0; i < 512; ++i)
                        l[(size_t) i] = r[(size_t) i] = 0.2f * (float) std::sin (0.05 * (block * 512 + i));
                    float* const ch[2] = { l.data(), r.data() };
                    head.process (512, ch);
                    for (float s : l)
                    {
                        ASSERT_TRUE (std::isfinite (s));
                        ASSERT_LT (std::abs (s), 8.0f);
                        if (block >= 10)
                        {
                            energy += (double) s * s;
                            ++counted;
                        }
                    }
                }
                EXPECT_GT (std::sqrt (energy / counted), 0.01);
            }
    }

    struct Player
    {
        KVGuitarAmpDouble head;
        int position = 0;

        /** One stereo block of a 110 Hz sine; returns the left channel. */
        std::vector<float> play()
        {
            std::vector<float> l (512), r (512);
            for (int i = 0; i < 512; ++i, ++position)
                l[(size_t) i] = r[(size_t) i] = 0.3f * (float) std::sin (amptest::twoPi * 110.0 * position / 44100.0);
            float* const ch[2] = { l.data(), r.data() };
            head.process (512, ch);
            return l;
        }
    };

    double rms (const std::vector<float>& x)
    {
        double sum = 0.0;
        for (float s : x)
            sum += (double) s * s;
        return std::sqrt (sum / (double) x.size());
    }

    // Choosing channel 1 keeps channel 3 sounding while channel 1 warms up,
    // then crossfades without a step; afterwards channel 1 alone is heard.
    TEST (KVGuitarAmpDouble, SwitchingToChannelOneCrossfades)
    {
        Player stays, switches, onOne;
        onOne.head.setChannel (0);
        for (int block = 0; block < 20; ++block)
        {
            stays.play();
            switches.play();
            onOne.play();
        }
        switches.head.setChannel (0);
        std::vector<float> a, b, c;
        for (int block = 0; block < 40; ++block)
        {
            const auto x = stays.play(), y = switches.play(), z = onOne.play();
            a.insert (a.end(), x.begin(), x.end());
            b.insert (b.end(), y.begin(), y.end());
            c.insert (c.end(), z.begin(), z.end());
        }
        EXPECT_FALSE (switches.head.getChannelSet().isSwitching());
        // While channel 1 warms up, channel 3 is what is heard.
        for (size_t i = 0; i < 4096; ++i)
            ASSERT_EQ (b[i], a[i]) << i;
        // No step larger than the channels make on their own.
        const auto largestStep = [] (const std::vector<float>& x) {
            float m = 0.0f;
            for (size_t i = 1; i < x.size(); ++i)
                m = std::max (m, std::abs (x[i] - x[i - 1]));
            return m;
        };
        EXPECT_LE (largestStep (b), 1.1f * std::max (largestStep (a), largestStep (c)));
        // At the end channel 1 is heard at channel 1's level, which differs from channel 3's.
        const std::vector<float> tailB (b.end() - 4096, b.end()), tailC (c.end() - 4096, c.end()),
            tailA (a.end() - 4096, a.end());
        EXPECT_NEAR (amptest::toDb (rms (tailB) / rms (tailC)), 0.0, 0.5);
        EXPECT_GT (std::abs (amptest::toDb (rms (tailA) / rms (tailC))), 1.0);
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
            head.setKnob (1, KVGuitarAmpDouble::mid, 7.5f);
        });
        for (int i = 0; i < 6; ++i)
            head.setSampleRate (i % 2 == 0 ? 48000.0f : 44100.0f);
        stop = true;
        automation.join();
        EXPECT_EQ (head.getKnob (1, KVGuitarAmpDouble::mid), 7.5f);
        head.setSampleRate (48000.0f);
        EXPECT_EQ (head.getChannelNode (1)->getPostEQ (0).size(), 8u);
    }
} // namespace

namespace
{
    // A table already in the cache folder reaches the stages of its kind (and
    // only those) and plays like the direct solution; missing tables are not
    // computed in tests, so the other stages keep solving directly.
    // The tables do not depend on the rate: a rebuild at a new rate hands the
    // tables already read to the new stages instead of reading them again.
    TEST (KVGuitarAmpDouble, ARebuildKeepsTheTablesAlreadyRead)
    {
        const auto folder = TriodeTableCache::prepareFolder();
        const auto& spec = TriodeTableCache::standardTables()[0];
        const auto file = folder.getChildFile (spec.fileName);
        file.deleteFile();
        {
            MesaDouble3CH::Ch1V1aCln stage (44100.0f, false);
            ASSERT_TRUE (stage.solver.export_table (file.getFullPathName(), spec.regions));
        }
        KVGuitarAmpDouble head;
        ASSERT_TRUE (head.getTables().waitForAll (10000));
        ASSERT_EQ (head.getTables().getStatus (0), "cached");

        file.deleteFile();   // from here on, only what was read can serve
        head.setSampleRate (48000.0f);
        ASSERT_TRUE (head.getTables().waitForAll (10000));
        EXPECT_EQ (head.getTables().getStatus (0), "cached");
        for (int job = 1; job < 6; ++job)
            EXPECT_EQ (head.getTables().getStatus (job), "missing") << job;

        std::vector<float> l (512, 0.1f), r (512, 0.1f);
        float* const ch[2] = { l.data(), r.data() };
        head.setChannel (0);
        head.setMode (0, 1);
        head.process (512, ch);   // the stages take their tables over on the audio thread
        auto* ch1 = head.getChannel1();
        for (auto& stage : ch1->cleanChain.v1a)
            EXPECT_NE (stage.solver.getTable(), &stage.table);
    }

    TEST (KVGuitarAmpDouble, TriodeTablesInTheCacheFolderReachTheirStages)
    {
        const auto folder = TriodeTableCache::prepareFolder();
        const auto& spec = TriodeTableCache::standardTables()[0];
        const auto file = folder.getChildFile (spec.fileName);
        file.deleteFile();

        KVGuitarAmpDouble direct;
        ASSERT_TRUE (direct.getTables().waitForAll (10000));
        EXPECT_EQ (direct.getTables().getStatus (0), "missing");

        {
            MesaDouble3CH::Ch1V1aCln stage (44100.0f, false);
            ASSERT_TRUE (stage.solver.export_table (file.getFullPathName(), spec.regions));
        }
        KVGuitarAmpDouble tabled;
        ASSERT_TRUE (tabled.getTables().waitForAll (10000));
        EXPECT_EQ (tabled.getTables().getStatus (0), "cached");
        for (int job = 1; job < 6; ++job)
            EXPECT_EQ (tabled.getTables().getStatus (job), "missing") << job;

        std::vector<float> a, b;
        for (auto* head : { &direct, &tabled })
        {
            head->setChannel (0);
            head->setMode (0, 1);
            auto& out = head == &direct ? a : b;
            for (int block = 0; block < 20; ++block)
            {
                std::vector<float> l (512), r (512);
                for (int i = 0; i < 512; ++i)
                    l[(size_t) i] = r[(size_t) i] = 0.2f * (float) std::sin (0.03 * (block * 512 + i));
                float* const ch[2] = { l.data(), r.data() };
                head->process (512, ch);
                out.insert (out.end(), l.begin(), l.end());
            }
        }
        auto* ch1 = tabled.getChannel1();
        // Until a table arrives a solver points at its stage's own empty one.
        for (auto& stage : ch1->cleanChain.v1a)
            EXPECT_NE (stage.solver.getTable(), &stage.table);
        EXPECT_EQ (ch1->cleanChain.v2a[0].solver.getTable(), &ch1->cleanChain.v2a[0].table);
        const auto& untabled = direct.getChannel1()->cleanChain.v1a[0];
        EXPECT_EQ (untabled.solver.getTable(), &untabled.table);
        double difference = 0.0, level = 0.0;
        for (size_t i = 0; i < a.size(); ++i)
        {
            difference += (double) (a[i] - b[i]) * (a[i] - b[i]);
            level += (double) a[i] * a[i];
        }
        EXPECT_GT (level, 0.0);
        EXPECT_LT (amptest::toDb (std::sqrt (difference / level)), -40.0);
        file.deleteFile();
    }
} // namespace

namespace
{
    /** The first 60 ms of a chord-like burst through the head, left channel. */
    std::vector<float> burstThrough (KVGuitarAmpDouble& head, float rate)
    {
        std::vector<float> out;
        const int frames = (int) (0.06f * rate);
        for (int done = 0; done < frames; done += 256)
        {
            std::vector<float> l (256), r (256);
            for (int i = 0; i < 256; ++i)
            {
                const double t = (done + i) / (double) rate;
                l[(size_t) i] = r[(size_t) i] = (float) (0.3 * std::exp (-8.0 * t) * (std::sin (2.0 * M_PI * 82.4 * t) + 0.5 * std::sin (2.0 * M_PI * 196.0 * t)));
            }
            float* const ch[2] = { l.data(), r.data() };
            head.process (256, ch);
            out.insert (out.end(), l.begin(), l.end());
        }
        return out;
    }

    // A project restored into a prepared instance chooses the head (which
    // builds and settles its channels on the knobs and modes it holds then),
    // then sets the head's knobs and modes; settled again once they are all
    // in, the head plays the first frames as a head built with them does.
    TEST (KVGuitarAmpDouble, ChannelsSettledBeforeTheirKnobsAndModesChangedSettleAgainOnThem)
    {
        constexpr float rate = 48000.0f;
        for (int channel = 0; channel < 3; ++channel)
        {
            SCOPED_TRACE ("channel " + std::to_string (channel + 1));
            KVGuitarAmpDouble restored (false);
            restored.setSampleRate (rate);
            restored.wantTables();   // chosen: built and settled on the stored values
            setEverything (restored, 2.0f);
            restored.setChannel (channel);
            restored.settleAfterChanges();

            KVGuitarAmpDouble built (false);
            setEverything (built, 2.0f);
            built.setChannel (channel);
            built.setSampleRate (rate);
            built.wantTables();

            const auto heard = burstThrough (restored, rate), expected = burstThrough (built, rate);
            double difference = 0.0, level = 0.0, heardLevel = 0.0;
            for (size_t i = 0; i < heard.size(); ++i)
            {
                difference += (double) (heard[i] - expected[i]) * (heard[i] - expected[i]);
                level += (double) expected[i] * expected[i];
                heardLevel += (double) heard[i] * heard[i];
            }
            ASSERT_GT (level, 0.0);
            EXPECT_NEAR (10.0 * std::log10 (heardLevel / level), 0.0, 0.1) << "level, dB";
            EXPECT_LT (10.0 * std::log10 (std::max (difference, 1.0e-30) / level), -80.0) << "waveform difference, dB";
        }
    }
} // namespace
