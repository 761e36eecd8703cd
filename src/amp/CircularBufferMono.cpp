/*
 * Delays one channel in place, using the first delaySamples slots of the storage as a ring.
 */
#include "amp/CircularBufferMono.h"

#include <algorithm>
#include <utility>

void CircularBufferMono::reset()
{
    std::fill (storage.begin(), storage.end(), 0.0f);
    writeIndex = 0;
}

void CircularBufferMono::reserve (int maxSamples)
{
    if ((int) storage.size() < maxSamples)
        storage.resize ((size_t) maxSamples, 0.0f);
}

void CircularBufferMono::growTo (int samples, bool mayAllocate)
{
    if (mayAllocate)
        reserve (samples);
    // The size never shrinks, and without allocation it stops at the storage already reserved.
    actualSize = std::max (actualSize, std::min (samples, (int) storage.size()));
}

void CircularBufferMono::process (float* samples, int numSamples)
{
    if (delaySamples <= 0)
        return;
    for (int i = 0; i < numSamples; ++i)
    {
        // With a delay of 3, the sample put in slot 0 comes back out three samples later.
        std::swap (samples[i], storage[(size_t) writeIndex]);
        if (++writeIndex >= delaySamples)
            writeIndex = 0;
    }
}
