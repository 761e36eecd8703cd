#pragma once

#include "fx/KVWaveSimple.h"

/** A level ring: the largest sample of each group of frames, in dB. The
    largest value itself is kept, not its magnitude, as the effect pages
    draw the positive swing. */
class KVWaveHistory : public KVWaveSimple
{
public:
    KVWaveHistory (float sampleRate, float valuesPerSecond, float emptyValue, float accumulatorStart);

    /** Audio thread: folds one sample into the group. */
    void accumulate (float sample) { if (sample > accumulator) accumulator = sample; }

    /** Audio thread: pushes the group's peak and restarts it; with the ring
        full nothing is written and the group goes on. */
    void insert();

    float accumulator;   // audio thread only
    const float accumulatorStart;
};
