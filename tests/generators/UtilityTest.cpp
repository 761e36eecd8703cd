/*
 * Pins the shared random generator, the pitch ratio table and the note names to known values. The
 * generator tests step xorshift() from its seeds on the test thread, on a new thread and under
 * nested ScopedGenerator objects, and compare the results with fixed numbers. State is kept per
 * thread and carries over between tests, so those drawing on the test thread call resetGenerator()
 * first. The ratio table is filled by initTables() before it is read.
 */
#include "generators/KVUtility.h"

#include <gtest/gtest.h>

#include <thread>

TEST (SharedRandom, MarsagliaSeedsGiveAPinnedSequence)
{
    KVUtility::resetGenerator();
    EXPECT_EQ (KVUtility::mx_, 123456789u);
    EXPECT_EQ (KVUtility::my_, 362436069u);
    EXPECT_EQ (KVUtility::mz_, 521288629u);
    // Computed independently from the published algorithm.
    EXPECT_EQ (KVUtility::xorshift(), 10596601668567ull);
    EXPECT_EQ (KVUtility::xorshift(), 60441451194812ull);
    EXPECT_EQ (KVUtility::xorshift(), 34516354845907ull);
}

TEST (SharedRandom, EveryThreadStartsFromTheSeeds)
{
    uint64_t first = 0;
    // No reset here: a new thread's state must already hold the seeds, whatever the test thread
    // has drawn.
    std::thread t ([&first] { first = KVUtility::xorshift(); });
    t.join();
    EXPECT_EQ (first, 10596601668567ull);
}

TEST (SharedRandom, AnInstanceGeneratorStartsFromTheSeedsAndLeavesOthersAlone)
{
    KVUtility::resetGenerator();
    KVUtility::Generator first, second;
    {
        const KVUtility::ScopedGenerator useFirst (first);
        EXPECT_EQ (KVUtility::xorshift(), 10596601668567ull);
        {
            const KVUtility::ScopedGenerator useSecond (second);
            EXPECT_EQ (KVUtility::xorshift(), 10596601668567ull) << "each generator has its own sequence";
        }
        EXPECT_EQ (KVUtility::xorshift(), 60441451194812ull) << "the outer generator is in use again";
    }
    EXPECT_EQ (KVUtility::xorshift(), 10596601668567ull) << "the thread's own state was not stepped";
}

TEST (SharedRandom, SpreadStaysInRangeAndZeroSpreadDrawsZero)
{
    KVUtility::resetGenerator();
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ (KVUtility::drawSpread (0), 0);
    // Both ends must turn up, not just stay in range: 5000 draws over the 15 values from -7 to 7.
    int lo = 0, hi = 0;
    for (int i = 0; i < 5000; ++i)
    {
        const int d = KVUtility::drawSpread (7);
        ASSERT_GE (d, -7);
        ASSERT_LE (d, 7);
        lo = std::min (lo, d);
        hi = std::max (hi, d);
    }
    EXPECT_EQ (lo, -7);
    EXPECT_EQ (hi, 7);
}

TEST (SharedRandom, PitchRatioTable)
{
    KVUtility::initTables();
    // Entry i holds 2^((i - 2400) / 1200), so 3600 gives 2 and 0 gives 0.25.
    EXPECT_FLOAT_EQ (KVUtility::PowerOf2_[2400], 1.0f);
    EXPECT_FLOAT_EQ (KVUtility::PowerOf2_[3600], 2.0f);
    EXPECT_FLOAT_EQ (KVUtility::PowerOf2_[1200], 0.5f);
    EXPECT_EQ (KVUtility::PowerOf2_[4800], 4.0f);
    EXPECT_FLOAT_EQ (KVUtility::PowerOf2_[0], 0.25f);
    EXPECT_FLOAT_EQ (KVUtility::pitchRatio (12.0f), 2.0f);
    EXPECT_FLOAT_EQ (KVUtility::pitchRatio (36.0f), 8.0f);
}

TEST (NoteNames, NameOctaveAndNumber)
{
    struct Case { int note; const char* name; };
    // The octave is note / 12 - 2 in whole numbers: 60 gives 3, 23 gives -1.
    for (const auto& c : { Case { 60, "C3(60)" }, Case { 24, "C0(24)" }, Case { 23, "B-1(23)" }, Case { 12, "C-1(12)" },
                           Case { 0, "C-2(0)" }, Case { 127, "G8(127)" }, Case { 11, "B-2(11)" } })
        EXPECT_EQ (KVUtility::getNoteName (c.note), c.name);
}
