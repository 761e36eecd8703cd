/*
 * Runs a block through three passes: the pot network sample by sample, the smoothed knob gain,
 * then the asymmetric limit. The gain comes before the limit, so the knob sets how hard the signal
 * is clipped.
 */
#include "amp/double/Ch1Gain.h"

#include "amp/graph/LKTableLookup.h"

#include <cmath>

namespace MesaDouble3CH
{
namespace
{
    const LKTable& positiveTable()
    {
        static const std::unique_ptr<LKTable> t = makeKneeTable (4.0f, 2.0f, { 2.4f, 2.4f }, { 4.0f, 2.4f });
        return *t;
    }

    const LKTable& negativeTable()
    {
        static const std::unique_ptr<LKTable> t = makeKneeTable (15.0f, 7.5f, { 3.5f, 3.5f }, { 15.0f, 10.0f });
        return *t;
    }
} // namespace

Ch1Gain::Ch1Gain (float sampleRate, SingleValueControl* gainKnob, GainHelperV2 curve)
    : T ((double) (1.0f / sampleRate)), gain (gainKnob, curve)
{
    prepareTables();
    s.calculateDCRes();
    gain.setSampleRate (sampleRate);
}

void Ch1Gain::prepareTables()
{
    // The first call constructs the function-local static; later calls only return it.
    positiveTable();
    negativeTable();
}

float Ch1Gain::shape (float x) noexcept
{
    // Testing the sign bit instead of x >= 0 sends -0 to the negative branch, whose final negation
    // restores its sign.
    if (! std::signbit (x))
        return x > 4.0f ? 2.4f : (float) lkTableLookup (positiveTable(), (double) x);
    if (x < -15.0f)
        return -10.0f;
    return (float) -lkTableLookup (negativeTable(), (double) -x);
}

void Ch1Gain::process (int numSamples, float* samples) noexcept
{
    if (numSamples < 1)
        return;
    for (int i = 0; i < numSamples; ++i)
        samples[i] = (float) tick ((double) samples[i]);
    gain.process (numSamples, samples);
    for (int i = 0; i < numSamples; ++i)
        samples[i] = shape (samples[i]);
}
} // namespace MesaDouble3CH
