#pragma once

#include <cstdint>
#include <cstring>

/** 20 log10(x) of a positive normal double, within 4e-12 dB of the library
    logarithm at a fraction of its cost: the envelope limiters take one per
    oversampled sample and channel, and look it up in tables of 0.02 dB steps
    (a gain off by 5e-13 of itself, far below a float's resolution). The
    binary exponent comes exactly from the bits; the mantissa, folded into
    [1/sqrt 2, sqrt 2), goes through the atanh series
    ln m = 2 (s + s^3/3 + ... ) with s = (m - 1)/(m + 1), |s| <= 0.1716, cut
    after s^13 (the first term left out is below 4.5e-13). */
struct FastDecibels
{
    static double fromGain (double x)
    {
        std::uint64_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        int exponent = (int) ((bits >> 52) & 0x7ff) - 1023;
        std::uint64_t mantissa = bits & 0x000fffffffffffffull;
        if (mantissa > sqrtTwoMantissa)
        {
            mantissa |= halfExponentBits;   // m / 2, in [1/sqrt 2, 1)
            ++exponent;
        }
        else
            mantissa |= oneExponentBits;   // m, in [1, sqrt 2]
        double m;
        std::memcpy (&m, &mantissa, sizeof m);

        const double s = (m - 1.0) / (m + 1.0);
        const double s2 = s * s;
        const double series = 2.0 / 9.0 + s2 * (2.0 / 11.0 + s2 * (2.0 / 13.0));
        const double lnM = s * (2.0 + s2 * (2.0 / 3.0 + s2 * (2.0 / 5.0 + s2 * (2.0 / 7.0 + s2 * series))));
        return (double) exponent * decibelsPerOctave + lnM * decibelsPerNeper;
    }

private:
    static constexpr std::uint64_t sqrtTwoMantissa = 0x6a09e667f3bcdull;
    static constexpr std::uint64_t oneExponentBits = 0x3ff0000000000000ull;
    static constexpr std::uint64_t halfExponentBits = 0x3fe0000000000000ull;
    static constexpr double decibelsPerOctave = 6.0205999132796239042747778944899;   // 20 log10(2)
    static constexpr double decibelsPerNeper = 8.6858896380650365530225783783321;    // 20 / ln(10)
};
