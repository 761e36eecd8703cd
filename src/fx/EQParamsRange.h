#pragma once

#include <array>

/** The EQ's display range and slope names, shared by the EQ, its spectrum
    and the EQ page. */
struct EQParamsRange
{
    static constexpr float minFreqInLog10 = 1.30103f;   // log10 20 Hz
    static constexpr float maxFreqInLog10 = 4.30103f;   // log10 20 kHz
    /** Slopes of the low cut and high cut by order 1..6, in dB per octave. */
    static constexpr std::array<int, 6> lhpfilterGains_ { 6, 12, 18, 24, 30, 36 };
};
