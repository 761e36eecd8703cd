/*
 * Pins down the gain tables behind the cross-fade, fade-in and fade-out, and how a fade walks
 * through them. A position of -1 means no fade is running; setting it to 0 or above starts one
 * there, each processed block advances it, and passing the last table entry returns it to -1. The
 * tests cover table shapes, rebuilding on a rate change, and the block in which a fade ends.
 */
#include "amp/graph/KVCrossFade.h"
#include "amp/graph/KVFadeIn.h"
#include "amp/graph/KVFadeOut.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST (FadeTables, LinearAndDecibelShapes)
{
    KVCrossFade linear (0.5f, FadeType::Linear);
    EXPECT_EQ (linear.position, -1);
    EXPECT_EQ (linear.length, 4410);
    ASSERT_EQ (linear.rising.size(), 4410u);
    // 4410 entries have 4409 gaps between them, so dividing by 4409 lets the ramp start at exactly
    // 0 and finish at exactly 1.
    const float step = (float) (1.0 / 4409);
    EXPECT_EQ (linear.rising[0], 0.0f);
    EXPECT_EQ (linear.rising[1], step);
    EXPECT_EQ (linear.rising[4409], 1.0f);
    EXPECT_EQ (linear.falling[0], 1.0f);
    EXPECT_EQ (linear.falling[4409], 0.0f);

    KVCrossFade db (0.1f, FadeType::Decibel);
    // A decibel ramp cannot reach zero, so its quiet end sits at -180 dB, a gain of 1e-9.
    EXPECT_FLOAT_EQ (db.rising[0], 1e-9f);
    EXPECT_NEAR (db.rising[4409], 1.0f, 1e-5f);
    EXPECT_EQ (db.falling[0], 1.0f);
    EXPECT_NEAR (db.falling[4409], 1e-9f, 1e-13f);
    // One entry from the top is one step of 180/4409 dB down.
    EXPECT_NEAR (20.0 * std::log10 (db.falling[1]), -180.0 / 4409, 1e-5);
}

TEST (FadeTables, RateChangesAndTheTooShortError)
{
    struct Case { float rate; float seconds; int length; bool throws; };
    // Lengths are rate times seconds, cut to whole samples: 15 Hz for 0.1 s gives 1.5, so 1, which
    // is refused because a ramp needs two ends. 20 Hz gives 2, the shortest accepted here.
    const Case cases[] = {
        { 48000, 0.1f, 4800, false }, { 44100, 0.1f, 4410, false }, { 96000, 0.4f, 38400, false },
        { 15, 0.1f, 1, true }, { 20, 0.1f, 2, false },
    };
    for (const auto& c : cases)
    {
        KVCrossFade fade (0.1f, FadeType::Linear);
        fade.seconds = c.seconds;
        // An arbitrary running position, to show that a rebuild does not restart or stop a fade.
        fade.position = 7;
        if (c.throws)
        {
            try
            {
                fade.setSampleRate (c.rate);
                FAIL() << c.rate;
            }
            catch (const std::range_error& e)
            {
                EXPECT_STREQ (e.what(), "crossFade, the time is too small!");
            }
        }
        else
        {
            fade.setSampleRate (c.rate);
            EXPECT_EQ (fade.rising.size(), (size_t) c.length);
            EXPECT_EQ (fade.falling.back(), 0.0f);
            EXPECT_EQ (fade.position, 7);
        }
        // These hold in the throwing case too: the new rate and length are already stored when the
        // error is raised.
        EXPECT_EQ (fade.sampleRate, c.rate);
        EXPECT_EQ (fade.length, c.length);
    }

    // The stored rate again refills without touching length or position.
    KVFadeIn in (FadeType::Linear);
    // Wrong contents of the wrong size, so that only a real refill can pass the checks below.
    in.rising.assign (3, 5.0f);
    in.position = 100;
    in.setSampleRate (44100);
    EXPECT_EQ (in.rising.size(), 4410u);
    EXPECT_EQ (in.rising[2], 2.0f * (float) (1.0 / 4409));
    EXPECT_EQ (in.position, 100);
}

TEST (CrossFade, EndsInTheNinthBlockOf512ThenCopiesIncoming)
{
    KVCrossFade fade (0.1f, FadeType::Linear);
    fade.position = 0;
    std::vector<float> inL (512), inR (512), outL (512), outR (512);
    // 4410 is 8 * 512 + 314, so the ninth block starts at entry 4096 and uses the last entry,
    // 4409, at its sample 313.
    for (int block = 1; block <= 9; ++block)
    {
        std::fill (inL.begin(), inL.end(), 1.0f);
        std::fill (inR.begin(), inR.end(), 1.0f);
        std::fill (outL.begin(), outL.end(), 0.5f);
        std::fill (outR.begin(), outR.end(), 0.5f);
        float* const in[2] = { inL.data(), inR.data() };
        float* const out[2] = { outL.data(), outR.data() };
        // Processing moves the position on, so the entry that applied to the block's first sample
        // has to be noted beforehand.
        const int startPosition = fade.position;
        fade.process (512, in, out);
        if (block < 9)
        {
            EXPECT_EQ (fade.position, block * 512);
            // The result replaces the outgoing buffer: its old content times the falling gain plus
            // the incoming signal times the rising one.
            EXPECT_FLOAT_EQ (outL[0], 0.5f * fade.falling[(size_t) startPosition] + fade.rising[(size_t) startPosition]);
        }
        else
        {
            EXPECT_EQ (startPosition, 4096);
            EXPECT_EQ (fade.position, -1);
            EXPECT_EQ (outR[313], 1.0f);   // last table entry: all incoming
            for (int i = 314; i < 512; ++i)
                ASSERT_EQ (outL[(size_t) i], 1.0f);
        }
    }

    // The mono form leaves incoming untouched.
    fade.position = 0;
    juce::AudioBuffer<float> a (1, 16), b (1, 16);
    a.clear();
    for (int i = 0; i < 16; ++i)
        a.setSample (0, i, 1.0f);
    // With silence going out and ones coming in, the mix is the rising table itself.
    b.clear();
    juce::dsp::AudioBlock<float> incoming (a), outgoing (b);
    fade.processMono (incoming, outgoing, 16);
    EXPECT_EQ (a.getSample (0, 5), 1.0f);
    EXPECT_EQ (b.getSample (0, 5), fade.rising[5]);
    EXPECT_EQ (fade.position, 16);
}

TEST (FadeOut, DecibelFadeThenExactSilence)
{
    KVFadeOut fade (FadeType::Decibel);
    // 410 entries remain from here, so sample 409 takes entry 4409. That last gain is about 1e-9,
    // not zero, so the exact zeros from sample 410 on cannot come from the table.
    fade.position = 4000;
    juce::AudioBuffer<float> buffer (2, 512);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (c, i, 0.8f);
    juce::dsp::AudioBlock<float> block (buffer);
    fade.processStereo (block, 512);
    EXPECT_EQ (fade.position, -1);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 0.8f * fade.falling[4000]);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 409), 0.8f * fade.falling[4409]);
    for (int c = 0; c < 2; ++c)
        for (int i = 410; i < 512; ++i)
            ASSERT_EQ (buffer.getSample (c, i), 0.0f);

    // A position beyond a shrunk length ends the fade at once.
    fade.position = 9000;
    // 9000 lies past the table's 4410 entries, so there is no gain to read for even the first
    // sample.
    fade.processStereo (block, 512);
    EXPECT_EQ (fade.position, -1);
}
