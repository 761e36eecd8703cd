/*
 * Drives the mono and stereo delay lines through the two steps of a length change: a request from
 * the parameter side leaves a resize pending, and either resize() or the next beginBlock() puts it
 * into effect. The tests check the sample counts requests turn into, how the delay relates to the
 * ring's storage, and that requests from another thread cannot push the delay past that storage.
 */
#include "amp/graph/CircularBufferMono.h"
#include "amp/graph/CircularBufferStereo.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    // Index of the first non-zero output after an impulse at sample 0.
    int impulseDelay (CircularBufferMono& line, int blockSize, int total)
    {
        std::vector<float> x ((size_t) total, 0.0f);
        x[0] = 1.0f;
        for (int at = 0; at < total; at += blockSize)
        {
            line.beginBlock();
            line.process (x.data() + at, std::min (blockSize, total - at));
        }
        for (int i = 0; i < total; ++i)
            if (x[(size_t) i] != 0.0f)
                return i;
        // No expected delay is negative, so a line that stays silent fails the comparison.
        return -1;
    }
}

TEST (DelayLine, LengthsFromSecondsAndSamples)
{
    struct Case { float rate; float seconds; int samples; bool bySamples; int expected; };
    // Zero and negative times come out as one sample, the shortest delay expected here.
    const Case cases[] = {
        { 44100, 0.01f, 0, false, 441 }, { 48000, 0.01f, 0, false, 480 }, { 44100, 0.0f, 0, false, 1 },
        { 44100, -2.0f, 0, false, 1 },   { 44100, 0, 100, true, 100 },    { 96000, 0.5f, 0, false, 48000 },
    };
    for (const auto& c : cases)
    {
        CircularBufferMono line (c.rate, 0.0f);
        if (c.bySamples)
            line.changeDelaySamples (c.samples);
        else
            line.changeDelayTime (c.seconds);
        EXPECT_TRUE (line.isResizePending());
        line.resize();
        EXPECT_FALSE (line.isResizePending());
        EXPECT_EQ (line.getDelaySamples(), c.expected) << c.rate << " " << c.seconds;
        EXPECT_EQ (line.getActualSize(), c.expected);
        line.reset();
        // The 700 extra samples leave room for the impulse to emerge: a delay of 441 is run over
        // 1141 samples, in blocks of 512, 512 and 117.
        EXPECT_EQ (impulseDelay (line, 512, c.expected + 700), c.expected);
    }

    CircularBufferMono line (44100, 0.01f);
    // The line keeps its time in seconds, so 0.01 s becomes 480 samples with no new request.
    line.changeSampleRate (48000);
    line.resize();
    EXPECT_EQ (line.getDelaySamples(), 480);
}

TEST (DelayLine, StorageNeverShrinksAndGrowsOnlyOffTheAudioThread)
{
    CircularBufferStereo line (44100, 0.0f);
    line.changeDelayTime (0.01f);
    line.resize();
    EXPECT_EQ (line.getActualSize(), 441);
    // 0.005 s is 220.5 samples, expected as 220; the ring stays at 441.
    line.changeDelayTime (0.005f);
    line.resize();
    EXPECT_EQ (line.getDelaySamples(), 220);
    EXPECT_EQ (line.getActualSize(), 441);

    // Beyond the reserved storage, the audio thread holds the delay at the
    // storage size instead of allocating.
    line.changeDelaySamples (1000);
    line.beginBlock();
    EXPECT_EQ (line.getDelaySamples(), 441);
    // Reserving only makes room. The size reported afterwards is the 1000 in use, not the 2000
    // reserved.
    line.reserve (2000);
    line.changeDelaySamples (1000);
    line.beginBlock();
    EXPECT_EQ (line.getDelaySamples(), 1000);
    EXPECT_EQ (line.getActualSize(), 1000);

    // reset keeps a pending request pending.
    line.changeDelaySamples (10);
    line.reset();
    EXPECT_TRUE (line.isResizePending());
}

TEST (DelayLine, ParameterThreadChangesNeverOverrunTheRing)
{
    CircularBufferStereo line (44100, 0.001f);
    line.reserve (4410);
    line.resize();
    std::atomic<bool> done { false };
    std::thread parameters ([&] {
        // 7919 shares no factor with 8000, so one cycle requests each delay from 1 to 8000 once,
        // in scattered order: 1, 7920, 7839 and so on.
        for (int i = 0; ! done; i = (i + 1) % 8000)   // the same cycle of values, never overflowing
            line.changeDelaySamples (1 + (i * 7919) % 8000);   // some beyond the storage
    });
    std::vector<float> l (512, 1.0f), r (512, -1.0f);
    for (int block = 0; block < 4000; ++block)
    {
        line.beginBlock();
        ASSERT_LE (line.getDelaySamples(), 4410);
        line.process (l.data(), r.data(), 512);
    }
    // The flag must be set before the join, or the loop would never end.
    done = true;
    parameters.join();
}
