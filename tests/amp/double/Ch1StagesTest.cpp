/*
 * Checks the stages of one amplifier channel against known voltages, curve points and responses to
 * simple signals. The triode stages are built from embedded documents and must begin at rest at
 * their operating point, so their waves are compared first and silence is then run through them.
 * The later stages are checked through their static curves, and some also by playing a sine, a
 * constant or silence. Two templates carry the checks that the clean and pushed triode stages
 * share.
 */
#include "amp/double/Ch1Gain.h"
#include "amp/double/Ch1V1a.h"
#include "amp/double/Ch1V1bCln.h"
#include "amp/double/Ch1V1bPsh.h"
#include "amp/double/Ch1V2aStage.h"

#include "amp/AmpTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    using namespace MesaDouble3CH;

    // Waves at the triode's cathode (k) and plate (p): a travels into the triode, b comes back.
    // Half their sum is the port's voltage, so 1.85754 and 2.08734 give 1.97244 at the cathode.
    struct TriodePoint
    {
        float rate;
        double ak, ap, bk, bp;
    };

    // Needs a Stage with documentKey(), a constructor taking the rate, a public triode and an
    // in-place process(). The tolerance applies to the plate only; the cathode is held to 1e-5.
    template <typename Stage>
    void expectOperatingPoint (const TriodePoint& p, double vk, double vp, double tolerance)
    {
        SCOPED_TRACE (juce::String (Stage::documentKey()) + " " + juce::String (p.rate));
        Stage stage (p.rate);
        const auto& t = stage.triode;
        EXPECT_NEAR (t.incident[1], p.ak, 1e-5);
        EXPECT_NEAR (t.reflected[1], p.bk, 1e-5);
        EXPECT_NEAR (t.incident[2], p.ap, tolerance);
        EXPECT_NEAR (t.reflected[2], p.bp, tolerance);
        EXPECT_NEAR (0.5 * (t.incident[1] + t.reflected[1]), vk, 1e-5);
        EXPECT_NEAR (0.5 * (t.incident[2] + t.reflected[2]), vp, tolerance);
        EXPECT_EQ (t.incident[0], 0.0);

        // At its operating point a silent stage stays put.
        std::vector<float> silence (4096, 0.0f);
        stage.process ((int) silence.size(), silence.data());
        for (float s : silence)
            ASSERT_NEAR (s, 0.0f, 1e-3f);
        // Checked again after the silence because the output could stay near zero while the plate
        // slowly drifts.
        EXPECT_NEAR (0.5 * (t.incident[2] + t.reflected[2]), vp, tolerance);
    }

    TEST (Ch1FirstStage, EmbeddedDocumentsPutBothStagesAtTheirOperatingPoint)
    {
        // The waves change with the rate but the voltages must not: at 44100 the clean plate gives
        // (204.572 + 183.109) / 2 and at 96000 (199.155 + 188.525) / 2, both about 193.840.
        const TriodePoint clean[] = { { 44100.0f, 1.85754, 204.572, 2.08734, 183.109 },
                                      { 48000.0f, 1.85844, 203.807, 2.08644, 183.874 },
                                      { 88200.0f, 1.86307, 199.591, 2.08181, 188.089 },
                                      { 96000.0f, 1.86352, 199.155, 2.08136, 188.525 } };
        const TriodePoint pushed[] = { { 44100.0f, 1.85754, 204.528, 2.08734, 183.152 },
                                       { 48000.0f, 1.85844, 203.772, 2.08644, 183.909 },
                                       { 88200.0f, 1.86307, 199.584, 2.08181, 188.096 },
                                       { 96000.0f, 1.86352, 199.150, 2.08136, 188.530 } };
        for (const auto& p : clean)
            expectOperatingPoint<Ch1V1aCln> (p, 1.97244, 193.840, 1e-3);
        for (const auto& p : pushed)
            expectOperatingPoint<Ch1V1aPsh> (p, 1.97244, 193.840, 1e-3);

        // With a silent output the coupling capacitors hold the full plate voltage. The sign
        // follows how an element sits in its tree, which is why branch.C1 reads negative in the
        // clean stage and positive in the pushed one.
        Ch1V1aCln c (44100.0f);
        EXPECT_NEAR (wdfVoltage (c.Ck1), -1.97244, 1e-5);
        EXPECT_NEAR (wdfVoltage (c.Cp), 193.840, 1e-3);
        EXPECT_NEAR (wdfVoltage (c.ch1ts.za.cap), -193.840, 1e-3);
        EXPECT_NEAR (wdfVoltage (c.ch1ts.branch.C1), -193.840, 1e-3);
        EXPECT_NEAR (wdfVoltage (c.ch1ts.branch.C2), 193.840, 1e-3);
        Ch1V1aPsh p (44100.0f);
        EXPECT_NEAR (wdfVoltage (p.ch1ts.branch.C1), 193.840, 1e-3);
    }

    // The documents whose plate output still carried a few millivolts when
    // they were first made differ from a fully settled tree in the third decimal.
    TEST (Ch1SecondStage, EmbeddedDocumentsPutBothStagesAtTheirOperatingPoint)
    {
        const TriodePoint clean[] = { { 44100.0f, 2.493244, 366.604274, 2.495323, 144.253103 },
                                      { 48000.0f, 2.493328, 365.072422, 2.495239, 145.784932 },
                                      { 88200.0f, 2.493762, 351.652674, 2.494805, 159.196692 },
                                      { 96000.0f, 2.493804, 349.441121, 2.494763, 161.402788 } };
        const TriodePoint pushed[] = { { 44100.0f, 2.493244, 337.233874, 2.495323, 173.623515 },
                                       { 48000.0f, 2.493328, 335.522836, 2.495239, 175.334549 },
                                       { 88200.0f, 2.493762, 321.376891, 2.494805, 189.477776 },
                                       { 96000.0f, 2.493804, 319.195644, 2.494763, 191.656856 } };
        // The wider tolerance is needed: at 96000 the clean waves average (349.441121 +
        // 161.402788) / 2 = 255.422, about 0.007 below the expected voltage.
        for (const auto& p : clean)
            expectOperatingPoint<Ch1V2aCln> (p, 2.494283, 255.4287, 2e-2);
        for (const auto& p : pushed)
            expectOperatingPoint<Ch1V2aPsh> (p, 2.494283, 255.4287, 2e-2);
    }

    // Feeds two seconds of a constant to two instances, one after the other. Exact equality shows
    // that they share no state, since b would otherwise start from where a ended.
    template <typename Stage>
    void expectDcBlockedAndIndependent()
    {
        SCOPED_TRACE (Stage::documentKey());
        Stage a (44100.0f), b (44100.0f);
        std::vector<float> x (88200, 0.3f), y (88200, 0.3f);
        a.process ((int) x.size(), x.data());
        b.process ((int) y.size(), y.data());
        EXPECT_EQ (x, y);
        EXPECT_NEAR (x.back(), 0.0f, 2e-3f);   // every branch to the output has a capacitor
        float keep = 3.0f;
        // A zero or negative count must return without touching the buffer.
        a.process (0, &keep);
        a.process (-2, &keep);
        EXPECT_EQ (keep, 3.0f);
    }

    TEST (Ch1TriodeStages, AConstantGridSettlesToSilenceAndInstancesAgree)
    {
        expectDcBlockedAndIndependent<Ch1V1aCln>();
        expectDcBlockedAndIndependent<Ch1V1aPsh>();
        expectDcBlockedAndIndependent<Ch1V2aCln>();
        expectDcBlockedAndIndependent<Ch1V2aPsh>();
    }

    TEST (Ch1TriodeStages, FirstStageAmplifiesAndTheStagesDifferInTheTreble)
    {
        // The stage is taken by reference and keeps its state between measurements; the half
        // second that measureGainDb lets pass first covers the change of frequency. Only the left
        // channel is processed, as only that one is reported.
        const auto gainAt = [] (auto& stage, double f) {
            return amptest::measureGainDb (
                [&] (int n, float* const* ch) { stage.process (n, ch[0]); }, 44100.0, f);
        };
        Ch1V1aCln clean (44100.0f);
        Ch1V1aPsh pushed (44100.0f);
        const double clean1k = gainAt (clean, 1000.0), pushed1k = gainAt (pushed, 1000.0);
        EXPECT_GT (clean1k, 10.0);
        EXPECT_GT (pushed1k, 10.0);
        // Subtracting the level at 1 kHz removes a plain difference in gain, leaving the shape of
        // the treble to compare.
        EXPECT_NE (gainAt (clean, 5000.0) - clean1k, gainAt (pushed, 5000.0) - pushed1k);
    }

    TEST (Ch1GainStage, SoftLimitFollowsItsCurve)
    {
        // The curve is lopsided: it reaches its ceiling of 2.4 at an input of 4 and its floor of
        // -10 only at -15, and holds both beyond. The points just past the ends check the hold.
        const std::pair<float, float> cases[] = { { 1.0f, 0.998f },    { 2.0f, 1.915f },     { 2.4f, 2.177f },
                                                  { 3.0f, 2.363f },    { 3.5f, 2.397f },     { 4.0f, 2.4f },
                                                  { 4.0001f, 2.4f },   { 100.0f, 2.4f },     { -2.0f, -1.962f },
                                                  { -3.5f, -3.236f },  { -5.0f, -4.266f },   { -7.0f, -5.465f },
                                                  { -10.5f, -7.457f }, { -12.0f, -8.304f },  { -15.0f, -10.0f },
                                                  { -15.0001f, -10.0f }, { -1000.0f, -10.0f }, { 0.0f, 0.0f } };
        for (const auto& c : cases)
            EXPECT_NEAR (Ch1Gain::shape (c.first), c.second, 1e-3f) << c.first;
        // The sign of zero must survive the curve.
        EXPECT_TRUE (std::signbit (Ch1Gain::shape (-0.0f)));
        EXPECT_FALSE (std::signbit (Ch1Gain::shape (0.0f)));
    }

    TEST (Ch1GainStage, PotPassesNinetyNinePercentAtDCAndTheKnobSetsTheLevel)
    {
        // The control is passed by address, so it is declared before the stage and destroyed after
        // it.
        SingleValueControl knob (10.0f);
        Ch1Gain stage (44100.0f, &knob, Ch1Gain::knobCurve());
        double v = 0.0;
        for (int i = 0; i < 44100; ++i)
            v = stage.tick (1.0);
        EXPECT_NEAR (v, 0.99, 1e-4);

        // These points lie on a line of 6 dB per knob step: 5 is 30 dB down, and 0 is 60 dB down,
        // a factor of 0.001 rather than silence. The target is read from the gain node, so no
        // audio has to run.
        const std::pair<float, double> knobs[] = { { 10.0f, 0.0 }, { 5.0f, -30.0 }, { 0.0f, -60.0 } };
        for (const auto& k : knobs)
        {
            SingleValueControl control (k.first);
            Ch1Gain g (44100.0f, &control, Ch1Gain::knobCurve());
            EXPECT_NEAR (amptest::toDb (g.getGainNode().getGain().getRequestedTarget()), k.second, 1e-3) << k.first;
        }
    }

    TEST (Ch1ThirdStage, CleanCurveIsAnInvertingGainOfThirtyWithLimits)
    {
        // Values are swings around rest, so 0 gives 0. The limits are where the line stops: -30 *
        // 4.52 = -135.6 and -30 * -5 = 150; inputs beyond them keep those values.
        const std::pair<float, float> cases[] = { { 1.0f, -30.0f },  { 4.52f, -135.6f }, { 4.53f, -135.6f },
                                                  { 50.0f, -135.6f }, { -5.0f, 150.0f },  { -5.01f, 150.0f },
                                                  { 0.0f, 0.0f } };
        for (const auto& c : cases)
            EXPECT_NEAR (Ch1V1bCln::plate (c.first), c.second, 1e-3f) << c.first;
    }

    TEST (Ch1ThirdStage, PushedCurveJoinsItsPiecesAndContinuations)
    {
        Ch1V1bPsh stage (44100.0f);
        // Here the curve gives the plate voltage itself, 252.47 at a silent grid, not a swing
        // around rest. Past 25 it rises again slowly, by about 0.31 per volt.
        const std::pair<float, float> cases[] = { { -10.0001f, 394.0f }, { -10.0f, 394.91f }, { 0.0f, 252.47f },
                                                  { 5.0f, 101.23f },     { 25.0f, 24.676f },  { 30.0f, 26.213f } };
        for (const auto& c : cases)
            EXPECT_NEAR (stage.plate (c.first), c.second, 2e-3f) << c.first;
        // Each piece ends where the next begins.
        for (int row = 0; row < 6; ++row)
        {
            // Visits the joins at -5, 0, 5, 10, 15 and 20; the end at 25 follows separately. The
            // tolerance leaves room for the slope: between 0 and 5 the curve falls about 30 per
            // volt, so a step of 1e-4 moves it by roughly 0.003.
            const float x = -10.0f + 5.0f * (float) (row + 1);
            EXPECT_NEAR (stage.plate (x - 1e-4f), stage.plate (x), 0.02f) << x;
        }
        EXPECT_NEAR (stage.plate (24.9999f), stage.plate (25.0f), 0.01f);
    }

    TEST (Ch1ThirdStage, CleanStagePassesAThousandHertzInPhaseAtAboutFivePointFive)
    {
        Ch1V1bCln stage (44100.0f);
        const int n = 44100;
        std::vector<float> x ((size_t) n);
        for (int i = 0; i < n; ++i)
            x[(size_t) i] = 0.5f * (float) std::sin (amptest::twoPi * 1000.0 * i / 44100.0);
        std::vector<float> y = x;
        stage.process (n, y.data());
        double peak = 0.0, correlation = 0.0;
        // Only the second half is measured, after the start has died away. A peak of 5.49 from an
        // input of 0.5 is a gain of about 11, and the positive correlation shows that the output
        // is not inverted although the plate curve is.
        for (int i = n / 2; i < n; ++i)
        {
            peak = std::max (peak, (double) std::abs (y[(size_t) i]));
            correlation += (double) x[(size_t) i] * y[(size_t) i];
        }
        EXPECT_NEAR (peak, 5.49, 0.05);
        EXPECT_GT (correlation, 0.0);
    }

    TEST (Ch1ThirdStage, FreshPushedStageSwellsFromItsEmptyCouplingCapacitorAndBlocksDC)
    {
        // Unlike the triode stages above, this one does not start settled: the plate's resting
        // voltage first has to charge the coupling capacitor, so silence in still gives a swell
        // out.
        Ch1V1bPsh stage (44100.0f);
        std::vector<float> y (44100, 0.0f);
        stage.process ((int) y.size(), y.data());
        // Compares magnitudes, so the peak is found whichever way the swell goes.
        const auto peakAt = std::max_element (y.begin(), y.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
        EXPECT_NEAR (std::abs (*peakAt), 86.0f, 4.0f);
        // There are 44.1 samples in a millisecond, so the accepted 4 to 12 ms is roughly samples
        // 176 to 529.
        EXPECT_NEAR ((double) (peakAt - y.begin()) / 44.1, 8.0, 4.0);   // milliseconds
        EXPECT_LT (std::abs (y.back()), 0.1f);
    }
} // namespace
