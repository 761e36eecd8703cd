#pragma once

// Whether a stretch of sound plays as a reference stretch does: as loud
// (within 0.3 dB) and the same waveform (their difference 30 dB under the
// reference), as a note struck at a project's first frame must sound as the
// same note struck later.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace soundsalike
{
inline double energy (const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += (double) v * v;
    return sum;
}

inline void expectSoundsAsTheLaterNote (const std::vector<float>& first, const std::vector<float>& later)
{
    ASSERT_EQ (first.size(), later.size());
    const double reference = energy (later);
    ASSERT_GT (reference, 0.0) << "the note is heard";
    std::vector<float> difference (first.size());
    for (size_t i = 0; i < first.size(); ++i)
        difference[i] = first[i] - later[i];
    EXPECT_NEAR (10.0 * std::log10 (energy (first) / reference), 0.0, 0.3) << "level against the later note, dB";
    EXPECT_LT (10.0 * std::log10 (std::max (1.0e-30, energy (difference)) / reference), -30.0)
        << "waveform difference against the later note, dB";
}
} // namespace soundsalike
