// A new instance sounds from its first sample as it does later on: what is
// switched on when it is built (the amplifier rack, microphone 1) is on from
// the first block, not faded in from the dry guitar.

#include "support/ListeningRig.h"

#include <gtest/gtest.h>

namespace
{
/** The chord as an instance renders it after `silence` seconds of running. */
std::vector<float> chordAfter (double hostRate, double silence)
{
    ListeningRig rig (hostRate);
    if (silence > 0.0)
        rig.render (silence);
    rig.noteOn ({ 40, 47, 52, 55, 59, 64 });
    return rig.render (0.6);
}
} // namespace

TEST (FirstChord, ANewInstancesFirstChordSoundsAsTheSameChordLater)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        const auto first = chordAfter (rate, 0.0);
        const auto later = chordAfter (rate, 1.0);
        ASSERT_EQ (first.size(), later.size());

        // Over the rack's 0.4 s fade and beyond, per 50 ms, the difference is
        // far below the chord. (The first 50 ms are left out: a new
        // instance's first notes start a few milliseconds differently in the
        // sample engine, before the rack.)
        const size_t step = (size_t) (0.05 * rate);
        for (size_t from = step; from + step <= first.size(); from += step)
        {
            std::vector<float> difference (step);
            for (size_t i = 0; i < step; ++i)
                difference[i] = first[from + i] - later[from + i];
            const double chord = listening::rms (later, from, from + step);
            ASSERT_GT (chord, 1.0e-3) << "the chord sounds";
            EXPECT_LT (listening::rms (difference) / chord, 0.03)
                << rate << " Hz, from " << (double) from / rate << " s";
        }
    }
}
