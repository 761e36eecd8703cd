#include "amp/double/AmpStateDocuments.h"
#include "amp/double/Ch3V2a.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    using MesaDouble3CH::Ch3V2a;

    struct OperatingPoint
    {
        float rate;
        double ak, bk, ap, bp;
    };

    // The stage's operating point at each document rate: the triode's waves
    // depend on the rate through the capacitors' port resistances.
    const OperatingPoint points[] = {
        { 44100.0f, 2.348988, 2.639579, 385.204987, 125.652399 },
        { 48000.0f, 2.350121, 2.638446, 385.204730, 125.652656 },
        { 88200.0f, 2.355976, 2.632591, 385.203405, 125.653981 },
        { 96000.0f, 2.356546, 2.632021, 385.203276, 125.654110 },
    };

    TEST (Ch3V2aStage, EmbeddedDocumentsPutTheTriodeAtItsOperatingPoint)
    {
        for (const auto& p : points)
        {
            SCOPED_TRACE (p.rate);
            Ch3V2a stage (p.rate);
            EXPECT_NEAR (stage.triode.incident[1], p.ak, 1e-6);
            EXPECT_NEAR (stage.triode.reflected[1], p.bk, 1e-6);
            EXPECT_NEAR (stage.triode.incident[2], p.ap, 1e-6);
            EXPECT_NEAR (stage.triode.reflected[2], p.bp, 1e-6);
            EXPECT_NEAR (0.5 * (stage.triode.incident[1] + stage.triode.reflected[1]), 2.494284, 1e-6);
            EXPECT_NEAR (0.5 * (stage.triode.incident[2] + stage.triode.reflected[2]), 255.428693, 1e-6);
            EXPECT_NEAR (wdfVoltage (stage.Cp), -255.428693, 1e-6);

            // At its operating point a silent stage stays put: no start-up thump.
            std::vector<float> silence (4096, 0.0f);
            stage.process ((int) silence.size(), silence.data());
            for (float s : silence)
                ASSERT_NEAR (s, 0.0f, 1e-4f);
            EXPECT_NEAR (stage.triode.incident[2], p.ap, 1e-6);
        }
    }

    TEST (Ch3V2aStage, StageBuiltAtRestDriftsToTheSameOperatingPoint)
    {
        Ch3V2a fromRest (48000.0f, false);
        for (int i = 0; i < 48000 * 4; ++i)
            fromRest.tick (0.0);
        EXPECT_NEAR (fromRest.triode.incident[2], 385.204730, 1e-5);
        EXPECT_NEAR (fromRest.triode.incident[1], 2.350121, 1e-5);
    }

    TEST (Ch3V2aStage, RateChoosesItsDocumentByTheWholePartOfTheRate)
    {
        const std::pair<float, const char*> cases[] = { { 44100.0f, "44100" }, { 44100.5f, "44100" },
                                                        { 44099.5f, "other" }, { 48000.0f, "48000" },
                                                        { 88200.0f, "88200" }, { 96000.0f, "other" },
                                                        { 22050.0f, "other" }, { 192000.0f, "other" } };
        for (const auto& c : cases)
            EXPECT_EQ (AmpStateDocuments::rateKey (c.first), juce::String (c.second)) << c.first;
        for (auto rate : AmpStateDocuments::documentRates)
            EXPECT_NE (AmpStateDocuments::load ("Ch3V2a", rate), nullptr) << rate;
    }

    TEST (Ch3V2aStage, DocumentWithoutSubtreesStillSetsTheTriode)
    {
        Ch3V2a stage (44100.0f, false);
        auto xml = juce::parseXML ("<Ch3V2a><t ak=\"1.5\" ap=\"300\" bp=\"200\"/></Ch3V2a>");
        stage.tree.loadOperatingPoint (*xml);
        EXPECT_EQ (stage.triode.incident[1], 1.5);
        EXPECT_EQ (stage.triode.incident[2], 300.0);
        EXPECT_EQ (stage.Cp.a, 0.0);
        EXPECT_EQ (stage.ParallelAtCathode.b, 0.0);
    }

    TEST (Ch3V2aStage, LoadCurrentPassesTheMiddleAndIsSoftClippedBeyond)
    {
        const std::pair<float, float> cases[] = { { 0.0f, 0.0f },       { 20.0f, 20.0f },     { 25.0f, 25.0f },
                                                  { 50.0f, 49.95f },    { 80.0f, 77.71f },    { 99.95f, 87.98f },
                                                  { 500.0f, 87.98f },   { -70.0f, -70.0f },   { -100.0f, -96.49f },
                                                  { -120.0f, -104.63f }, { -149.95f, -111.99f }, { -1000.0f, -111.99f } };
        for (const auto& c : cases)
            EXPECT_NEAR (Ch3V2a::shape (c.first), c.second, 0.01f) << c.first;
        EXPECT_NEAR (Ch3V2a::shape (-70.01f), -70.01f + 0.009f, 0.002f);
    }

    TEST (Ch3V2aStage, InstancesAreIndependentAndEmptyBlocksUntouched)
    {
        Ch3V2a a (44100.0f), b (44100.0f);
        std::vector<float> x (2048), y (2048);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = y[i] = (float) (2.0 * std::sin (0.05 * (double) i));
        a.process ((int) x.size(), x.data());
        b.process ((int) y.size(), y.data());
        EXPECT_EQ (x, y);
        float keep = 3.0f;
        a.process (0, &keep);
        a.process (-4, &keep);
        EXPECT_EQ (keep, 3.0f);
    }

    // Past its table (a cathode wave under 1.1 V) the stage solves directly,
    // each sample from a current predicted from the last three. At a fast
    // onset from cut-off into grid conduction (from a riff played through the
    // whole head at 48 kHz) the prediction finds a plate current of 3.7 mA
    // where the start from the last sample's current fails, so that the
    // sample is left to the grid-current solve: the sample must be solved as
    // from the last sample's current, or the stage jumps where it played
    // smoothly before.
    TEST (Ch3V2aStage, AFastOnsetIntoConductionIsSolvedAsFromTheLastSample)
    {
        Ch3V2a predicted (48000.0f), restarted (48000.0f);
        for (auto* stage : { &predicted, &restarted })
        {
            stage->solver.ip = -0.00126657;
            stage->triode.incident = { 2.38803, 0.789989, 385.099 };
        }
        predicted.solver.previousIp = -3.298e-06;
        predicted.solver.earlierIp = -1.503e-09;
        restarted.solver.previousIp = restarted.solver.earlierIp = restarted.solver.ip;
        predicted.triode.process_ascending_wave();
        restarted.triode.process_ascending_wave();
        EXPECT_EQ (predicted.solver.ip, restarted.solver.ip);
        EXPECT_EQ (predicted.triode.reflected, restarted.triode.reflected);
    }
} // namespace
