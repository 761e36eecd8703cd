#include "fx/KVDelayV1.h"
#include "support/AudioThreadSleeps.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <thread>

namespace
{
struct Stereo
{
    juce::AudioBuffer<float> in { 2, 512 }, out { 2, 512 }, send { 2, 512 };
    Stereo() { in.clear(); }
    juce::dsp::AudioBlock<float> block() { return juce::dsp::AudioBlock<float> (in); }
};

/** Runs frames of input through the delay; returns the delay-out signal. */
std::array<std::vector<float>, 2> run (KVDelayV1& delay, int frames, int impulseAt, int impulseChannel)
{
    std::array<std::vector<float>, 2> result { std::vector<float> ((size_t) frames), std::vector<float> ((size_t) frames) };
    Stereo s;
    for (int start = 0; start < frames; start += 512)
    {
        const int n = std::min (512, frames - start);
        s.in.clear();
        if (impulseAt >= start && impulseAt < start + n)
            s.in.setSample (impulseChannel, impulseAt - start, 1.0f);
        auto block = s.block().getSubBlock (0, (size_t) n);
        EXPECT_TRUE (delay.process (block, s.out, s.send));
        for (int c = 0; c < 2; ++c)
            std::copy (s.out.getReadPointer (c), s.out.getReadPointer (c) + n, result[(size_t) c].begin() + start);
    }
    return result;
}

void soloTap (KVDelayV1& delay, int tap, float pan)
{
    delay.setTapActivated (tap, true);
    delay.setTapEnabled (tap, true);
    auto& t = delay.getTap (tap);
    t.setPan (pan);
    t.setFeedbackPercent (50.0f);
    t.setLevelDb (0.0f);
    t.lowCutOn = false;
    t.highCutOn = false;
}
} // namespace

TEST (DelayTime, FollowsTempoGridBeatsAndBeatUnit)
{
    struct Case { double bpm; int unit, grid, beats; double rate; float seconds; int frames; };
    const Case cases[] = {
        { 120.0, 4, 4, 4, 44100.0, 0.5f, 22050 },     // a quarter note as four sixteenths
        { 120.0, 4, 4, 4, 48000.0, 0.5f, 24000 },
        { 120.0, 8, 4, 4, 44100.0, 1.0f, 44100 },     // 6/8 doubles the note value
        { 120.0, 4, 0, 1, 44100.0, 2.0f, 88200 },     // grid "1"
        { 120.7, 4, 4, 4, 44100.0, 0.5f, 22050 },     // tempo truncated
        { 0.0, 4, 2, 1, 44100.0, 60.0f, 352800 },     // tempo 1, line held at its bound
        { 1000.0, 4, 2, 1, 44100.0, 0.2f, 8820 },     // tempo 300
        { 120.0, 0, 4, 4, 44100.0, 0.125f, 5512 },    // a denominator of 0 counts as 1
        { 1.0, 4, 12, 8, 48000.0, 2880.0f, 384000 },  // 8 x "1D" at 1 bpm: bounded line
    };
    for (const auto& c : cases)
    {
        KVDelayCore tap;
        tap.setSampleRate (c.rate);
        auto lines = KVDelayCore::makeLines ((float) c.rate);
        tap.swapLines (lines);
        tap.setGrid (c.grid);
        tap.setBeats (c.beats);
        tap.setBPM (c.bpm, c.unit);
        EXPECT_NEAR (tap.getDelayTime(), c.seconds, 1e-4f) << c.bpm << " bpm, 1/" << c.unit << ", grid " << c.grid;
        EXPECT_EQ (tap.getLineLength(), c.frames) << c.bpm << " bpm, 1/" << c.unit << ", grid " << c.grid;
    }
}

TEST (DelayTime, GridNamesAndFactors)
{
    ASSERT_EQ (KVDelayCore::vecCoeffDelay_.size(), 18u);
    ASSERT_EQ (KVDelayCore::slapNames.size(), 18);
    EXPECT_EQ (KVDelayCore::slapNames[4], "16");
    EXPECT_DOUBLE_EQ (KVDelayCore::vecCoeffDelay_[7], 1.0 / 3.0);
    EXPECT_DOUBLE_EQ (KVDelayCore::vecCoeffDelay_[12], 1.5);
    EXPECT_EQ (KVDelayCore::slapNames[17], "32D");
}

TEST (DelayTap, PanLawAndGains)
{
    struct Case { float pan, left, right; };
    for (const auto c : { Case { -20.0f, 1.0f, 0.8f }, Case { 20.0f, 0.8f, 1.0f }, Case { -100.0f, 1.0f, 0.0f },
                          Case { 0.0f, 1.0f, 1.0f } })
    {
        KVDelayCore tap;
        tap.setPan (c.pan);
        EXPECT_NEAR (tap.getLeftPanGain(), c.left, 1e-6f) << c.pan;
        EXPECT_NEAR (tap.getRightPanGain(), c.right, 1e-6f) << c.pan;
    }
    EXPECT_EQ (KVDelayCore::dbGain (-100.0f), 0.0f);
    EXPECT_NEAR (KVDelayCore::dbGain (-12.0f), 0.25118864f, 1e-6f);
}

TEST (DelayEcho, OneTapEchoesAtItsTimeWithSendPanAndFeedback)
{
    KVDelayV1 delay;
    delay.setSampleRate (44100.0);
    delay.updateBPM (120.0, 4);
    delay.setGrid (4);
    delay.setTapBeats (0, 4);
    delay.setSendDb (-12.0f);
    soloTap (delay, 0, -20.0f);
    ASSERT_EQ (delay.getEnabledTapCount(), 1);

    const auto out = run (delay, 2 * 22050 + 100, 0, 0);
    const float send = 0.25118864f;
    EXPECT_NEAR (out[0][22050], send, 1e-5f);
    EXPECT_NEAR (out[1][22050], 0.0f, 1e-6f);
    EXPECT_NEAR (out[0][44100], send * 0.5f, 1e-5f);
    EXPECT_NEAR (out[0][22049], 0.0f, 1e-7f);
}

TEST (DelayEcho, TwoTapsHalveTheWetSignalAndOffsetTheRightInput)
{
    KVDelayV1 delay;
    delay.setSampleRate (44100.0);
    delay.updateBPM (120.0, 4);
    delay.setGrid (4);
    delay.setTapBeats (0, 4);
    delay.setTapBeats (1, 4);
    delay.setSendDb (-12.0f);
    soloTap (delay, 0, -20.0f);
    soloTap (delay, 1, 20.0f);
    ASSERT_EQ (delay.getEnabledTapCount(), 2);
    EXPECT_FLOAT_EQ (delay.getWetNormalisation(), 0.5f);

    const auto out = run (delay, 22050 + 400, 0, 1);   // an impulse on the right input
    const float send = 0.25118864f * 0.5f;
    EXPECT_NEAR (out[1][22050 + 308], send * (0.8f + 1.0f), 1e-5f);
    EXPECT_NEAR (out[1][22050], 0.0f, 1e-7f);
}

TEST (DelayEcho, NoEnabledTapKeepsTheLastNormalisation)
{
    KVDelayV1 delay;
    soloTap (delay, 0, 0.0f);
    soloTap (delay, 1, 0.0f);
    delay.setTapEnabled (0, false);
    delay.setTapEnabled (1, false);
    EXPECT_EQ (delay.getEnabledTapCount(), 0);
    EXPECT_FLOAT_EQ (delay.getWetNormalisation(), 1.0f);   // from the last step, with one tap
    Stereo s;
    auto block = s.block();
    EXPECT_FALSE (delay.process (block, s.out, s.send));
    delay.setTapEnabled (0, true);
    delay.setTapEnabled (1, true);
    EXPECT_FLOAT_EQ (delay.getWetNormalisation(), 0.5f);
}

TEST (DelayEcho, TempoChangeClearsTheEchoes)
{
    KVDelayV1 delay;
    delay.setSampleRate (44100.0);
    delay.updateBPM (120.0, 4);
    soloTap (delay, 0, 0.0f);
    delay.setTapBeats (0, 4);
    delay.setGrid (4);
    Stereo s;
    s.in.setSample (0, 0, 1.0f);
    auto block = s.block();
    delay.process (block, s.out, s.send);
    delay.updateBPM (120.4, 4);   // the same whole tempo still clears
    const auto out = run (delay, 22050 + 512, -1, 0);
    for (float v : out[0])
        ASSERT_EQ (v, 0.0f);
}

TEST (DelayEcho, OnlyActivatedTapsOfASwitchedOnEchoHoldLinesAndARateChangeResizesThem)
{
    KVDelayV1 delay;
    delay.setSampleRate (48000.0);
    for (int t = 0; t < KVDelayV1::numTaps; ++t)
        EXPECT_FALSE (delay.getTap (t).holdsLines()) << t;

    soloTap (delay, 2, 0.0f);
    delay.updateBPM (120.0, 4);
    delay.setGrid (0);
    delay.setTapBeats (2, 8);   // 16 s, held at the longest delay
    EXPECT_TRUE (delay.getTap (2).holdsLines());
    EXPECT_FALSE (delay.getTap (1).holdsLines());
    EXPECT_EQ (delay.getTap (2).getLineLength(), 8 * 48000);

    delay.setSampleRate (96000.0);
    EXPECT_EQ (delay.getTap (2).getLineLength(), 8 * 96000);
    EXPECT_FALSE (delay.getTap (1).holdsLines());

    // A tap switched off gives its lines back and stops sounding; switched on
    // again it starts from silence.
    delay.setGrid (4);
    delay.setTapBeats (2, 4);   // half a second
    Stereo s;
    s.in.setSample (0, 0, 1.0f);
    auto block = s.block();
    ASSERT_TRUE (delay.process (block, s.out, s.send));
    delay.setTapActivated (2, false);
    EXPECT_FALSE (delay.getTap (2).holdsLines());
    EXPECT_FALSE (delay.process (block, s.out, s.send));
    delay.setTapActivated (2, true);
    const auto out = run (delay, 48000 + 512, -1, 0);
    for (float v : out[0])
        ASSERT_EQ (v, 0.0f);

    // The echo switched off keeps its taps' lines (its echoes resume when it
    // is switched on again); a tap activated while it is off gets lines only
    // when it is switched on.
    soloTap (delay, 4, 0.0f);
    delay.setSwitchedOn (false);
    for (int t = 0; t < KVDelayV1::numTaps; ++t)
        EXPECT_EQ (delay.getTap (t).holdsLines(), t == 2 || t == 4) << t;
    delay.setTapActivated (1, true);
    EXPECT_FALSE (delay.getTap (1).holdsLines()) << "activated while the echo is off";
    delay.setSwitchedOn (true);
    for (int t = 0; t < KVDelayV1::numTaps; ++t)
        EXPECT_EQ (delay.getTap (t).holdsLines(), t == 1 || t == 2 || t == 4) << t;
    EXPECT_TRUE (delay.process (block, s.out, s.send));
}

// A learned controller moves a tap's beats or switch, or the grid, on the
// audio thread while the build worker holds the echo's lock (it gives a tap
// its lines): the audio thread goes on without waiting, and the next block
// plays the new setting.
TEST (DelaySettings, MovedWhileTheWorkerHoldsTheEchoNeverWaitAndPlayFromTheNextBlock)
{
    struct Case
    {
        const char* name;
        std::function<void (KVDelayV1&)> change;
        int echoAt;   // the first echo of an impulse, in frames (-1: none)
    };
    const Case cases[] {
        { "beats 4 to 2", [] (KVDelayV1& d) { d.setTapBeats (0, 2); }, 11025 },
        { "tap switched off", [] (KVDelayV1& d) { d.setTapEnabled (0, false); }, -1 },
        { "grid 4 to 4 (unchanged)", [] (KVDelayV1& d) { d.setGrid (4); }, 22050 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KVDelayV1 delay;
        delay.setSampleRate (44100.0);
        delay.updateBPM (120.0, 4);
        delay.setGrid (4);
        delay.setTapBeats (0, 4);
        soloTap (delay, 0, 0.0f);
        soloTap (delay, 1, 0.0f);
        delay.setTapEnabled (1, false);

        std::atomic<bool> held { false };
        std::thread worker ([&] {
            const std::lock_guard<FxRecursiveMutex> guard (delay.getLock());
            held = true;
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        });
        while (! held.load())
            std::this_thread::yield();
        AudioThreadSleeps sleeps;
        sleeps.measure ([&] { c.change (delay); });
        worker.join();
        if (AudioThreadSleeps::countsTheProductsSleeps)
            EXPECT_EQ (sleeps.sleptBlocks, 0) << "the audio thread waited for the worker";

        // An impulse in the next block, and where its first echo comes.
        Stereo s;
        int first = -1;
        for (int start = 0; start < 22050 + 600 && first < 0; start += 512)
        {
            s.in.clear();
            if (start == 0)
                s.in.setSample (0, 0, 1.0f);
            auto block = s.block();
            if (! delay.process (block, s.out, s.send))
                continue;   // no tap sounds: no echo
            for (int i = 0; i < 512 && first < 0; ++i)
                if (std::abs (s.out.getSample (0, i)) + std::abs (s.out.getSample (1, i)) > 1.0e-4f)
                    first = start + i;
        }
        EXPECT_EQ (first, c.echoAt);
    }
}
