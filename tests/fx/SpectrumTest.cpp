/*
 * Checks how the EQ's spectrum history turns audio into display frames. updateHistory counts
 * samples for the pre-EQ or post-EQ side, a full hop queues a frame, and each getHistoryData call
 * that finds one waiting takes it and fills 501 points per side. The tests feed sines or plain
 * buffers and read back counters, queue lengths and point values. A history that was given no rate
 * keeps the timing of 44100 Hz, so the frame tests count in units of 2940 samples.
 */
#include "fx/KVEQHistory.h"
#include "support/ResidentMemory.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace
{
// The channel pointers lead into this object's own vectors, so a copy would still point at the
// original's samples. block() is a view, valid while the Signal lives.
struct Signal
{
    std::vector<float> left, right;
    float* channels[2];
    Signal (int n) : left ((size_t) n), right ((size_t) n) { channels[0] = left.data(); channels[1] = right.data(); }
    juce::dsp::AudioBlock<float> block (int numChannels = 2) { return { channels, (size_t) numChannels, left.size() }; }
};

// Rounds up to whole blocks of 512: the 3 * 2940 = 8820 frames asked for become 18 blocks, 9216
// frames. The phase runs on done + i, so no jump at a block border blurs the peak.
void feedSine (KVEQHistory& history, double frequency, double rate, int frames, bool preEq, float amplitude = 0.5f)
{
    Signal s (512);
    for (int done = 0; done < frames; done += 512)
    {
        for (int i = 0; i < 512; ++i)
            s.left[(size_t) i] = s.right[(size_t) i]
                = amplitude * (float) std::sin (6.283185307179586 * frequency * (done + i) / rate);
        history.updateHistory (s.block(), preEq);
    }
}
} // namespace

TEST (Spectrum, FrameTimingFollowsTheRate)
{
    // The hop is rate / 15 rounded down (50000 gives 3333), the spline bin 5000 * fft / rate
    // rounded down (5000 * 2048 / 44100 gives 232). The FFT size does not simply grow with the
    // rate: 50000 takes 8192, 96000 takes 4096.
    struct Case { float rate; int fft, hop, splineBin; };
    const Case cases[] = {
        { 44100.0f, 2048, 2940, 232 }, { 48000.0f, 2048, 3200, 213 }, { 96000.0f, 4096, 6400, 213 },
        { 50000.0f, 8192, 3333, 819 }, { 32000.0f, 1024, 2133, 160 },
    };
    for (const auto& c : cases)
    {
        KVEQHistory history;
        history.setHistorySampleRate (c.rate);
        EXPECT_EQ (history.getInterpolator().getFFTSize(), c.fft) << c.rate;
        EXPECT_EQ (history.getAccumulator (true).hop, c.hop) << c.rate;
        EXPECT_EQ (history.getInterpolator().getSplineLimitBin(), c.splineBin) << c.rate;
    }
}

TEST (Spectrum, SmoothingCoefficientsFollowTheRate)
{
    KVEQHistory history;
    // Both pairs fit 1 - exp (-k / rate), with k = 220000 for the rise and 11000 for the fall: at
    // 48000 the fall is 1 - exp (-0.2292) = 0.2048.
    EXPECT_NEAR (history.getRiseCoefficient(), 0.9931852, 1e-6);
    EXPECT_NEAR (history.getFallCoefficient(), 0.2207576, 1e-6);
    history.setHistorySampleRate (48000.0f);
    EXPECT_NEAR (history.getRiseCoefficient(), 0.9897792, 1e-6);
    EXPECT_NEAR (history.getFallCoefficient(), 0.2048040, 1e-6);
}

TEST (Spectrum, FramesCompleteAtTheHopPoint)
{
    KVEQHistory history;
    Signal exact (2940);
    history.updateHistory (exact.block(), true);
    EXPECT_EQ (history.getNumFramesWaiting (true), 1);
    EXPECT_EQ (history.getAccumulator (true).counter, 0);

    // 2900 counted, then a block of 512 crosses the hop point: the rest counts on.
    Signal a (2900), b (512);
    history.updateHistory (a.block(), true);
    EXPECT_EQ (history.getNumFramesWaiting (true), 1);
    history.updateHistory (b.block(), true);
    EXPECT_EQ (history.getNumFramesWaiting (true), 2);
    // 2900 + 512 = 3412, less the hop of 2940, leaves 472.
    EXPECT_EQ (history.getAccumulator (true).counter, 472);
}

TEST (Spectrum, SineShowsItsPeakAtItsGridPoint)
{
    KVEQHistory history;
    const auto& grid = history.getInterpolator().getGridFrequencies();
    for (int point : { 150, 300, 420 })   // below and above the spline's 5 kHz limit
    {
        KVEQHistory h;
        feedSine (h, grid[(size_t) point], 44100.0, 3 * 2940, false);
        std::vector<EQHistoryData> pre (501), post (501);
        ASSERT_TRUE (h.getHistoryData (pre, post));
        int best = 0;
        for (int k = 0; k < 501; ++k)
            if (post[(size_t) k].value > post[(size_t) best].value)
                best = k;
        EXPECT_NEAR (best, point, 2) << grid[(size_t) point] << " Hz";
    }
}

TEST (Spectrum, FullQueueDropsNewFramesAndKeepsTheOldest)
{
    KVEQHistory history;
    // Rounded up to 179 blocks this is 91648 samples: 31 frames and 508 samples over, so no 32nd
    // frame completes here.
    feedSine (history, 1000.0, 44100.0, 31 * 2940, true, 0.001f);
    EXPECT_EQ (history.getNumFramesWaiting (true), 31);
    feedSine (history, 1000.0, 44100.0, 9 * 2940, true, 0.9f);   // dropped: nobody reads
    EXPECT_EQ (history.getNumFramesWaiting (true), 31);

    std::vector<EQHistoryData> pre (501), post (501);
    double loudest = 0.0;
    for (int i = 0; i < 31; ++i)
    {
        ASSERT_TRUE (history.getHistoryData (pre, post));
        for (const auto& p : pre)
            loudest = std::max (loudest, (double) p.value);
    }
    EXPECT_FALSE (history.getHistoryData (pre, post));
    EXPECT_LT (loudest, 5.0);   // the quiet frames only; the loud ones would reach hundreds
}

TEST (Spectrum, NotANumberCostsAFrameNotTheProcess)
{
    KVEQHistory history;
    // 2940 samples complete exactly one frame, so the bad sample lies in the frame read below.
    Signal s (2940);
    s.left[100] = std::numeric_limits<float>::quiet_NaN();
    history.updateHistory (s.block(), false);
    std::vector<EQHistoryData> pre (501), post (501);
    EXPECT_NO_THROW (history.getHistoryData (pre, post));
    for (const auto& p : post)
        EXPECT_TRUE (std::isfinite (p.value));
}

TEST (Spectrum, MetersTakeOneOrTwoChannelsOnly)
{
    struct Case { int channels; int left, right; };
    for (const auto c : { Case { 1, 1, 0 }, Case { 2, 1, 1 }, Case { 3, 0, 0 } })
    {
        KVEQHistory history;
        std::vector<float> data (882, 0.5f);
        float* channels[3] = { data.data(), data.data(), data.data() };
        history.updateHistory ({ channels, (size_t) c.channels, data.size() }, false);
        EXPECT_EQ (history.leftMeter.getSize(), c.left) << c.channels;
        EXPECT_EQ (history.rightMeter.getSize(), c.right) << c.channels;
    }
}

// Every instance's EQ holds queues for the largest spectrum frames (4 MB); a
// display that is never opened must not make them resident.
TEST (Spectrum, QueuesTakeMemoryOnlyForTheFramesTheyReceive)
{
    const double before = residentMegabytes();
    std::vector<std::unique_ptr<KVEQHistory>> histories;
    for (int i = 0; i < 4; ++i)
        histories.push_back (std::make_unique<KVEQHistory>());
    // Four instances at 4 MB each would add about 16 MB if construction touched their queues. The
    // vector keeps all four alive while memory is read.
    EXPECT_LT (residentMegabytes() - before, 4.0);
}
