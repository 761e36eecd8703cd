/*
 * Does the index arithmetic of the ring and finds where values complete inside audio blocks of
 * varying length.
 */
#include "fx/KVWaveSimple.h"

#include <algorithm>
#include <cmath>

// framesPerValue is truncated but at least 1, as a step of 0 would keep checkAndInsert looping
// forever.
KVWaveSimple::KVWaveSimple (float rate, float perSecond, float empty)
    : sampleRate (rate),
      valuesPerSecond (perSecond),
      framesPerValue (std::max (1, (int) (rate / perSecond))),
      emptyValue (empty),
      slots ((size_t) capacity, empty)
{
}

int KVWaveSimple::getSize() const
{
    const int ready = writeIndex.load() - readIndex.load();
    // With the write index wrapped to 1 and the read index at 3, -2 + 4 gives 2 waiting.
    return ready < 0 ? ready + capacity : ready;
}

bool KVWaveSimple::hasFreeSlot() const
{
    int free = readIndex.load() - writeIndex.load();
    if (free <= 0)
        free += capacity;
    // One slot is held back because a completely full ring would have equal indices and look
    // empty.
    return free - 1 >= 1;
}

void KVWaveSimple::advanceWrite()
{
    writeIndex.exchange ((writeIndex.load() + 1) % capacity);
}

void KVWaveSimple::advanceRead()
{
    readIndex.exchange ((readIndex.load() + 1) % capacity);
}

float KVWaveSimple::getValue()
{
    if (! hasReady())
        return emptyValue;
    const float value = slots[(size_t) readIndex.load()];
    advanceRead();
    return value;
}

void KVWaveSimple::checkAndInsert (int n, std::vector<int>& positions)
{
    positions.clear();
    // With 100 frames per value, a counter of 30 and n = 256, the positions are 69 and 169, and 86
    // frames carry over.
    int p = framesPerValue - 1 - frameCounter;
    if (p >= n)
    {
        frameCounter += n;
        return;
    }
    while (p < n)
    {
        positions.push_back (p);
        p += framesPerValue;
    }
    frameCounter = n - 1 - positions.back();
}

float KVWaveSimple::toDb (float linear)
{
    if (linear <= 0.0f)
        return -100.0f;
    return std::max (-100.0f, 20.0f * std::log10 (linear));
}
