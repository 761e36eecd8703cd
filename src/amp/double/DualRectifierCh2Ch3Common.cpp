/*
 * Chains two solved triode stages around a gain control, then a third stage computed without a
 * tree: a shaper for the grid followed by an interpolated plate curve. The first two stages keep
 * separate state per audio channel, while the third has no state and its tables are shared. Mono
 * blocks use only the first instances.
 */
#include "amp/double/DualRectifierCh2Ch3Common.h"

#include "amp/graph/LKTableLookup.h"

namespace MesaDouble3CH
{
namespace
{
    const LKTable& positiveTable()
    {
        static const std::unique_ptr<LKTable> t = makeKneeTable (65.0f, 32.5f, { 1.5f, 1.5f }, { 65.0f, 3.1f });
        return *t;
    }

    const LKTable& negativeTable()
    {
        static const std::unique_ptr<LKTable> t = makeKneeTable (165.0f, 82.5f, { 80.0f, 80.0f }, { 165.0f, 140.0f });
        return *t;
    }

    // Plate voltage of the third stage for grid voltages -6.5 .. 4 every 0.25.
    constexpr std::array<double, 43> plateCurve { 359.6,  359.4,  359.09, 358.64, 357.98, 357.08, 355.87, 354.24, 352.19,
                                                  349.71, 346.71, 343.41, 339.59, 335.32, 330.61, 325.33, 318.91, 310.55,
                                                  300.6,  290.14, 279.47, 268.6,  257.59, 246.42, 235.03, 223.57, 211.87,
                                                  200.01, 188.05, 175.82, 163.6,  151.4,  139.24, 127.2,  115.45, 104.12,
                                                  93.383, 83.458, 74.483, 66.985, 61.489, 57.458, 54.12 };
} // namespace

// Inverts the signal. Positive input is scaled by -1.7 until the result passes -60, near x = 35.3:
// 10 gives -17, while 40 reads the negative table at 68 and negates it. Negative input reads the
// positive table at its magnitude.
float Ch3V2b::shape (float x) noexcept
{
    if (x >= 0.0f)
    {
        const float y = -1.7f * x;
        if (y < -60.0f)
            return (float) -lkTableLookup (negativeTable(), (double) (1.7f * x));
        return y;
    }
    return (float) lkTableLookup (positiveTable(), (double) -x);
}

void Ch3V2b::prepareTables()
{
    positiveTable();
    negativeTable();
}

// Interpolates linearly between curve points and holds the end values outside -6.5 to 4. For a
// grid of 0.125, i is 26 and x0 is 0, so the result lies halfway between 211.87 and 200.01, at
// 205.94.
double DualRectifierCh2Ch3Common::plateVoltage (float grid) noexcept
{
    if (grid <= -6.5f)
        return plateCurve.front();
    if (grid >= 4.0f)
        return plateCurve.back();
    const double x = (double) grid;
    int i = (int) std::floor ((x + 6.5) * 4.0);
    // Stops at the last but one entry because the interpolation also reads i + 1.
    i = std::max (0, std::min (i, (int) plateCurve.size() - 2));
    const double x0 = -6.5 + i * 0.25;
    return (plateCurve[(size_t) i] * (x0 + 0.25 - x) + plateCurve[(size_t) i + 1] * (x - x0)) * 4.0;
}

DualRectifierCh2Ch3Common::DualRectifierCh2Ch3Common (float rate, SingleValueControl* gainKnob, GainHelperV2 gainCurve)
    : v1a { { rate, false }, { rate, false } }, gain (gainKnob, gainCurve), v2a { Ch3V2a (rate), Ch3V2a (rate) }
{
    // Fills the shaper's static tables now, so the first audio block does not have to allocate
    // them.
    Ch3V2b::prepareTables();
    sampleRate = rate;
    gain.setSampleRate (rate);
}

void DualRectifierCh2Ch3Common::thirdStage (int numSamples, float* samples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = Ch3V2b::shape (samples[i]);
    // The result is an absolute plate voltage, not a signal centred on zero: an input of 0 leaves
    // as about 211.87, and an input of 10, shaped to -17, leaves as 359.6.
    for (int i = 0; i < numSamples; ++i)
        samples[i] = (float) plateVoltage (samples[i]);
}

void DualRectifierCh2Ch3Common::process (int numSamples, float* samples)
{
    v1a[0].process (numSamples, samples);
    gain.process (numSamples, samples);
    v2a[0].process (numSamples, samples);
    if (numSamples < 1)
        return;
    thirdStage (numSamples, samples);
}

void DualRectifierCh2Ch3Common::process (int numSamples, float* const* channels)
{
    processStagePair (v1a[0], v1a[1], numSamples, channels[0], channels[1]);
    gain.process (numSamples, channels);
    processStagePair (v2a[0], v2a[1], numSamples, channels[0], channels[1]);
    if (numSamples < 1)
        return;
    thirdStage (numSamples, channels[0]);
    thirdStage (numSamples, channels[1]);
}
} // namespace MesaDouble3CH
