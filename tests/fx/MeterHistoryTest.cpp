/*
 * Feeds known linear levels into the meter rings and checks the values read back, mostly in dB.
 * Peaks gather until an insert writes one value, and getValue then takes out the oldest. The tests
 * cover where in a block values complete, what empty rings return, how silence reads and what a
 * full ring does with further peaks.
 */
#include "fx/CompHistory.h"
#include "fx/KVDelayHistory.h"
#include "fx/KVWaveHistory.h"

#include <gtest/gtest.h>
#include <cmath>

TEST (MeterRing, CompletionPositionsCarryAcrossBlocks)
{
    KVWaveHistory ring (44100.0f, 75.0f, -70.0f, 0.00031622776f);
    ASSERT_EQ (ring.getFramesPerValue(), 588);
    // With 500 of 588 frames counted, index 87 completes a value, index 675 the next, and 1000 -
    // 676 = 324 frames carry over.
    ring.frameCounter = 500;
    std::vector<int> positions;
    ring.checkAndInsert (1000, positions);
    EXPECT_EQ (positions, (std::vector<int> { 87, 675 }));
    EXPECT_EQ (ring.frameCounter, 324);

    // A short block that completes nothing only counts.
    ring.checkAndInsert (100, positions);
    // The vector still held two positions, so the call must clear it first.
    EXPECT_TRUE (positions.empty());
    EXPECT_EQ (ring.frameCounter, 424);
}

TEST (MeterRing, EmptyReadsGiveEachSetsEmptyValue)
{
    CompHistory comp;
    KVDelayHistory delay;
    KVWaveHistory reverb (44100.0f, 20.0f, -60.0f, 0.001f);
    EXPECT_FLOAT_EQ (comp.inputLeft.getValue(), -70.0f);
    // Differs from the 0 dB that a written unity gain reads.
    EXPECT_FLOAT_EQ (comp.gainReduction.getValue(), 1.0f);
    EXPECT_FLOAT_EQ (delay.inputLeft.getValue(), -200.0f);
    EXPECT_FLOAT_EQ (reverb.getValue(), -60.0f);
    std::pair<float, float> pair;
    delay.delayOutLeft.getValue (pair);
    EXPECT_FLOAT_EQ (pair.first, -200.0f);
    EXPECT_FLOAT_EQ (pair.second, -200.0f);
}

TEST (MeterRing, SilenceGivesTheStartLevelOfEachSet)
{
    CompHistory comp;
    std::fill (comp.inputFrames.begin(), comp.inputFrames.end(), std::make_pair (0.0f, 0.0f));
    std::fill (comp.outputFrames.begin(), comp.outputFrames.end(), std::make_pair (0.0f, 0.0f));
    std::fill (comp.gains.begin(), comp.gains.end(), 1.0f);
    comp.updateHistoryStereo (512);
    comp.updateHistoryStereo (512);
    ASSERT_EQ (comp.inputLeft.getSize(), 1);
    EXPECT_NEAR (comp.inputLeft.getValue(), -70.0f, 1e-3);
    EXPECT_NEAR (comp.gainReduction.getValue(), 0.0f, 1e-6);

    KVDelayHistory delay;
    for (int i = 0; i < 882; ++i)
        delay.updateHistoryStereo (0, 0, 0, 0, 0, 0, 1.0f);
    // Written silence reads -100, distinct from the empty ring's -200.
    EXPECT_FLOAT_EQ (delay.inputLeft.getValue(), -100.0f);

    KVWaveHistory reverb (44100.0f, 20.0f, -60.0f, 0.001f);
    reverb.insert();
    EXPECT_NEAR (reverb.getValue(), -60.0f, 1e-3);
}

TEST (MeterRing, FullRingKeepsTheOldestAndFoldsLaterPeaksIn)
{
    KVWaveHistory ring (44100.0f, 50.0f, -200.0f, 0.0f);
    const float peaks[] = { 0.1f, 0.2f, 0.3f, 0.9f, 0.4f };
    for (float p : peaks)
    {
        ring.accumulate (p);
        ring.insert();
    }
    // The ring holds 0.1, 0.2 and 0.3; 0.9 and 0.4 found no place, but their peak is kept.
    ASSERT_EQ (ring.getSize(), 3);
    EXPECT_NEAR (ring.getValue(), 20.0f * std::log10 (0.1f), 1e-4);
    // A slot is free again: the next value is the peak since the last written one.
    ring.insert();
    EXPECT_NEAR (ring.getValue(), 20.0f * std::log10 (0.2f), 1e-4);
    EXPECT_NEAR (ring.getValue(), 20.0f * std::log10 (0.3f), 1e-4);
    EXPECT_NEAR (ring.getValue(), 20.0f * std::log10 (0.9f), 1e-4);
    EXPECT_EQ (ring.getSize(), 0);
}

TEST (MeterRing, DelayOutPairKeepsTheGainAtThePeak)
{
    KVDelayHistory delay;
    // -12 dB times one half is about -18.02 dB.
    const float sendGain = std::pow (10.0f, -12.0f / 20.0f) * 0.5f;
    for (int i = 0; i < 882; ++i)
    {
        // Only the peak frame has this gain; pairing the peak with the last frame's gain would
        // read 0 dB.
        const float gain = i == 300 ? sendGain : 1.0f;
        delay.updateHistoryStereo (0, 0, i == 300 ? 0.5f : 0.01f, 0, 0, 0, gain);
    }
    std::pair<float, float> pair;
    delay.delayOutLeft.getValue (pair);
    EXPECT_NEAR (pair.first, 20.0f * std::log10 (0.5f), 1e-4);
    EXPECT_NEAR (pair.second, -18.02f, 0.01f);
}
