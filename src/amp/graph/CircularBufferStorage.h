/*
 * Holds the rings and swaps samples through them. reserve allocates, growTo records how many
 * entries are in use, and exchange runs on the delaySamples and writeIndex that the base class
 * sets.
 */
#pragma once

#include "amp/graph/CircularBuffer.h"

#include <algorithm>
#include <array>
#include <vector>

/** The storage of a delay line with one ring per channel, all the same length. */
template <int Channels>
class CircularBufferStorage : public CircularBuffer
{
public:
    using CircularBuffer::CircularBuffer;

    void reset() override
    {
        for (auto& s : storage)
            std::fill (s.begin(), s.end(), 0.0f);
        writeIndex = 0;
    }

    int getActualSize() const override { return actualSize; }
    void resize() override { takeOver (true); }

    void reserve (int maxSamples) override
    {
        /* Checking the first ring is enough, as all are resized together. */
        if ((int) storage[0].size() < maxSamples)
            for (auto& s : storage)
                s.resize ((size_t) maxSamples, 0.0f);
    }

protected:
    int getCapacity() const override { return (int) storage[0].size(); }

    void growTo (int samples, bool mayAllocate) override
    {
        if (mayAllocate)
            reserve (samples);
        actualSize = std::max (actualSize, std::min (samples, getCapacity()));
    }

    /** Exchanges the samples with the ring and advances it (audio thread). */
    void exchange (float* const* channels, int numSamples)
    {
        /* Until a first request is taken over the length is 0 and samples pass undelayed. */
        if (delaySamples <= 0)
            return;
        for (int i = 0; i < numSamples; ++i)
        {
            /* With delaySamples at 3, a sample stored at index 0 comes out three samples later,
               when the index is back at 0. */
            for (int c = 0; c < Channels; ++c)
                std::swap (channels[c][i], storage[(size_t) c][(size_t) writeIndex]);
            if (++writeIndex >= delaySamples)
                writeIndex = 0;
        }
    }

private:
    std::array<std::vector<float>, Channels> storage;
    int actualSize = 0;
};
