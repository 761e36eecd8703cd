#pragma once

#include "amp/graph/CircularBufferStorage.h"

class CircularBufferMono : public CircularBufferStorage<1>
{
public:
    using CircularBufferStorage<1>::CircularBufferStorage;

    /** Audio thread: delays the samples in place. */
    void process (float* samples, int numSamples)
    {
        float* const channels[1] = { samples };
        exchange (channels, numSamples);
    }
};
