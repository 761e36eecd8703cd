/*
 * Turns delay requests into the ring length in use. The change methods store a sample count, then
 * raise resizePending; beginBlock sees the flag and lets takeOver adopt the count.
 */
#include "amp/graph/CircularBuffer.h"

#include <algorithm>

CircularBuffer::CircularBuffer (float rate, float seconds) : sampleRate (rate), delaySeconds (seconds)
{
    requestedSamples = std::max (1, (int) (rate * seconds));
}

void CircularBuffer::changeDelayTime (float seconds)
{
    delaySeconds = seconds;
    requestedSamples = std::max (1, (int) (seconds * sampleRate.load()));
    resizePending = true;
}

void CircularBuffer::changeDelaySamples (int samples)
{
    delaySeconds = (float) samples / sampleRate.load();
    requestedSamples = samples;
    resizePending = true;
}

void CircularBuffer::changeSampleRate (float fs)
{
    sampleRate = fs;
    requestedSamples = std::max (1, (int) (fs * delaySeconds.load()));
    resizePending = true;
}

void CircularBuffer::beginBlock()
{
    if (resizePending.load (std::memory_order_acquire))
        takeOver (false);
}

void CircularBuffer::takeOver (bool mayAllocate)
{
    // Cleared before the count is read: a request landing in between raises it again for the next
    // block instead of being lost.
    resizePending.store (false, std::memory_order_release);
    const int wanted = requestedSamples.load();
    writeIndex = 0;
    // The ring restarts but keeps its former length.
    if (wanted <= 0)
        return;
    growTo (wanted, mayAllocate);
    delaySamples = std::min (wanted, getCapacity());
}
