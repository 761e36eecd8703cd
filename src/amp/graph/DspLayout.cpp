/*
 * Turns a filter design given as poles and zeros into second-order sections with normalised gain.
 * The add functions fill one entry per call, and poleCount alone decides where the next one goes.
 * Cascade::setLayout converts the entries to coefficients, measures the unscaled result through
 * response() and spreads the gain correction over the stages, so the layout, normalisation point
 * included, must be complete before that call. Finished cascades can also be blended or copied
 * without a layout.
 */
#include "amp/graph/DspLayout.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Dsp
{

LayoutBase::LayoutBase (int maxPolesIn) : maxPoles (maxPolesIn) {}

PoleZeroEntry& LayoutBase::next()
{
    // Rounding up gives a single pole an entry of its own: after a pair and a single, poleCount 3
    // leads to index 2. This holds for one single pole per layout, since two of them would count
    // as one full entry.
    const int index = (poleCount + 1) / 2;
    assert (index < storageEntries);
    return entries[(size_t) index];
}

void LayoutBase::addPoleZeroConjugatePairs (complex_t pole, complex_t zero)
{
    auto& e = next();
    e.poles[0] = pole;
    e.poles[1] = std::conj (pole);
    e.zeros[0] = zero;
    e.zeros[1] = std::conj (zero);
    poleCount += 2;
}

void LayoutBase::add (complex_t pole, complex_t zero)
{
    auto& e = next();
    e.poles[0] = pole;
    // The exact zeros here and in zeros[1] make isSingle() true; they must be written because
    // reset() leaves old entries in place.
    e.poles[1] = 0.0;
    e.zeros[0] = zero;
    e.zeros[1] = 0.0;
    poleCount += 1;
}

void LayoutBase::addSecondOrder (const complex_t poles[2], const complex_t zeros[2])
{
    auto& e = next();
    e.poles[0] = poles[0];
    e.poles[1] = poles[1];
    e.zeros[0] = zeros[0];
    e.zeros[1] = zeros[1];
    poleCount += 2;
}

namespace
{
    // a1 and a2 (or b1 and b2) of the polynomial whose roots are r1 and r2.
    void rootsToCoefficients (complex_t r1, complex_t r2, double& c1, double& c2)
    {
        // A complex r1 implies that r2 is its conjugate, so r2 is not read: 0.5 + 0.5i gives c1 =
        // -1 and c2 = 0.5.
        if (r1.imag() != 0.0)
        {
            c1 = -2.0 * r1.real();
            c2 = isInfinity (r1) ? std::numeric_limits<double>::infinity() : std::norm (r1);
        }
        else
        {
            c1 = -(r1.real() + r2.real());
            c2 = r1.real() * r2.real();
        }
    }
}

void Cascade::setLayout (const LayoutBase& layout)
{
    ++layoutsMade;
    stageCount = (layout.getPoleCount() + 1) / 2;
    for (int i = 0; i < stageCount; ++i)
    {
        const auto& e = layout[i];
        auto& s = stages[(size_t) i];
        s.a0 = 1.0;
        if (e.isSingle())
        {
            s.a1 = -e.poles[0].real();
            s.a2 = 0.0;
            s.b0 = -e.zeros[0].real();
            s.b1 = 1.0;
            s.b2 = 0.0;
        }
        else
        {
            rootsToCoefficients (e.poles[0], e.poles[1], s.a1, s.a2);
            rootsToCoefficients (e.zeros[0], e.zeros[1], s.b1, s.b2);
            s.b0 = 1.0;
        }
    }

    stageScale = 1.0;
    // An empty layout leaves a cascade with response 1, and returning here avoids the division by
    // stageCount below.
    if (stageCount == 0)
        return;
    // normalFrequency is in radians per sample, while response() expects a fraction of the sample
    // rate.
    const double g = std::abs (response (layout.normalFrequency / (2.0 * pi)));
    // The stage gains multiply, so each takes the n-th root of the correction: with g = 8,
    // normalGain 1 and three stages, each is scaled by 0.5.
    stageScale = std::pow (layout.normalGain / g, 1.0 / stageCount);
    for (int i = 0; i < stageCount; ++i)
    {
        auto& s = stages[(size_t) i];
        s.b0 *= stageScale;
        s.b1 *= stageScale;
        s.b2 *= stageScale;
    }
}

complex_t Cascade::response (double normalizedFrequency) const
{
    const double w = 2.0 * pi * normalizedFrequency;
    const complex_t z1 = std::polar (1.0, -w);
    const complex_t z2 = std::polar (1.0, -2.0 * w);
    complex_t numerator = 1.0, denominator = 1.0;
    for (int i = 0; i < stageCount; ++i)
    {
        const auto& s = stages[(size_t) i];
        numerator *= s.b0 + s.b1 * z1 + s.b2 * z2;
        denominator *= 1.0 + s.a1 * z1 + s.a2 * z2;
    }
    return numerator / denominator;
}

// Neither source may be this object if their stage counts differ, because stageCount is
// overwritten before the loop compares against the sources' counts.
void Cascade::setBetween (const Cascade& from, const Cascade& to, double t)
{
    // BiquadStage ends with b0, so the last 1.0 is the unity feed-through.
    static constexpr BiquadStage passThrough { 1.0, 0.0, 0.0, 0.0, 0.0, 1.0 };
    stageCount = std::max (from.stageCount, to.stageCount);
    for (int i = 0; i < stageCount; ++i)
    {
        const auto& a = i < from.stageCount ? from.stages[(size_t) i] : passThrough;
        const auto& b = i < to.stageCount ? to.stages[(size_t) i] : passThrough;
        auto& s = stages[(size_t) i];
        s.a0 = 1.0;
        s.a1 = a.a1 + (b.a1 - a.a1) * t;
        s.a2 = a.a2 + (b.a2 - a.a2) * t;
        s.b0 = a.b0 + (b.b0 - a.b0) * t;
        s.b1 = a.b1 + (b.b1 - a.b1) * t;
        s.b2 = a.b2 + (b.b2 - a.b2) * t;
    }
    stageScale = from.stageScale + (to.stageScale - from.stageScale) * t;
}

void Cascade::copyStagesFrom (const Cascade& other)
{
    stageCount = other.stageCount;
    stageScale = other.stageScale;
    stages = other.stages;
}

std::vector<PoleZeroEntry> PoleFilterBase2::getPoleZeros() const
{
    std::vector<PoleZeroEntry> result;
    const int count = (digitalProto.getPoleCount() + 1) / 2;
    for (int i = 0; i < count; ++i)
        result.push_back (digitalProto[i]);
    return result;
}

} // namespace Dsp
