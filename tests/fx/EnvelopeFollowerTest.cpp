/*
 * Checks that the envelope followers derive their coefficient as 1 - exp (-2200 / (ms * rate)),
 * and that a new sample rate leaves the times alone but changes the coefficients.
 */
#include "fx/AttRelEnvelopeV1.h"
#include "fx/EnvelopeDetectorV1.h"
#include "fx/PeakAttRelEnvelope.h"

#include <gtest/gtest.h>
#include <cmath>

TEST (EnvelopeFollower, CoefficientFollowsTimeAndRate)
{
    struct Case { double timeMs, rate, coeff; };
    // A time or rate of 0 would make the exponent's divisor 0; the coefficient expected there is
    // 1.
    const Case cases[] = {
        { 1000.0, 44100.0, 4.9885e-5 },
        { 10.0, 44100.0, 1.0 - std::exp (-2200.0 / 441000.0) },
        { 0.0, 44100.0, 1.0 },
        { 5.0, 0.0, 1.0 },
    };
    for (const auto& c : cases)
    {
        EnvelopeDetectorV1 follower;
        follower.setSampleRate (c.rate);
        follower.setTc (c.timeMs);
        EXPECT_NEAR (follower.getCoeff(), c.coeff, 1e-8) << c.timeMs << " ms at " << c.rate;
    }
}

TEST (EnvelopeFollower, SamplesGiveTheirDuration)
{
    EnvelopeDetectorV1 follower;
    // No rate is set first, so the expected 10 ms relies on the follower starting at 44100 Hz: 441
    // / 44100 s.
    follower.setTcSamples (441);
    EXPECT_NEAR (follower.getTc(), 10.0, 1e-9);
    EXPECT_NEAR (follower.getCoeff(), 0.004976, 1e-6);
}

TEST (EnvelopeFollower, RateChangeKeepsTheTimes)
{
    AttRelEnvelopeV1 averager;
    averager.setAttack (5.0);
    averager.setRelease (200.0);
    // Coming after the times, this call has to recompute the coefficients from the stored
    // milliseconds: for the attack, 2200 / 240000 gives about 0.00912.
    averager.setSampleRate (48000.0);
    EXPECT_DOUBLE_EQ (averager.attack.getTc(), 5.0);
    EXPECT_DOUBLE_EQ (averager.release.getTc(), 200.0);
    EXPECT_NEAR (averager.attack.getCoeff(), 1.0 - std::exp (-2200.0 / (5.0 * 48000.0)), 1e-12);

    PeakAttRelEnvelope peak;
    peak.setRelease (1.0);
    peak.setSampleRate (48000.0);
    EXPECT_EQ (peak.release.getSampleRate(), 48000.0);
    EXPECT_NEAR (peak.release.getCoeff(), 1.0 - std::exp (-2200.0 / 48000.0), 1e-12);
}
