#include "fx/KVCompressorV1.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
double dbToGain (double db) { return std::pow (10.0, db / 20.0); }

/** Runs a constant stereo level through the compressor; returns the last
    output sample over the input (the gain in force). */
double steadyGain (KVCompressorV1& comp, double levelDb, double seconds = 2.0)
{
    // The parameters' detector times (the construction values let a steady
    // level fall to zero between frames).
    comp.setDetectorAttack (0.2f);
    comp.setDetectorRelease (1.0f);
    const float x = (float) dbToGain (levelDb);
    std::vector<float> l (512), r (512);
    float* channels[2] = { l.data(), r.data() };
    for (int done = 0; done < (int) (seconds * 44100); done += 512)
    {
        std::fill (l.begin(), l.end(), x);
        std::fill (r.begin(), r.end(), -x);
        juce::dsp::AudioBlock<float> block (channels, 2, 512);
        comp.process (block);
    }
    return l.back() / x;
}
} // namespace

TEST (CompressorCurve, StaticGainAtGivenLevels)
{
    struct Case { float threshold, ratio; double levelDb, gainDb; };
    const Case cases[] = {
        { -18.0f, 4.0f, -6.0, -9.0 },    // 12 dB over the threshold come out as 3
        { -18.0f, 2.0f, -6.0, -6.0 },
        { -18.0f, 4.0f, -24.0, 0.0 },    // below the threshold
        { -18.0f, 1.0f, -6.0, 0.0 },     // ratio 1 leaves the level
        { -30.0f, 8.0f, -6.0, -21.0 },
    };
    for (const auto& c : cases)
    {
        KVCompressorV1 comp;
        comp.setThreshold (c.threshold);
        comp.setRatio (c.ratio);
        EXPECT_NEAR (20.0 * std::log10 (steadyGain (comp, c.levelDb)), c.gainDb, 0.05)
            << "T " << c.threshold << " R " << c.ratio << " at " << c.levelDb << " dB";
    }
}

TEST (CompressorCurve, TableHas1201EntriesAndRatioOneIsFlat)
{
    KVCompressorV1 comp;
    auto table = comp.copyNextTable();
    EXPECT_EQ (table.values.size(), 1201u);
    EXPECT_DOUBLE_EQ (table.start, -60.0);
    comp.setRatio (1.0f);
    table = comp.copyNextTable();
    for (double v : table.values)
        ASSERT_NEAR (v, 1.0, 1e-9);
}

TEST (CompressorCurve, SmallThresholdAndRatioStepsChangeNothing)
{
    KVCompressorV1 comp;
    comp.setThreshold (-18.005f);
    EXPECT_FLOAT_EQ (comp.getThreshold(), -18.0f);
    comp.setThreshold (-18.02f);
    EXPECT_FLOAT_EQ (comp.getThreshold(), -18.02f);
    comp.setRatio (4.005f);
    EXPECT_FLOAT_EQ (comp.getRatio(), 4.0f);
}

// Threshold and ratio keep the factor that would make up what the curve
// takes off, dbToGain (-(T + T / R) / 3), whichever of the two moved last;
// steps the curve ignores leave it too.
TEST (CompressorCurve, TheAutomaticMakeupFollowsThresholdAndRatio)
{
    struct Step { float threshold, ratio; double makeupDb; };
    const Step steps[] = {
        { -18.0f, 2.0f, 9.0 },
        { -18.0f, 1.0f, 12.0 },        // ratio 1: -2T/3
        { -30.0f, 1.0f, 20.0 },
        { -30.0f, 8.0f, 11.25 },
        { -12.0f, 8.0f, 4.5 },
        { -12.005f, 8.004f, 4.5 },    // within 0.01 of both: unchanged
        { 0.0f, 4.0f, 0.0 },
    };
    KVCompressorV1 comp;
    EXPECT_NEAR (comp.getAutoMakeupGain(), dbToGain (7.5), 1e-9) << "as built: -18 dB, ratio 4";
    for (const auto& s : steps)
    {
        comp.setThreshold (s.threshold);
        comp.setRatio (s.ratio);
        EXPECT_NEAR (comp.getAutoMakeupGain(), dbToGain (s.makeupDb), 1e-6) << s.threshold << " dB, ratio " << s.ratio;
    }
}

TEST (CompressorCurve, TheLastTableBeforeABlockIsTheOneUsed)
{
    KVCompressorV1 comp;
    comp.setRatio (4.0f);
    comp.setThreshold (-40.0f);
    comp.setThreshold (-12.0f);
    EXPECT_NEAR (20.0 * std::log10 (steadyGain (comp, -6.0)), -4.5, 0.05);
}

TEST (CompressorCurve, SoftKneeRoundsTheCorner)
{
    KVCompressorV1 comp;
    comp.setThreshold (-18.0f);
    comp.setRatio (4.0f);
    const double hard = steadyGain (comp, -18.0);
    comp.setSoftKnee (true);
    const double soft = steadyGain (comp, -18.0);
    EXPECT_NEAR (hard, 1.0, 1e-3);
    EXPECT_LT (soft, 0.95);   // at the corner the knee already compresses
}

TEST (CompressorGain, MakeupAndAutomaticGain)
{
    KVCompressorV1 comp;
    comp.setMakeupDb (6.0f);
    EXPECT_NEAR (comp.getMakeupGain(), 1.99526, 1e-5);
    EXPECT_NEAR (steadyGain (comp, -40.0, 0.2), 1.99526, 1e-4);   // silence-level input: gain 1 x make-up
}

// With automatic gain a steady level is first compressed, then lifted back
// as the averaged reduction is made up (a 4.5 s average). At -6 dBFS, -20 dB
// and ratio 4 the curve takes 10.5 dB off; less the automatic offset
// (0.75 x -20 / 2 = -7.5 dB) the average starts 1 dB above it, so the gain
// applied is -(1 + 3) x e^(-0.22 t) dB, whatever the make-up knob says.
TEST (CompressorGain, AutomaticGainMakesUpTheAveragedReduction)
{
    for (float makeup : { 0.0f, 12.0f })
    {
        KVCompressorV1 comp;
        comp.setThreshold (-20.0f);
        comp.setRatio (4.0f);
        comp.setAutoGain (true);
        comp.setMakeupDb (makeup);
        double elapsed = 0.0;
        for (double at : { 0.2, 5.0, 30.0 })
        {
            const double gainDb = 20.0 * std::log10 (steadyGain (comp, -6.0, at - elapsed));
            elapsed = at;
            EXPECT_NEAR (gainDb, -4.0 * std::exp (-0.22 * at), 0.1) << "after " << at << " s, make-up " << makeup << " dB";
        }
    }
}

TEST (CompressorGain, AutomaticReleaseFollowsTheProgramme)
{
    KVCompressorV1 comp;
    comp.setAttackTime (5.0f);
    comp.setAutoRelease (true);
    steadyGain (comp, -6.0, 3.0);
    EXPECT_NEAR (comp.getAutoSmoother().release.getTc(), 2.5 * (2000.0 - 5.0), 25.0);
}

TEST (CompressorGain, TimesAreScaledIntoTheSmoothers)
{
    KVCompressorV1 comp;
    comp.setAttackTime (5.0f);
    comp.setReleaseTime (500.0f);
    EXPECT_DOUBLE_EQ (comp.getManualSmoother().attack.getTc(), 20.0);
    EXPECT_DOUBLE_EQ (comp.getManualSmoother().release.getTc(), 1250.0);
    EXPECT_DOUBLE_EQ (comp.getAutoSmoother().attack.getTc(), 20.0);
}

TEST (CompressorGain, RmsDetectorHearsTheLouderChannel)
{
    KVCompressorV1 comp;
    comp.setRmsDetection (true);
    comp.setThreshold (-18.0f);
    comp.setRatio (4.0f);
    std::vector<float> l (512, 0.0f), r (512, 0.5f);
    float* channels[2] = { l.data(), r.data() };
    for (int i = 0; i < 200; ++i)
    {
        std::fill (r.begin(), r.end(), 0.5f);
        juce::dsp::AudioBlock<float> block (channels, 2, 512);
        comp.process (block);
    }
    EXPECT_NEAR (comp.getLevel(), 0.5, 1e-3);
    EXPECT_LT (r.back(), 0.5f * 0.5f);
}
