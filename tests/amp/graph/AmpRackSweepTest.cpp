// Every head of the rack with its knobs driven to their ends, through the
// parameter list, at both engine rates: the output stays finite, bounded and
// alive.

#include "amp/heads/KVGuitarAmpModels.h"
#include "params/LocalParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
struct HeadKnobs
{
    int head;
    std::vector<int> ids;
};

// The ids are set in the order listed, and their position, not their number, decides the
// alternating corners. The last head has no knobs and is rendered once per rate.
const HeadKnobs headKnobs[] = {
    { 0, { 207, 208, 209 } },
    { 1, { 211, 212, 213, 214, 215, 218 } },
    { 2, { 220, 221, 222, 223, 224, 225, 226, 227, 228, 229 } },
    { 3, { 230, 231, 232, 233, 234, 235 } },
    { 4, { 237, 238, 239, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255, 256, 257, 258 } },
    { 5, {} },
};

/** A plucked low chord: three decaying strings and a little noise, peak about 0.5. */
std::vector<float> pluckedChord (int n, float fs)
{
    std::vector<float> s ((size_t) n);
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> noise (-0.02f, 0.02f);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / (double) fs;
        const double env = std::exp (-3.0 * t);
        // Three sines of 0.16 plus 0.02 of noise bound the peak at 0.5. The noise lies outside the
        // envelope, so it stays at full level while the strings decay.
        s[(size_t) i] = (float) (env * 0.16 * (std::sin (2 * M_PI * 82.4 * t) + std::sin (2 * M_PI * 123.5 * t)
                                               + std::sin (2 * M_PI * 164.8 * t))) + noise (rng);
    }
    return s;
}

struct Level
{
    bool finite = true;
    float peak = 0.0f;
    double rms = 0.0;
};

Level render (int head, const std::vector<int>& ids, int corner, float fs)
{
    // The list is declared before the rack that holds its address, so it is destroyed after it.
    KNGParameterList list (nullptr, nullptr, nullptr);
    KVGuitarAmpModule rack (nullptr, &list);
    rack.setSampleRate (fs);
    list.setParameter (206, (float) head);
    for (size_t k = 0; k < ids.size(); ++k)
    {
        // The id doubles as the index into the table, which supplies the knob's own limits. For
        // head 0, corner 2 sets 207 and 209 high and 208 low; corner 3 does the reverse.
        const auto& spec = KVParamSpec::table[(size_t) ids[k]];
        // Corners: all low, all high, and the two alternating patterns.
        const bool high = corner == 1 || (corner == 2 && k % 2 == 0) || (corner == 3 && k % 2 == 1);
        list.setParameter (ids[k], high ? spec.maxValue : spec.minValue);
    }
    list.setParameter (205, 1.0f);

    const int n = (int) fs;
    auto left = pluckedChord (n, fs), right = left;
    for (int at = 0; at < n; at += 512)
    {
        float* const io[2] = { left.data() + at, right.data() + at };
        rack.process (std::min (512, n - at), io);
    }
    Level level;
    // Only the second half is measured, which leaves start-up out: the rack's fade takes 17640
    // samples at 44100 Hz, and this begins at 22050.
    for (int i = n / 2; i < n; ++i)
        for (float x : { left[(size_t) i], right[(size_t) i] })
        {
            // std::max keeps the old peak when it is handed a NaN, so the peak alone would not
            // reveal one; this flag does.
            level.finite = level.finite && std::isfinite (x);
            level.peak = std::max (level.peak, std::abs (x));
            level.rms += (double) x * x;
        }
    // Half of n frames times two channels makes n squares, so n is the right divisor.
    level.rms = std::sqrt (level.rms / n);
    return level;
}
} // namespace

TEST (AmpRackSweep, EveryHeadAtItsKnobEndsStaysFiniteBoundedAndAlive)
{
    for (const auto& h : headKnobs)
        for (int corner = 0; corner < (h.ids.empty() ? 1 : 4); ++corner)
            for (float fs : { 44100.0f, 48000.0f })
            {
                const auto level = render (h.head, h.ids, corner, fs);
                SCOPED_TRACE (testing::Message() << "head " << h.head << " corner " << corner << " rate " << fs);
                EXPECT_TRUE (level.finite);
                // The bound is sixteen times the input's peak of about 0.5; the rms floor below it
                // fails a head that falls silent.
                EXPECT_LT (level.peak, 8.0f);
                EXPECT_GT (level.rms, 1.0e-6);
            }
}
