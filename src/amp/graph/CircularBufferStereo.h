/*
 * Delays two channels in place by passing their pointers to exchange, which moves both rings with
 * one write index.
 */
#pragma once

#include "amp/graph/CircularBufferStorage.h"

class CircularBufferStereo : public CircularBufferStorage<2>
{
public:
    using CircularBufferStorage<2>::CircularBufferStorage;

    /** Audio thread: delays both channels in place. */
    void process (float* left, float* right, int numSamples)
    {
        float* const channels[2] = { left, right };
        exchange (channels, numSamples);
    }
};
