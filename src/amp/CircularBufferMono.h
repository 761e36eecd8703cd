/*
 * Declares the one-channel delay line, whose storage may be larger than the size reported to
 * callers.
 */
#pragma once

#include "amp/CircularBuffer.h"

#include <vector>

class CircularBufferMono : public CircularBuffer
{
public:
    using CircularBuffer::CircularBuffer;

    void reset() override;
    int getActualSize() const override { return actualSize; }
    void resize() override { takeOver (true); }
    void reserve (int maxSamples) override;

    /** Audio thread: delays the samples in place. */
    void process (float* samples, int numSamples);

protected:
    int getCapacity() const override { return (int) storage.size(); }
    void growTo (int samples, bool mayAllocate) override;

private:
    std::vector<float> storage;
    /* Largest size granted by growTo() so far, at most storage.size(); reset() leaves it alone. */
    int actualSize = 0;
};
