/*
 * Gathers spectrum frames from blocks of any length. counter is the position within the current
 * hop, and samples before the frame's start are skipped uncopied.
 */
#include "fx/FrameAccumulator.h"

#include <algorithm>

FrameAccumulator::FrameAccumulator (int size, float rate, float sampleRate)
    : fftSize (size), frameRate (rate), hop (std::max (1, (int) (sampleRate / rate))),
      buffer ((size_t) (2 * size), 0.0f)
{
}

bool FrameAccumulator::push (const float* samples, int n)
{
    const int c = counter + n;
    const int s = hop - fftSize;   // samples after a hop point that no frame uses
    if (c <= s)
    {
        counter = c;
        return false;
    }
    if (c <= hop)
    {
        // Hop position p lands at p - s. With hop 2940 and size 2048, s is 892; from counter 800,
        // a block of 512 stores its last 420 samples at index 0.
        const int count = std::min (c - s, n);
        std::copy (samples + n - count, samples + n, buffer.begin() + (c - s - count));
        counter = c == hop ? 0 : c;
        return c == hop;
    }
    const int after = c - hop;                       // samples of the block past the hop point
    const int count = std::min (n - after, fftSize);
    if (count > 0)
        std::copy (samples + (n - after - count), samples + (n - after), buffer.begin() + (fftSize - count));
    counter = after >= hop ? 0 : after;
    return true;
}
