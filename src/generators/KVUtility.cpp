/*
 * Provides the pitch and tuning tables and the random draws. A draw comes from the generator that
 * a ScopedGenerator has put in use on the calling thread, or else from that thread's own three
 * words; both advance through the same step function. The pitch table is filled on first use.
 */
#include "generators/KVUtility.h"
#include "generators/KVVocabulary.h"

#include <cmath>

int KVUtility::instanceCount = 0;
float KVUtility::PowerOf2_[KVUtility::powerOf2Size] = {};
bool KVUtility::hasInited = false;

// Marsaglia's published seeds for his three-word xorshift generator.
thread_local uint64_t KVUtility::mx_ = 123456789u;
thread_local uint64_t KVUtility::my_ = 362436069u;
thread_local uint64_t KVUtility::mz_ = 521288629u;
thread_local KVUtility::Generator* KVUtility::inUse_ = nullptr;

KVUtility::ScopedGenerator::ScopedGenerator (Generator& generator) : previous (inUse_)
{
    // Only the address is kept, so the generator must outlive the scope, and nested scopes must
    // end in reverse order.
    inUse_ = &generator;
}

KVUtility::ScopedGenerator::~ScopedGenerator()
{
    inUse_ = previous;
}

// round(1200 * log2((420 + i) / 440)): cents of A4 = 420 + i Hz against 440 Hz.
const int32_t KVUtility::MasterDetuneCents[41] = {
    -81, -76, -72, -68, -64, -60, -56, -52, -48, -44,
    -40, -36, -32, -28, -24, -20, -16, -12, -8, -4,
    0, 4, 8, 12, 16, 20, 23, 27, 31, 35,
    39, 43, 47, 50, 54, 58, 62, 66, 69, 73,
    77
};

void KVUtility::initTables()
{
    if (hasInited)
        return;
    for (int i = 0; i < powerOf2Size - 1; ++i)
        PowerOf2_[i] = std::pow (2.0f, (float) (i - 2400) / 1200.0f);
    PowerOf2_[powerOf2Size - 1] = 4.0f;
    hasInited = true;
}

float KVUtility::pitchRatio (float semitones)
{
    if (! std::isfinite (semitones))
        return 1.0f;
    if (std::abs (semitones) <= 24.0f)
    {
        initTables();
        // The shift is cut to whole cents: 7 semitones read entry 3100, about 1.498. The limits
        // -24 and 24 land on the first and last entries, 0 and 4800.
        return PowerOf2_[(int) (semitones * 100.0f) + 2400];
    }
    return std::pow (2.0f, semitones / 12.0f);
}

uint64_t KVUtility::step (uint64_t& x, uint64_t& y, uint64_t& z)
{
    uint64_t t = x ^ (x << 16);
    t ^= t >> 5;
    t ^= t << 1;
    x = y;
    y = z;
    z = t ^ x ^ y;
    return z;
}

uint64_t KVUtility::xorshift()
{
    if (inUse_ != nullptr)
        return inUse_->next();
    return step (mx_, my_, mz_);
}

int32_t KVUtility::drawSpread (int32_t h)
{
    const uint64_t x = xorshift();
    // The draw is made even without a spread, so turning a spread on or off leaves the later draws
    // in place.
    if (h <= 0)
        return 0;
    return (int32_t) (x % (uint64_t) (2 * (int64_t) h + 1)) - h;
}

void KVUtility::resetGenerator()
{
    mx_ = 123456789u;
    my_ = 362436069u;
    mz_ = 521288629u;
}

juce::String KVUtility::getNoteName (int n)
{
    const int c = ((n - 24) % 12 + 12) % 12;
    const int d = n - 24;
    // Rounds down below MIDI 24 as well: note 23 gives octave -1, where plain division would give
    // 0.
    const int octave = d >= 0 ? d / 12 : -((-d + 11) / 12);
    return NOTE_NAMES[c] + juce::String (octave) + "(" + juce::String (n) + ")";
}
