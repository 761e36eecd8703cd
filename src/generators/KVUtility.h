#pragma once

#include <cstdint>

/** Process-wide helpers shared by every instance: the live-instance count,
    the pitch-ratio table, the master-tune table and the random generator. */
class KVUtility
{
public:
    static constexpr int powerOf2Size = 4801;

    /** Fills PowerOf2_ once per process: entry i is 2^((i - 2400) / 1200). */
    static void initTables();

    /** Ratio of a pitch shift of s semitones, |s| <= 24 from the table. */
    static float pitchRatio (float semitones);

    /** One step of Marsaglia's three-word xorshift generator (period 2^96 - 1).
        Lock-free on purpose: a lost update only repeats a random value. */
    static uint64_t xorshift();

    static int instanceCount;              // live processors (message thread)
    static float PowerOf2_[powerOf2Size];
    static bool hasInited;
    static const int32_t MasterDetuneCents[41];
    static uint64_t mx_, my_, mz_;
};
