/*
 * Declares the two-channel delay line, which has a single size and capacity for both sides.
 */
#pragma once

#include "amp/CircularBuffer.h"

#include <vector>

class CircularBufferStereo : public CircularBuffer
{
public:
    using CircularBuffer::CircularBuffer;

    void reset() override;
    int getActualSize() const override { return actualSize; }
    void resize() override { takeOver (true); }
    void reserve (int maxSamples) override;

    /** Audio thread: delays both channels in place. */
    void process (float* left, float* right, int numSamples);

protected:
    /* The left size is enough, because reserve() gives both vectors the same length. */
    int getCapacity() const override { return (int) storageLeft.size(); }
    void growTo (int samples, bool mayAllocate) override;

private:
    std::vector<float> storageLeft, storageRight;
    /* Largest size granted by growTo() so far; it can be below the capacity. */
    int actualSize = 0;
};
