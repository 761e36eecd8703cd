/*
 * Delays two channels in place through two rings that share one write index, which keeps left and
 * right aligned.
 */
#include "amp/CircularBufferStereo.h"

#include <algorithm>
#include <utility>

void CircularBufferStereo::reset()
{
    std::fill (storageLeft.begin(), storageLeft.end(), 0.0f);
    std::fill (storageRight.begin(), storageRight.end(), 0.0f);
    writeIndex = 0;
}

void CircularBufferStereo::reserve (int maxSamples)
{
    // Both vectors are only ever resized together, so the left one's size stands for both.
    if ((int) storageLeft.size() < maxSamples)
    {
        storageLeft.resize ((size_t) maxSamples, 0.0f);
        storageRight.resize ((size_t) maxSamples, 0.0f);
    }
}

void CircularBufferStereo::growTo (int samples, bool mayAllocate)
{
    if (mayAllocate)
        reserve (samples);
    // Grows only as far as the reserved storage allows, and never shrinks.
    actualSize = std::max (actualSize, std::min (samples, (int) storageLeft.size()));
}

void CircularBufferStereo::process (float* left, float* right, int numSamples)
{
    if (delaySamples <= 0)
        return;
    for (int i = 0; i < numSamples; ++i)
    {
        // The swap hands out the sample stored delaySamples earlier and stores the new one in its
        // slot.
        std::swap (left[i], storageLeft[(size_t) writeIndex]);
        std::swap (right[i], storageRight[(size_t) writeIndex]);
        if (++writeIndex >= delaySamples)
            writeIndex = 0;
    }
}
