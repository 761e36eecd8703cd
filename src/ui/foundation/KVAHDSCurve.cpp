/*
 * Supplies the point design, percent-to-height conversion and sampled curve of an envelope with a
 * hold stage. curveLevels() walks x in whole units and carries the last level through hold and
 * sustain, so only attack and decay are computed.
 */
#include "ui/foundation/KVAHDSCurve.h"

#include <cmath>

namespace
{
const double e = juce::MathConstants<double>::euler;
const double overshoot = e / (e - 1.0);
}

KVEnvelopeCurve::Design KVAHDSCurve::design()
{
    return { { "handleStart", "handleAttack", "handleRelease", "handleDecay", "handleSustain" },
             { "EnvStart", "EnvAtt", "EnvHold", "EnvDec", "EnvSus" },
             { 0.0f, levelHeight, levelHeight, 0.0f, 0.0f },
             4,
             { 1.0, 1.0, 1.0, 1.0, 1.0 },
             { "ms", "ms", "ms", "ms", "%" },
             { 7, -24, 60, 16 },
             { 75, -25, 57, 16 } };
}

KVAHDSCurve::KVAHDSCurve (KVPluginExtAPI* api, KVParameterList* list, int firstIndex)
    : KVEnvelopeCurve (api, list, firstIndex, design())
{
    // Runs once this class is in place, so virtual calls reach its overrides.
    updatePositionFromValue();
}

float KVAHDSCurve::heightForLevel (const CurvePoint& p) const
{
    // The scale is linear: 50 percent gives half of levelHeight.
    return p.value == p.rangeLow ? 0.0f : p.value * 0.01f * levelHeight;
}

float KVAHDSCurve::levelForHeight (float y) const
{
    return y / levelHeight * 100.0f;
}

std::vector<double> KVAHDSCurve::curveLevels() const
{
    const double dA = points[1].x - points[0].x, dH = points[2].x - points[1].x;
    const double dD = points[3].x - points[2].x, dS = points[4].x - points[3].x;
    const double G = points[4].value * 0.01;
    const int kA = (int) (100.0 * dA);
    const int kH = (int) (100.0 * dH) + kA;
    // The bounds add up in hundredths of a unit: widths of 10, 5 and 20 give kA 1000, kH 1500 and
    // kD 3500.
    const int kD = (int) (100.0 * dD) + kH;
    const int iE = (int) (dA + dH + dD);
    const int N = (int) (iE + dS);
    const double qA = std::exp (-1.0 / (100.0 * dA)), qD = std::exp (-1.0 / (100.0 * dD));
    // The decay aims below G so that it meets G after one time constant; with G = 0.5 the target
    // is 0.209.
    const double a = (G * e - 1.0) / (e - 1.0);

    std::vector<double> levels;
    double level = 0.0;
    for (int i = 0; i <= N; ++i)
    {
        const int t = 100 * i;
        // The hold's comparisons are strict, so with those widths sample 10 still computes the
        // attack's peak and sample 15 starts the decay from 1.
        if (i > iE || (t > kA && t < kH) || t > kD)
            ;   // sustain plateau, hold, or past the decay: keep the level
        else if (t <= kA)
            level = overshoot * (1.0 - std::pow (qA, t));
        else
            level = a + (1.0 - a) * std::pow (qD, t - kH);
        levels.push_back (level);
    }
    return levels;
}
