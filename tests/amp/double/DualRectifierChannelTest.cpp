/*
 * Checks what channels 2 and 3 share through their DualRectifierChannel base, along with the
 * voicings in which they differ. Sound tests build a channel with makeChannel, set its knobs, then
 * push a sine through it with runSine and judge the returned peak. The other tests look inside,
 * reading filter frequencies, filter gains or gain nodes once the setters have run. Gains that
 * glide must be given enough blocks to settle before they are compared.
 */
#include "amp/double/DualRectifierCh2.h"
#include "amp/double/DualRectifierCh3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
    using namespace MesaDouble3CH;

    // Any value other than 2 gives channel 3, so a mistyped number would quietly test that
    // channel.
    std::unique_ptr<DualRectifierChannel> makeChannel (int which, float rate)
    {
        if (which == 2)
            return std::make_unique<DualRectifierCh2> (rate);
        return std::make_unique<DualRectifierCh3> (rate);
    }

    /** Runs a stereo sine through the channel; returns the peak of the last half. */
    double runSine (DualRectifierChannel& channel, float rate, float level, int blocks = 40)
    {
        std::vector<float> left (512), right (512);
        double peak = 0.0;
        for (int b = 0; b < blocks; ++b)
        {
            // The phase uses b * 512 + i, so the 196 Hz sine runs on across block borders without
            // a jump.
            for (int i = 0; i < 512; ++i)
                left[(size_t) i] = right[(size_t) i] =
                    level * (float) std::sin (6.283185307179586 * 196.0 * (b * 512 + i) / rate);
            float* const channels[2] = { left.data(), right.data() };
            channel.process (512, channels);
            for (size_t i = 0; i < 512; ++i)
            {
                // NaN has to be caught here: std::max (peak, NaN) keeps the old peak and would
                // hide it. Both sides are checked for finite values, though only the left one
                // feeds the peak.
                if (! std::isfinite (left[i]) || ! std::isfinite (right[i]))
                    return INFINITY;
                // Skips the start-up: with 40 blocks the peak comes from blocks 20 to 39, with 24
                // from 12 to 23.
                if (b >= blocks / 2)
                    peak = std::max (peak, (double) std::abs (left[i]));
            }
        }
        return peak;
    }

    TEST (DualRectifierChannel, ModeIsClampedToTheThreeVoicings)
    {
        DualRectifierCh3 ch3 (44100.0f);
        const std::pair<int, int> cases[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 2 }, { 99, 2 }, { -1, 0 } };
        for (const auto& c : cases)
        {
            ch3.setMode (c.first);
            EXPECT_EQ (ch3.getMode(), c.second) << c.first;
        }
    }

    TEST (DualRectifierChannel, MasterKnobSetsTheSettledOutputLevel)
    {
        // Both channels span the same range around knob 5, 18 dB down at 0 and 9 dB up at 10, with
        // channel 2 sitting 5 dB below channel 3 throughout.
        const struct
        {
            int channel;
            float knob;
            double db;
        } cases[] = { { 3, 5.0f, -50.0 }, { 3, 0.0f, -68.0 }, { 3, 10.0f, -41.0 },
                      { 2, 5.0f, -55.0 }, { 2, 0.0f, -73.0 }, { 2, 10.0f, -46.0 } };
        for (const auto& c : cases)
        {
            auto channel = makeChannel (c.channel, 44100.0f);
            channel->setMaster (c.knob);
            // Run only to let the gain reach its target; the peak is dropped. Twelve blocks are
            // 6144 frames, about 139 ms at 44.1 kHz.
            runSine (*channel, 44100.0f, 0.1f, 12);
            // The node holds a linear factor, so -50 dB is expected as 10^(-2.5), about 0.00316.
            EXPECT_NEAR (channel->getMasterKnob().getGainNode().getGain().getCurrentValue(),
                         std::pow (10.0, c.db / 20.0), 1e-6)
                << "channel " << c.channel << " master " << c.knob;
        }
    }

    TEST (DualRectifierChannel, ToneKnobsMoveTheirFiltersOverTheirRanges)
    {
        DualRectifierCh3 ch3 (44100.0f);
        DualRectifierCh2 ch2 (44100.0f);
        // Finds the mid filter by kind and frequency, so it does not depend on the filter's
        // position in the block. The first peak filter between 800 and 1100 Hz wins; if there is
        // none, the NAN result makes EXPECT_NEAR fail.
        auto midGain = [] (DualRectifierChannel& ch, int mode) {
            auto& block = ch.getPostEQ (mode);
            for (size_t i = 0; i < block.size(); ++i)
                if (block.filter (i).getKind() == KVAmpFilter::peak && block.filter (i).getFrequency() >= 800.0f
                    && block.filter (i).getFrequency() <= 1100.0f)
                    return block.filter (i).getGainDb();
            return NAN;
        };
        // No case calls setMode: setMid has to reach the post EQ of the listed mode even when that
        // mode was not selected. The upper end depends on the voicing, +6 dB in three of the
        // tested modes' entries or +9 dB for channel 2 in mode 2.
        const struct
        {
            DualRectifierChannel* channel;
            int mode;
            float knob;
            float db;
        } cases[] = { { &ch3, 0, 0.0f, -9.0f }, { &ch3, 0, 10.0f, 6.0f }, { &ch3, 0, 5.0f, 0.0f },
                      { &ch3, 2, 0.0f, -9.0f }, { &ch2, 2, 10.0f, 9.0f }, { &ch2, 1, 10.0f, 6.0f } };
        for (const auto& c : cases)
        {
            c.channel->setMid (c.knob);
            EXPECT_NEAR (midGain (*c.channel, c.mode), c.db, 1e-4) << c.mode << " " << c.knob;
        }
    }

    // Raw plays +1 dB from its first block (not faded up from 0 dB over its
    // first Raw samples, which made a first chord in Raw quieter than later).
    TEST (DualRectifierChannel, Channel2RawAddsOneDecibelFromItsFirstBlock)
    {
        DualRectifierCh2 ch2 (48000.0f);
        DualRectifierCh3 ch3 (48000.0f);
        EXPECT_EQ (ch3.getPostEQ (2).getClosingGain(), nullptr);
        auto* raw = ch2.getPostEQ (2).getClosingGain();
        // Stops the test before the null pointer would be used below.
        ASSERT_NE (raw, nullptr);
        ch2.setMode (2);
        std::vector<float> x (512, 0.0f);
        ch2.process (64, x.data());
        // 1.12201846 is 10^(1/20), which is +1 dB as a linear factor. It must hold after only 64
        // frames, with no ramp left running.
        EXPECT_NEAR (raw->getCurrentValue(), 1.12201846f, 1e-6f);
        EXPECT_FALSE (raw->isRamping());
    }

    TEST (DualRectifierChannel, GainKnobRevoicesThePreEQAboveOneAndAHalf)
    {
        DualRectifierCh3 ch3 (44100.0f);
        DualRectifierCh2 ch2 (44100.0f);
        ch3.setGain (1.0f);
        ch2.setGain (1.0f);
        // Filters are addressed by index, so adding or reordering pre-EQ filters means updating
        // these numbers.
        EXPECT_NEAR (ch3.getPreEQ (0)->filter (3).getFrequency(), 1500.0f, 0.01f);
        EXPECT_NEAR (ch3.getPreEQ (0)->filter (4).getFrequency(), 1900.0f, 0.01f);
        EXPECT_NEAR (ch2.getPreEQ (1)->filter (1).getFrequency(), 120.0f, 0.01f);
        ch3.setGain (10.0f);
        ch2.setGain (10.0f);
        EXPECT_NEAR (ch3.getPreEQ (0)->filter (3).getFrequency(), 1100.0f, 0.01f);
        EXPECT_NEAR (ch3.getPreEQ (0)->filter (4).getFrequency(), 1300.0f, 0.01f);
        EXPECT_NEAR (ch2.getPreEQ (1)->filter (1).getFrequency(), 170.0f, 0.01f);
        EXPECT_NEAR (ch2.getPreEQ (1)->filter (1).getGainDb(), 5.5f, 0.01f);
        EXPECT_NEAR (ch2.getPreEQ (1)->filter (3).getFrequency(), 1100.0f, 0.01f);
        EXPECT_NEAR (ch2.getPreEQ (1)->filter (3).getGainDb(), 4.8f, 0.01f);
    }

    // Every mode with every control at its extremes, at both engine rates:
    // the output stays finite and never runs away. The plate swings at most
    // about 150 V; with every tone boost and the master fully up that makes a
    // few units at the output (about 5 measured), never more.
    TEST (DualRectifierChannel, OutputStaysFiniteAndBoundedOverTheControlsRanges)
    {
        for (int which : { 2, 3 })
            for (float rate : { 44100.0f, 48000.0f })
                for (int mode = 0; mode < 3; ++mode)
                    for (float knob : { 0.0f, 10.0f })
                        for (float level : { 0.05f, 5.0f })
                        {
                            SCOPED_TRACE (testing::Message() << "channel " << which << ", " << rate << " Hz, mode " << mode
                                                             << ", knobs " << knob << ", level " << level);
                            // A new channel for each of the 48 combinations keeps a loud run from
                            // leaving its state to the next one.
                            auto channel = makeChannel (which, rate);
                            channel->setMode (mode);
                            channel->setGain (knob);
                            channel->setBass (knob);
                            channel->setMid (knob);
                            channel->setTreble (knob);
                            channel->setPresence (knob);
                            channel->setMaster (knob);
                            const double peak = runSine (*channel, rate, level, 24);
                            ASSERT_TRUE (std::isfinite (peak));
                            // The lower limit applies with the knobs at 0, where the master alone
                            // sits 27 dB below its setting at 10.
                            EXPECT_LT (peak, knob == 10.0f ? 8.0 : 0.5);
                        }
    }

    TEST (DualRectifierChannel, HarderGainGivesALouderChannel)
    {
        for (int which : { 2, 3 })
        {
            auto soft = makeChannel (which, 44100.0f);
            auto hard = makeChannel (which, 44100.0f);
            soft->setGain (0.0f);
            hard->setGain (10.0f);
            const double quiet = runSine (*soft, 44100.0f, 0.1f);
            const double loud = runSine (*hard, 44100.0f, 0.1f);
            EXPECT_GT (loud, 4.0 * quiet) << which;
            // A silent soft channel would make the ratio test above pass for any sound at all, so
            // it must give some output.
            EXPECT_GT (quiet, 0.0) << which;
        }
    }
} // namespace
