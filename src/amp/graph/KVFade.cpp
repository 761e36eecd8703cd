/*
 * Keeps the length, position and gain tables that the fades share. setSampleRate derives the
 * length and has the subclass refill its tables; advance then tells a block how many of its
 * samples the fade covers.
 */
#include "amp/graph/KVFade.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace
{
    // Each level is computed from its index rather than accumulated, so the
    // tables end exactly at 0 dB and -180 dB (an accumulated single-precision
    // step overshoots 0 dB by 0.007 dB over 4410 entries).
    float decibelEntry (double level)
    {
        return std::pow (10.0f, (float) ((double) (float) level * 0.05));
    }
}

KVFade::KVFade (FadeType t) : type (t) {}

void KVFade::setSampleRate (float fs)
{
    if (! (fs == sampleRate))
    {
        sampleRate = fs;
        length = (int) (fs * seconds);
        // The tables divide by length - 1, so a length of 1 would divide by zero.
        if (! (length >= 2))
            throw std::range_error ("crossFade, the time is too small!");
    }
    refill();
}

void KVFade::fillRising (std::vector<float>& table, int length, FadeType type)
{
    table.resize ((size_t) length);
    if (type == FadeType::Linear)
    {
        const float c = (float) (1.0 / (length - 1));
        for (int i = 0; i < length; ++i)
            table[(size_t) i] = (float) i * c;
        return;
    }
    // Entry 0 is -180 dB, a gain of 1e-9, and the last entry is 0 dB, a gain of 1.
    for (int i = 0; i < length; ++i)
        table[(size_t) i] = decibelEntry (-180.0 + 180.0 * i / (length - 1));
}

void KVFade::fillFalling (std::vector<float>& table, int length, FadeType type)
{
    table.resize ((size_t) length);
    if (type == FadeType::Linear)
    {
        const float c = (float) (1.0 / (length - 1));
        for (int i = 0; i < length; ++i)
            table[(size_t) i] = (float) (length - 1 - i) * c;
        return;
    }
    for (int i = 0; i < length; ++i)
        table[(size_t) i] = decibelEntry (-180.0 * i / (length - 1));
}

int KVFade::advance (int n)
{
    // With length 4410, position 4400 and n 64, d is 10 and the position becomes -1. A block
    // ending exactly on the last entry ends the fade too.
    const int d = std::max (0, std::min (n, length - position));
    position = position + d < length ? position + d : -1;
    return d;
}
