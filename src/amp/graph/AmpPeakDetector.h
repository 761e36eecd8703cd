#pragma once

#include <cmath>

/** The peak follower of the envelope limiters: attack and release
    coefficients 1 - exp(-2200 / (t fs)) with the times used as given, and one
    envelope per channel. */
struct AmpPeakDetector
{
    AmpPeakDetector (float attack, float release) : attackTime (attack), releaseTime (release) { setSampleRate (44100.0); }

    void setSampleRate (double fs)
    {
        attackCoefficient = 1.0 - std::exp (-2200.0 / ((double) attackTime * fs));
        releaseCoefficient = 1.0 - std::exp (-2200.0 / ((double) releaseTime * fs));
    }

    /** The coefficients as one step of the follower uses them, copied out
        for a loop over samples. A level equal to the envelope holds it: with
        a strict comparison a steady signal that the envelope has reached
        would fall into the release every other sample and buzz at half the
        sample rate. */
    struct Step
    {
        double attack, keepOnAttack, keepOnRelease;

        double follow (double e, double a) const { return a >= e ? e * keepOnAttack + a * attack : e * keepOnRelease; }
    };

    Step step() const { return { attackCoefficient, 1.0 - attackCoefficient, 1.0 - releaseCoefficient }; }

    double follow (double e, double a) const { return step().follow (e, a); }

    void reset() { envelope[0] = envelope[1] = 0.0; }

    float attackTime, releaseTime;
    double attackCoefficient = 0.0, releaseCoefficient = 0.0;
    double envelope[2] {};
};
