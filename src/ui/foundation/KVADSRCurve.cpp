/*
 * Supplies the envelope's point design, converts between decibels and handle height, and samples
 * the curve. curveLevels() returns one level from 0 to 1 per unit of x, using exponential attack,
 * decay and release around a flat sustain.
 */
#include "ui/foundation/KVADSRCurve.h"

#include <cmath>

namespace
{
const double e = juce::MathConstants<double>::euler;
// About 1.582: after one time constant the attack is at 1.582 * (1 - 0.368) = 1.
const double overshoot = e / (e - 1.0);   // each segment reaches its end level exactly
}

KVEnvelopeCurve::Design KVADSRCurve::design()
{
    return { { "handleStart", "handleAttack", "handleDecay", "handleSustain", "handleRelease" },
             { "EnvStart", "EnvAtt", "EnvDec", "EnvSus", "EnvRel" },
             { 0.0f, levelHeight, 0.0f, 0.0f, 0.0f },
             3,
             { 1.0, 1.0, 1.0, 0.1, 1.0 },
             { "ms", "ms", "ms", "db", "ms" },
             { 7, -24, 100, 16 },
             { 95, -25, 57, 16 } };
}

KVADSRCurve::KVADSRCurve (KVPluginExtAPI* api, KVParameterList* list, int firstIndex)
    : KVEnvelopeCurve (api, list, firstIndex, design())
{
    // Called here because virtual calls made in the base constructor would not reach this class's
    // overrides.
    updatePositionFromValue();
}

float KVADSRCurve::heightForLevel (const CurvePoint& p) const
{
    // The bottom of the range counts as silence; otherwise -20 dB gives a tenth of levelHeight.
    return p.value == p.rangeLow ? 0.0f : (float) (levelHeight * std::pow (10.0, p.value / 20.0));
}

float KVADSRCurve::levelForHeight (float y) const
{
    // Zero height is caught first, as its logarithm is minus infinity.
    return y <= 0.0f ? -99.0f : juce::jmax (-99.0f, 20.0f * std::log10 (y / levelHeight));
}

std::vector<double> KVADSRCurve::curveLevels() const
{
    const double dA = points[1].x - points[0].x, dD = points[2].x - points[1].x;
    const double dS = points[3].x - points[2].x, dR = points[4].x - points[3].x;
    const double G = std::pow (10.0, points[3].value / 20.0);
    const int kA = (int) (100.0 * dA);
    const int iD = (int) (dA + dD);
    // Truncation can start the release up to one unit early, with a negative exponent; the clamp
    // in the loop then keeps the level within 0..1.
    const double T = (int) (dA + dD) + dS;
    const int N = (int) (T + dR);
    const double qA = std::exp (-1.0 / (100.0 * dA)), qD = std::exp (-1.0 / (100.0 * dD)), qR = std::exp (-1.0 / (100.0 * dR));
    // Targets beyond the end levels, so one time constant lands on them: for G = 0.5, a is 0.209
    // and 0.209 + 0.791 * 0.368 = 0.5.
    const double a = (G * e - 1.0) / (e - 1.0), b = -G / (e - 1.0);

    std::vector<double> levels;
    double level = 0.0;
    for (int i = 0; i <= N; ++i)
    {
        const int t = 100 * i;
        if (i <= iD && t < kA)
            level = overshoot * (1.0 - std::pow (qA, t));
        else if (i <= iD)
            level = a + (1.0 - a) * std::pow (qD, t - kA);
        else if (i >= T)
            level = juce::jlimit (0.0, 1.0, b + (G - b) * std::pow (qR, (int) (100.0 * (i - dA - dD - dS))));
        levels.push_back (level);   // between decay and release the plateau keeps its level
    }
    return levels;
}
