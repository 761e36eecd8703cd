#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

/** A single-producer, single-consumer queue of fixed-size frames of doubles.
    One slot always stays free, so capacity - 1 frames wait at most; a write
    to a full queue is dropped, never overwriting a waiting frame. Slots are
    allocated once; writing and reading copy and never allocate. */
class FFTBuffer
{
public:
    FFTBuffer (int capacity, int points, double initialValue)
        : capacity (capacity), slots ((size_t) capacity, std::vector<double> ((size_t) points, initialValue))
    {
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
        auto& slot = slots[(size_t) writeIndex.load()];
        for (int i = 0; i < count && i < (int) slot.size(); ++i)
            slot[(size_t) i] = (double) values[i];
        writeIndex.exchange ((writeIndex.load() + 1) % capacity);
        return true;
    }

    /** Consumer: copies the oldest frame out; false when none waits. */
    bool read (std::vector<double>& out)
    {
        if (getNumWaiting() < 1)
            return false;
        const auto& slot = slots[(size_t) readIndex.load()];
        out.assign (slot.begin(), slot.end());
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
    std::vector<std::vector<double>> slots;
    std::atomic<int> readIndex { 0 };
    std::atomic<int> writeIndex { 0 };
};
