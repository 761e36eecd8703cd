#pragma once

#include "engine/ZeroedPages.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

/** A single-producer, single-consumer queue of fixed-size frames of doubles.
    One slot always stays free, so capacity - 1 frames wait at most; a write
    to a full queue is dropped, never overwriting a waiting frame. Slots are
    allocated once; writing and reading copy and never allocate. A slot's
    memory is taken only when a frame is first written to it: a display that
    is never opened costs its queues no memory. */
class FFTBuffer
{
public:
    FFTBuffer (int capacity, int points, double initialValue)
        : capacity (capacity), points ((size_t) std::max (0, points)),
          storage ((size_t) std::max (1, capacity) * this->points * sizeof (double))
    {
        if (initialValue != 0.0)
            std::fill (storage.doubles(), storage.doubles() + (size_t) std::max (0, capacity) * this->points, initialValue);
    }

    int getNumWaiting() const
    {
        const int waiting = writeIndex.load() - readIndex.load();
        return waiting < 0 ? waiting + capacity : waiting;
    }
    int getNumFree() const { return capacity - 1 - getNumWaiting(); }

    /** Producer: copies count values into the next slot; false when full. */
    template <typename Sample>
    bool write (const Sample* values, int count)
    {
        if (getNumFree() < 1)
            return false;
        double* const slot = slotAt (writeIndex.load());
        for (int i = 0; i < count && i < (int) points; ++i)
            slot[(size_t) i] = (double) values[i];
        writeIndex.exchange ((writeIndex.load() + 1) % capacity);
        return true;
    }

    /** Consumer: copies the oldest frame out; false when none waits. */
    bool read (std::vector<double>& out)
    {
        if (getNumWaiting() < 1)
            return false;
        const double* const slot = slotAt (readIndex.load());
        out.assign (slot, slot + points);
        readIndex.exchange ((readIndex.load() + 1) % capacity);
        return true;
    }

    /** Drops every waiting frame; only while neither side runs. */
    void clear()
    {
        readIndex.store (0);
        writeIndex.store (0);
    }

    const int capacity;

private:
    double* slotAt (int index) const { return storage.doubles() + (size_t) index * points; }

    const size_t points;
    ZeroedPages storage;   // capacity slots of points values
    std::atomic<int> readIndex { 0 };
    std::atomic<int> writeIndex { 0 };
};
