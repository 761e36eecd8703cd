// The pedal board and its pedals: choosing a pedal, the knobs' curves at
// their ends, and the board's crossfade.

#include "amp/graph/GainHelperV2.h"
#include "amp/heads/KVGuitarPedalModule.h"

#include <gtest/gtest.h>

#include <vector>

TEST (PedalBoard, PedalChoiceIsClampedAndRepeatsDoNothing)
{
    KVGuitarPedalModule board;
    EXPECT_EQ (board.getPedalType(), 0);
    EXPECT_EQ (board.getPedalNodes().getActiveIndex(), 0);
    const std::pair<int, int> cases[] = { { 7, 3 }, { -2, 0 }, { 2, 2 }, { 2, 2 }, { 1, 1 } };
    for (const auto& [asked, stored] : cases)
    {
        board.setPedalType (asked);
        EXPECT_EQ (board.getPedalType(), stored) << asked;
        EXPECT_EQ (board.getPedalNodes().getActiveIndex(), stored) << asked;
    }
    EXPECT_EQ (KVGuitarPedalModule::pedalTypeStrings_[3], "bossHm2");
}

TEST (PedalBoard, OffPassesUntouchedAndSwitchingOnFadesIn)
{
    KVGuitarPedalModule board;
    std::vector<float> left (2048, 0.25f), right (2048, -0.25f);
    float* const io[2] = { left.data(), right.data() };
    board.process (2048, io);
    EXPECT_EQ (left, std::vector<float> (2048, 0.25f));

    board.setEnabled (true);
    board.setEnabled (true);
    board.process (100, io);
    EXPECT_TRUE (board.isFading());
    board.process (512, io);   // a shorter frame continues the same fade
    EXPECT_TRUE (board.isFading());
    std::vector<float> rest (8820, 0.25f), restRight (8820, -0.25f);
    float* const more[2] = { rest.data(), restRight.data() };
    board.process (8820, more);
    EXPECT_FALSE (board.isFading());
}

TEST (Pedals, ChampDriveEndsAndPreGains)
{
    struct Case { float drive, clipGain, driveDb, lowDb, highDb; };
    const Case cases[] = {
        { 0.0f, 0.988592f, 18.0f, 0.0f, 0.0f },
        { 5.0f, 2.16224f, 22.5f, -18.0f, -15.0f },
        { 10.0f, 4.72923f, 27.0f, -36.0f, -30.0f },
        { 12.0f, 4.72923f, 27.0f, -36.0f, -30.0f },
    };
    for (const auto& c : cases)
    {
        PedalChamp champ;
        champ.drive.setValue (c.drive);
        EXPECT_NEAR (champ.drive.model.getDriveGain(), c.clipGain, 1.0e-4f) << c.drive;
        EXPECT_FLOAT_EQ (champ.drive.gain.computeGainDb(), c.driveDb) << c.drive;
        EXPECT_FLOAT_EQ (champ.drive.lowShelf.getGainDb(), c.lowDb) << c.drive;
        EXPECT_FLOAT_EQ (champ.drive.highShelf.getGainDb(), c.highDb) << c.drive;
    }
}

TEST (Pedals, TS808ToneOpensTheShelfThenTheLowPass)
{
    PedalTS808 ts;
    ts.tone.setValue (0.0f);
    EXPECT_NEAR (ts.tone.lowShelf.getFrequency(), 50.0f, 0.01f);
    EXPECT_NEAR (ts.tone.lowPass.getFrequency(), 300.0f, 0.1f);
    ts.tone.setValue (5.0f);
    EXPECT_NEAR (ts.tone.lowShelf.getFrequency(), 50.0f, 0.01f);
    EXPECT_NEAR (ts.tone.lowPass.getFrequency(), 750.0f, 0.1f);
    ts.tone.setValue (10.0f);
    EXPECT_NEAR (ts.tone.lowShelf.getFrequency(), 100.0f, 0.01f);
    EXPECT_NEAR (ts.tone.lowPass.getFrequency(), 3000.0f, 0.5f);
    EXPECT_NEAR (gainToDb (ts.drive.band1.getModel().inputGain.getRequestedTarget()), 3.0f, 1.0e-3f);
}

TEST (Pedals, HM2BandLevelsAndDrive)
{
    PedalBossHM2 hm2;
    auto& d = hm2.dist;
    const std::tuple<KVAmpCompressorWrap*, float, float> bands[] = {
        { &d.band1, 0.0f, 0.0f }, { &d.band2, 9.0f, -9.0f }, { &d.band3, 18.0f, -18.0f } };
    for (const auto& [band, in, out] : bands)
    {
        EXPECT_NEAR (gainToDb (band->getModel().inputGain.getRequestedTarget()), in, 1.0e-3f);
        EXPECT_NEAR (gainToDb (band->getModel().outputGain.getRequestedTarget()), out, 1.0e-3f);
    }
    d.setValue (10.0f);
    EXPECT_FLOAT_EQ (d.gain.computeGainDb(), 27.0f);
    d.setValue (0.0f);
    EXPECT_FLOAT_EQ (d.gain.computeGainDb(), 9.0f);
}
