#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** Process-wide helpers shared by every instance: the live-instance count,
    the pitch-ratio table, the master-tune table, note names and the shared
    random generator. */
class KVUtility
{
public:
    static constexpr int powerOf2Size = 4801;

    /** Fills PowerOf2_ once per process: entry i is 2^((i - 2400) / 1200). */
    static void initTables();

    /** Ratio of a pitch shift of s semitones, |s| <= 24 from the table. */
    static float pitchRatio (float semitones);

    /** One step of Marsaglia's three-word xorshift generator.
        Any thread: every thread steps its own state, which starts from the
        published seeds, so no thread waits and no update is torn. */
    static uint64_t xorshift();

    /** A uniform draw in -h..h: x mod (2h + 1) - h on the next generator value. */
    static int32_t drawSpread (int32_t h);

    /** Restores the calling thread's generator to the published seeds. */
    static void resetGenerator();

    /** "C3(60)": the pitch-class name, the octave (MIDI 24 is octave 0) and the number. */
    static juce::String getNoteName (int note);

    static int instanceCount;              // live processors (message thread)
    static float PowerOf2_[powerOf2Size];
    static bool hasInited;
    static const int32_t MasterDetuneCents[41];
    static thread_local uint64_t mx_, my_, mz_;
};
