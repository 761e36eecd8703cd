#pragma once

#include "fx/KVWaveSimple.h"

/** A gain-reduction ring: the smallest gain of each group of frames, in dB. */
class KVGRHistory : public KVWaveSimple
{
public:
    KVGRHistory (float sampleRate, float valuesPerSecond);

    /** Audio thread: folds one gain into the group. */
    void accumulate (float gain) { if (gain < accumulator) accumulator = gain; }

    /** Audio thread: pushes the group's deepest gain and restarts at 1. */
    void insert();

    float accumulator = 1.0f;   // audio thread only
};
