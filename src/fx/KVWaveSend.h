#pragma once

#include "fx/KVWaveSimple.h"

#include <utility>

/** A level ring that also keeps the send gain in force at each group's peak:
    pairs of (level dB, gain dB). Empty reads give (-200, -200). */
class KVWaveSend : public KVWaveSimple
{
public:
    KVWaveSend (float sampleRate, float valuesPerSecond);

    int getSize() const override;

    /** Audio thread: a sample and the gain that produced it. */
    void accumulate (float sample, float gain)
    {
        if (sample > levelAccumulator)
        {
            levelAccumulator = sample;
            gainAccumulator = gain;
        }
    }

    /** Audio thread: pushes the group's pair and restarts it. */
    void insert();

    /** Message thread: the oldest ready pair, released, or (-200, -200). */
    void getValue (std::pair<float, float>& out);

    const float pairEmptyValue = -200.0f;
    const float levelStart = 0.0f;
    float levelAccumulator = 0.0f;   // audio thread only
    float gainAccumulator = 1.0f;    // audio thread only

private:
    std::vector<std::pair<float, float>> pairSlots;
};
