#include "amp/graph/AlgebraicClipModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    // Four floats (and their bits) operated on together, element by element.
    typedef float ClipFloats __attribute__ ((vector_size (16)));
    typedef int ClipInts __attribute__ ((vector_size (16)));

    /** log2 of four positive normal floats, within a few units of a float's
        last place: the exponent exactly from the bits; the mantissa, folded
        into [1/sqrt 2, sqrt 2), through the atanh series
        ln m = 2 (s + s^3/3 + ... + s^9/9) with s = (m - 1)/(m + 1),
        |s| <= 0.1716 (the first term left out is below 1e-9). log2 of 1 is 0. */
    inline __attribute__ ((always_inline)) ClipFloats clipLog2 (ClipFloats a)
    {
        const ClipInts bits = (ClipInts) a;
        const ClipInts mantissa = bits & 0x007fffff;
        const ClipInts aboveRootTwo = mantissa > 0x003504f3;   // -1 where m > sqrt 2
        const ClipInts exponent = ((bits >> 23) & 0xff) - 127 - aboveRootTwo;
        const ClipInts folded = mantissa | ((aboveRootTwo & 0x3f000000) | (~aboveRootTwo & 0x3f800000));
        const ClipFloats m = (ClipFloats) folded;
        const ClipFloats s = (m - 1.0f) / (m + 1.0f);
        const ClipFloats s2 = s * s;
        const ClipFloats lnM = s * (2.0f + s2 * (2.0f / 3.0f + s2 * (2.0f / 5.0f + s2 * (2.0f / 7.0f + s2 * (2.0f / 9.0f)))));
        return __builtin_convertvector (exponent, ClipFloats) + lnM * 1.44269504088896341f;
    }

    /** 2^t of four floats, t clamped to +-126: 2^round(t) from the bits times
        the Taylor series of 2^f, |f| <= 1/2, to f^7 (the first term left out
        is below 6e-9). 2^0 is 1. */
    inline __attribute__ ((always_inline)) ClipFloats clipExp2 (ClipFloats t)
    {
        t = t < -126.0f ? -126.0f : t;
        t = t > 126.0f ? 126.0f : t;
        const ClipFloats rounded = (t + 12582912.0f) - 12582912.0f;   // to the nearest integer
        const ClipFloats f = t - rounded;
        const ClipFloats p = 1.0f + f * (0.693147180559945f + f * (0.240226506959101f + f * (0.0555041086648216f
                              + f * (0.00961812910762848f + f * (0.00133335581464284f
                              + f * (0.000154035303933816f + f * 1.52527338040598e-5f))))));
        const ClipInts scale = (__builtin_convertvector (rounded, ClipInts) + 127) << 23;
        return p * (ClipFloats) scale;
    }

    /** The square roots of four floats at least 1, each rounded as std::sqrt's. */
    inline __attribute__ ((always_inline)) ClipFloats clipSqrt (ClipFloats v)
    {
#if defined(__SSE__)
        return __builtin_ia32_sqrtps (v);
#else
        return ClipFloats { std::sqrt (v[0]), std::sqrt (v[1]), std::sqrt (v[2]), std::sqrt (v[3]) };
#endif
    }

    /** The curve exactly as written, for the inputs the fast form leaves:
        non-finite ones and those whose power would overflow. */
    float clipShapeExact (float x)
    {
        const float y = x / std::pow (std::pow (std::abs (x), 2.505f) + 1.0f, 0.40096232f);
        if (std::abs (y) > 0.9999f || std::isnan (y))
            return y > 0.0f ? 0.9999f : -0.9999f;
        return y;
    }

    /** Inputs up to here take the fast form: far beyond any drive of a
        signal, and their power 2.505 stays finite. */
    constexpr float clipFastLimit = 1.0e15f;

    /** Inputs below here pass as they are: their power 2.505 (under 1e-10)
        is lost next to 1, and it never becomes a denormal. */
    constexpr float clipPassLimit = 1.0e-4f;

    /** Groups of four lanes the curve runs over side by side: each stage
        runs over every group before the next stage, so the groups' chains of
        dependent operations overlap in the processor. */
    constexpr int clipGroups = 4;

    /** x (|x|^2.505 + 1)^-0.40096232 for each lane, within 1e-6 of the curve
        (-120 dB), where the library's two powers cost most of the clipper's
        time. The powers split off their large whole and half parts, which
        the processor gives to the last place (|x|^2 and one over a square
        root), so only small exponents go through the series:
        |x|^2.505 = |x|^2 2^(0.505 log2 |x|) and
        (1 + p)^-0.40096232 = (1 + p)^-1/2 2^(0.09903768 log2 (1 + p)).
        Below clipPassLimit the input passes, as it does through the
        curve; beyond clipFastLimit and for NaN the library's powers give
        the value. */
    void clipShapeGroups (ClipFloats (&x)[clipGroups])
    {
        constexpr float halfPower = 2.505f - 2.0f;
        constexpr float rootRest = 0.5f - 0.40096232f;
        ClipFloats a[clipGroups], t[clipGroups];
        for (int k = 0; k < clipGroups; ++k)
        {
            a[k] = (ClipFloats) ((ClipInts) x[k] & 0x7fffffff);
            t[k] = a[k] < clipPassLimit ? 1.0f : a[k];
        }
        for (int k = 0; k < clipGroups; ++k)
            t[k] = clipLog2 (t[k]);
        for (int k = 0; k < clipGroups; ++k)
            t[k] = clipExp2 (halfPower * t[k]);
        for (int k = 0; k < clipGroups; ++k)
        {
            const ClipFloats power = (a[k] * a[k]) * t[k];
            t[k] = 1.0f + (a[k] < clipPassLimit ? 0.0f : power);
        }
        ClipFloats root[clipGroups];
        for (int k = 0; k < clipGroups; ++k)
            root[k] = clipSqrt (t[k]);
        for (int k = 0; k < clipGroups; ++k)
            t[k] = clipLog2 (t[k]);
        for (int k = 0; k < clipGroups; ++k)
            t[k] = clipExp2 (rootRest * t[k]);
        for (int k = 0; k < clipGroups; ++k)
        {
            ClipFloats y = (x[k] * t[k]) / root[k];
            const ClipFloats magnitude = (ClipFloats) ((ClipInts) y & 0x7fffffff);
            y = magnitude > 0.9999f ? (y > 0.0f ? 0.9999f : -0.9999f) : y;
            const ClipInts beyond = ! (a[k] <= clipFastLimit);   // also NaN
            if (beyond[0] | beyond[1] | beyond[2] | beyond[3])
                for (int l = 0; l < 4; ++l)
                    if (beyond[l])
                        y[l] = clipShapeExact (x[k][l]);
            x[k] = y;
        }
    }
} // namespace

AlgebraicClipModel::AlgebraicClipModel (float amount)
    : KVAmpCompressorBasic (1.0f, 8820), dist (amount), driveGain (driveFor (amount))
{
}

float AlgebraicClipModel::driveFor (float amount)
{
    return std::pow (1.035395f, 150.0f * amount) * 0.988592f;
}

void AlgebraicClipModel::setDist (float amount)
{
    dist = amount;
    driveGain = driveFor (amount);
}

float AlgebraicClipModel::shape (float x)
{
    ClipFloats groups[clipGroups] {};
    groups[0][0] = x;
    clipShapeGroups (groups);
    return groups[0][0];
}

void AlgebraicClipModel::process (int n, float* x)
{
    juce::FloatVectorOperations::multiply (x, driveGain.load (std::memory_order_relaxed), n);
    constexpr int lanes = 4 * clipGroups;
    for (int i = 0; i < n; i += lanes)
    {
        const size_t count = sizeof (float) * (size_t) std::min (lanes, n - i);
        ClipFloats groups[clipGroups] {};
        std::memcpy (groups, x + i, count);
        clipShapeGroups (groups);
        std::memcpy (x + i, groups, count);
    }
}

void AlgebraicClipModel::process (int n, float* const* ch)
{
    process (n, ch[0]);
    process (n, ch[1]);
}
