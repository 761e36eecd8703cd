#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** Process-wide helpers shared by every instance: the live-instance count,
    the pitch-ratio table, the master-tune table, note names and the random
    draws. */
class KVUtility
{
public:
    static constexpr int powerOf2Size = 4801;

    /** One three-word xorshift state, starting from Marsaglia's published
        seeds. Each plug-in instance owns one, so that what an instance plays
        never depends on what other instances draw. */
    struct Generator
    {
        uint64_t mx = 123456789u, my = 362436069u, mz = 521288629u;
        uint64_t next() { return step (mx, my, mz); }
    };

    /** While it lives, the calling thread's draws come from the given
        generator (the processor around each of its blocks); nests. */
    class ScopedGenerator
    {
    public:
        explicit ScopedGenerator (Generator& generator);
        ~ScopedGenerator();
        ScopedGenerator (const ScopedGenerator&) = delete;
        ScopedGenerator& operator= (const ScopedGenerator&) = delete;

    private:
        Generator* previous;
    };

    /** Fills PowerOf2_ once per process: entry i is 2^((i - 2400) / 1200). */
    static void initTables();

    /** Ratio of a pitch shift of s semitones, |s| <= 24 from the table. */
    static float pitchRatio (float semitones);

    /** One step of Marsaglia's three-word xorshift generator on the given words. */
    static uint64_t step (uint64_t& x, uint64_t& y, uint64_t& z);

    /** The next draw, from the generator a ScopedGenerator put in use on this
        thread, else from the thread's own state (which starts from the
        published seeds). Any thread: nothing is shared, nothing waits. */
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

private:
    static thread_local Generator* inUse_;   // the calling thread's instance generator, or null
};
