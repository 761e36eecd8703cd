#include "GenHarness.h"
#include "generators/KVEngineRoad.h"

#include <gtest/gtest.h>

namespace
{
/** A clock that records the frame of each hit and advances by one interval. */
class CountingClock final : public KVClock
{
public:
    CountingClock (GenRig& r, int finishAfter = -1, bool* deletedFlag = nullptr)
        : rig (r), finishAt (finishAfter), deleted (deletedFlag) {}
    ~CountingClock() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }

    std::vector<int64_t> hits;

protected:
    bool onHit() override
    {
        hits.push_back (rig.frame);
        hitIndex += 1.0;
        return finishAt > 0 && (int) hits.size() >= finishAt;
    }

private:
    GenRig& rig;
    int finishAt;
    bool* deleted;
};

// Exactly representable timing: 1/1024 quarter per frame, 0.25 quarter per hit.
constexpr double qpf = 1.0 / 1024.0;

void start (GenRig& rig, KVClock& clock, bool hitAtStart, bool follow = true, double at = 0.0, bool autoDelete = false)
{
    rig.quartersPerFrame = qpf;
    const juce::ScopedLock lock (rig.instrument->clockLock);
    clock.turnOn (64.0, 1.0 / 256.0, &rig.quartersPerFrame, at, hitAtStart, autoDelete, follow);
    rig.instrument->addClock (&clock);
}
} // namespace

TEST (ClockBase, FreshClockHasTheDocumentedState)
{
    GenRig rig;
    CountingClock c (rig);
    EXPECT_EQ (c.position, 0.0);
    EXPECT_EQ (c.step, -1.0);
    EXPECT_EQ (c.multiplier, -1.0);
    EXPECT_EQ (c.increment, nullptr);
    EXPECT_EQ (c.hitOffset, 0.0);
    EXPECT_EQ (c.hitIndex, 0.0);
    EXPECT_FALSE (c.isOn());
    EXPECT_FALSE (c.isAutoDelete());
    EXPECT_TRUE (c.followHost);
}

TEST (ClockBase, FiringFramesWithAndWithoutHitAtStart)
{
    struct Case { bool hitAtStart; std::vector<int64_t> frames; };
    for (const auto& tc : { Case { true, { 1, 256, 512, 768 } }, Case { false, { 256, 512, 768, 1024 } } })
    {
        GenRig rig;
        CountingClock c (rig);
        start (rig, c, tc.hitAtStart);
        rig.run ((int) tc.frames.back());
        EXPECT_EQ (c.hits, tc.frames) << "hitAtStart " << tc.hitAtStart;
    }
}

TEST (ClockBase, MillisecondClockAtSeveralTempos)
{
    // A 50 ms clock keeps 50 ms at the tempo of its start: 2205 frames at 44100 Hz.
    for (double bpm : { 60.0, 120.0, 133.0, 200.0 })
    {
        GenRig rig (bpm);
        CountingClock c (rig, 1);
        {
            const juce::ScopedLock lock (rig.instrument->clockLock);
            c.turnOn (50.0, rig.quartersPerMs, &rig.quartersPerFrame, 0.0, false, false, true);
            rig.instrument->addClock (&c);
        }
        rig.run (2300);
        ASSERT_EQ (c.hits.size(), 1u) << bpm;
        EXPECT_NEAR ((double) c.hits[0], 2205.0, 1.0) << bpm;
    }
}

TEST (ClockBase, TempoChangeKeepsTheIntervalInQuarters)
{
    GenRig rig;
    CountingClock c (rig);
    start (rig, c, true);
    rig.run (256);
    rig.quartersPerFrame = qpf * 2.0;   // the host doubles its tempo
    rig.run (256);
    EXPECT_EQ (c.hits, (std::vector<int64_t> { 1, 256, 384, 512 }));
}

TEST (ClockBase, HostJumpForwardCatchesUpOneHitPerFrame)
{
    GenRig rig;
    CountingClock c (rig);
    start (rig, c, true);
    rig.run (10);                  // hit 0 at frame 1
    rig.hostPosition (1.0);        // four intervals ahead
    rig.run (6);
    EXPECT_EQ (c.hits, (std::vector<int64_t> { 1, 11, 12, 13, 14 }));
}

TEST (ClockBase, HostMovesBackKeepsElapsedTimeOnlyBeyondATenthOfAQuarter)
{
    struct Case { double back; bool keepsElapsed; };
    for (const auto& tc : { Case { 0.5, true }, Case { 0.1, false }, Case { 0.05, false }, Case { -0.3, false } })
    {
        GenRig rig;
        CountingClock c (rig);
        start (rig, c, true, true, 4.0);
        rig.run (512);             // position 4.5
        const double elapsed = c.position - c.start;
        const double startBefore = c.start;
        const double host = c.position - tc.back;
        rig.hostPosition (host);
        EXPECT_EQ (c.position, host);
        if (tc.keepsElapsed)
            EXPECT_DOUBLE_EQ (c.position - c.start, elapsed) << tc.back;
        else
            EXPECT_EQ (c.start, startBefore) << tc.back;
    }
}

TEST (ClockBase, FollowHostOffIgnoresTheHost)
{
    GenRig rig;
    CountingClock c (rig);
    start (rig, c, true, false, 0.0);
    rig.run (100);
    const double pos = c.position, st = c.start;
    rig.hostPosition (8.0);
    EXPECT_EQ (c.position, pos);
    EXPECT_EQ (c.start, st);
}

TEST (ClockBase, FinishedClockLeavesTheListAndAutoDeleteClockIsDeleted)
{
    GenRig rig;
    bool deleted = false;
    auto* c = new CountingClock (rig, 2, &deleted);
    start (rig, *c, true, true, 0.0, true);
    rig.run (256);
    EXPECT_TRUE (deleted);
    EXPECT_TRUE (rig.instrument->clocks.empty());
}

TEST (ClockBase, TurnedOffClockLeavesWithinOneFrame)
{
    GenRig rig;
    CountingClock c (rig);
    start (rig, c, true);
    rig.run (3);
    c.turnOff();
    rig.run (1);
    EXPECT_FALSE (rig.isRunning (&c));
    rig.run (600);
    EXPECT_EQ (c.hits.size(), 1u);
}

TEST (ClockBase, RestartingARunningMemberClockNeverListsItTwice)
{
    GenRig rig;
    CountingClock c (rig);
    rig.quartersPerFrame = qpf;
    for (int i = 0; i < 3; ++i)
        KVEngineRoad::startClock (rig.instrument.get(), &c, 64.0, 1.0 / 256.0, &rig.quartersPerFrame, 0.0, true,
                                  false, true);
    EXPECT_EQ (rig.instrument->clocks.size(), 1u);
    rig.run (1);
    EXPECT_EQ (c.hits.size(), 1u);
}

TEST (ClockBase, InstrumentResetTurnsEveryClockOffAndReleasesAll)
{
    GenRig rig;
    CountingClock a (rig), b (rig);
    start (rig, a, true);
    start (rig, b, false);
    rig.instrument->reset();
    EXPECT_TRUE (rig.instrument->clocks.empty());
    EXPECT_FALSE (a.isOn());
    EXPECT_FALSE (b.isOn());
    ASSERT_FALSE (rig.records().empty());
    EXPECT_EQ (rig.records().back().msg.type, KVCtrlMsg::ReleaseAll);
}
