#include "GenHarness.h"
#include "generators/KTGRiffer.h"
#include "generators/KVEngineRoad.h"
#include "generators/KVSequencer.h"
#include "generators/KVVodivuzi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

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
        // Leaves the running list as the product's clock owners do: the rig
        // outlives a clock declared after it.
        rig.instrument->removeClock (this);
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
    // Frame 1 is the frame of the start: hit 0 falls in it, every later hit
    // a whole interval (256 frames) after the one before.
    for (const auto& tc : { Case { true, { 1, 257, 513, 769 } }, Case { false, { 257, 513, 769, 1025 } } })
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
    rig.run (257);
    EXPECT_EQ (c.hits, (std::vector<int64_t> { 1, 257, 385, 513 }));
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
    rig.run (257);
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

namespace
{
/** Block sizes as hosts use them: fixed small, fixed large and varying. */
struct BlockPattern
{
    const char* name;
    int size;
    bool random;
};

const BlockPattern blockPatterns[] = { { "64", 64, false }, { "512", 512, false }, { "4096", 4096, false },
                                       { "random up to 4096", 4096, true } };

/** Runs frames as a playing host does: every block starts by handing the
    host position of its first frame to the running clocks. `beforeFrame`
    runs before the clocks of a frame tick, with that frame's quarter (the
    host position at the block start plus the frames since). */
void runPlayingHost (GenRig& rig, int frames, const BlockPattern& blocks,
                     const std::function<void (int frame, double quarter)>& beforeFrame)
{
    juce::Random random (99);
    for (int blockStart = 0; blockStart < frames;)
    {
        const int size = blocks.random ? 1 + random.nextInt (blocks.size) : blocks.size;
        const int end = std::min (frames, blockStart + size);
        const double hostQuarter = blockStart * rig.quartersPerFrame;
        rig.hostPosition (hostQuarter);
        for (int f = blockStart; f < end; ++f)
        {
            beforeFrame (f, hostQuarter + (f - blockStart) * rig.quartersPerFrame);
            rig.runFrame();
        }
        blockStart = end;
    }
}
} // namespace

TEST (ClockTiming, AClockStartedInsideABlockKeepsItsGridForEveryBlockPattern)
{
    // Quarters per frame exactly representable, and the real one at 120 bpm
    // and 48 kHz; a quarter-note interval is a whole number of frames in both.
    struct Rate { double quartersPerFrame; int framesPerInterval; };
    for (const auto& rate : { Rate { 1.0 / 1024.0, 256 }, Rate { 2.0 / 48000.0, 6000 } })
    {
        for (const auto& blocks : blockPatterns)
        {
            GenRig rig;
            rig.quartersPerFrame = rate.quartersPerFrame;
            CountingClock c (rig);
            const int startFrame = 3001;   // inside a block for every pattern
            runPlayingHost (rig, startFrame + 6 * rate.framesPerInterval + 1, blocks, [&] (int f, double quarter) {
                if (f != startFrame)
                    return;
                c.turnOn (1.0, rate.framesPerInterval * rate.quartersPerFrame, &rig.quartersPerFrame, quarter, true,
                          false, true);
                rig.instrument->addClock (&c);
            });

            std::vector<int64_t> expected;
            for (int k = 0; k <= 6; ++k)
                expected.push_back (startFrame + 1 + k * rate.framesPerInterval);
            EXPECT_EQ (c.hits, expected) << "blocks " << blocks.name << ", " << rate.framesPerInterval
                                         << " frames per interval";
        }
    }
}

TEST (ClockTiming, AClockStartedFromAnotherClocksHitFiresInThatFrame)
{
    // A clock started from the hit of the last running clock, fresh or
    // already running ahead of it in the list, is ticked in the same frame,
    // as a clock started before the walk would be.
    for (bool alreadyRunning : { false, true })
    {
        GenRig rig;
        rig.quartersPerFrame = qpf;
        CountingClock started (rig);
        if (alreadyRunning)
            start (rig, started, false);   // first in the list, no hit of its own yet

        class Starter final : public KVClock
        {
        public:
            Starter (GenRig& r, KVClock& t) : rig (r), target (t) {}
            std::vector<int64_t> hits;

        protected:
            bool onHit() override
            {
                hits.push_back (rig.frame);
                KVEngineRoad::startClock (rig.instrument.get(), &target, 64.0, 1.0 / 256.0, &rig.quartersPerFrame,
                                          position, true, false, true);
                return true;   // once
            }

        private:
            GenRig& rig;
            KVClock& target;
        } starter (rig, started);
        {
            starter.turnOn (100.0, qpf, &rig.quartersPerFrame, 0.0, false, false, true);   // 100 frames
            rig.instrument->addClock (&starter);
        }

        rig.run (200);
        ASSERT_EQ (starter.hits, (std::vector<int64_t> { 101 })) << alreadyRunning;
        EXPECT_EQ (started.hits, (std::vector<int64_t> { 101 })) << "already running " << alreadyRunning;
        rig.hostPosition (200 * qpf);   // a block starts at the host's quarter of frame 201
        rig.run (300);
        EXPECT_EQ (started.hits, (std::vector<int64_t> { 101, 357 })) << "already running " << alreadyRunning;
    }
}

TEST (ClockTiming, GridChangesWhileTheHostPlaysResumeAtTheHostWithoutReplaying)
{
    // A change of quantize, tempo mode or sync while the host plays restarts
    // the grid from the host's quarter 0: the next step is the first one at or
    // after the host position, and nothing behind it is played again.
    enum class Change { sequencerQuantize, sequencerTempoMode, riffSync };
    struct Case { Change change; const char* name; double newInterval; };
    for (const auto& tc : { Case { Change::sequencerQuantize, "sequencer quantize 1/16 -> 1/8", 0.5 },
                            Case { Change::sequencerTempoMode, "sequencer tempo mode: double speed", 0.125 },
                            Case { Change::riffSync, "riff sync on at a riff tempo of 60", 0.25 } })
    {
        GenRig rig;
        rig.quartersPerFrame = qpf;
        KVSEQPattern pattern;
        KVSequencer sequencer (rig.instrument.get(), nullptr);
        KVRiff riff;
        KVVodivuzi strummer (rig.instrument.get());
        KTGRiffer riffer (rig.instrument.get(), &rig.api, nullptr, &strummer);
        const GenRig::ClockListGuard clocksGoFirst { rig };

        if (tc.change == Change::riffSync)
        {
            riff.measures = 4;
            riff.timeSignature = 2;
            riff.quantize = 2;
            riff.tempo = 60;
            riffer.editedRiff = &riff;
            riffer.quantize = 2;
            riffer.setTimeSignature (2);
            for (int k = 0; k < 64; ++k)
                riffer.addNote (k, 0, 3, 100, false);
            riffer.notifyRiffChanged();
            riffer.adoptRiff();
            riffer.startPlaying (false, 120.0, &rig.quartersPerFrame, 0.0);   // own tempo: half speed
        }
        else
        {
            sequencer.pattern = &pattern;
            sequencer.configure (2, 2);
            for (int k = 0; k < 16; ++k)
                pattern.notes.push_back ({ 74, 100, k, k });
            sequencer.notifyPatternChanged();
            sequencer.adoptPattern();
            sequencer.startPlaying (1.0, &rig.quartersPerFrame, 0.0);
        }

        // The host plays from quarter 0 in blocks of 512 frames (half a quarter).
        const double changeAt = 10.1;
        auto hitFrames = [&] {
            std::vector<int64_t> frames;
            for (auto& r : rig.records())
                if (tc.change == Change::riffSync ? (r.kind == GenRecord::ctrl && r.msg.type == KVCtrlMsg::NoteOn)
                                                  : (r.kind == GenRecord::midi && r.event.status == 0x90))
                    frames.push_back (r.frame);
            return frames;
        };
        int frame = 0;
        for (; frame * qpf < changeAt; ++frame)
        {
            if (frame % 512 == 0)
                rig.hostPosition (frame * qpf);
            rig.runFrame();
        }
        const size_t before = hitFrames().size();
        const int64_t changeFrame = rig.frame;
        {
            if (tc.change == Change::sequencerQuantize)
                sequencer.configure (2, 3);
            else if (tc.change == Change::sequencerTempoMode)
                sequencer.setStepAndRewind (1.0 / KVSequencer::tempoFactor (1));
            else
                riffer.applySyncToggle (true, 120.0);
        }
        for (int end = frame + 2048; frame < end; ++frame)
        {
            if (frame % 512 == 0)
                rig.hostPosition (frame * qpf);
            rig.runFrame();
        }

        const auto all = hitFrames();
        const std::vector<int64_t> after (all.begin() + (long) before, all.end());
        ASSERT_FALSE (after.empty()) << tc.name;
        ASSERT_LE (after.size(), (size_t) (2.0 / tc.newInterval) + 1) << tc.name << ": a burst replays the past";
        for (size_t i = 0; i < after.size(); ++i)
        {
            const double quarter = (double) (after[i] - 1) * qpf;
            const double steps = quarter / tc.newInterval;
            EXPECT_NEAR (steps, std::round (steps), 1.5 * qpf / tc.newInterval) << tc.name << ", hit " << i;
            EXPECT_GE (quarter, changeAt - qpf) << tc.name << ", hit " << i << " lies behind the host";
        }
        EXPECT_LE ((double) (after[0] - changeFrame) * qpf, tc.newInterval + qpf) << tc.name;
    }
}

TEST (ClockTiming, RestartingTheGridWithoutTheHostRewindsToZero)
{
    GenRig rig;
    CountingClock c (rig);
    start (rig, c, true, true, 3.0);
    rig.run (100);
    c.hits.clear();
    {
        c.restartGrid();
    }
    EXPECT_EQ (c.position, 0.0);
    EXPECT_EQ (c.start, 0.0);
    EXPECT_EQ (c.hitIndex, 1.0);
    rig.run (600);
    EXPECT_EQ (c.hits, (std::vector<int64_t> { 357, 613 })) << "one interval after the restart, then the grid";
}
