/*
 * Tests the small clocks that delay a message, flip a flag, slide between notes, or bend and
 * modulate the pitch. A clock is set up first, handed to KVEngineRoad::startClock and run for a
 * counted number of frames; then its effect is read from the recorded messages, a flag, a
 * parameter set or a pitch factor of the instrument. Two tests call the bend curve's shiftAt
 * directly, without a rig. Clocks on the stack are destroyed before the rig, so they must be off
 * the running list by then; those made with new are started as auto-delete.
 */
#include "GenHarness.h"
#include "generators/KVAutoModWheel.h"
#include "generators/KVAutoModWheelV1.h"
#include "generators/KVAutoPitchWheel.h"
#include "generators/KVCtrlMsgDelay.h"
#include "generators/KVEngineRoad.h"
#include "generators/KVOctaver.h"
#include "generators/KVSlideSmoother.h"
#include "generators/KVStateToggle.h"
#include "generators/KVUtility.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
// Starts a clock at quarter 0 with its interval in milliseconds. At the rig's default 120 bpm, 10
// ms is 10 * 0.002 = 0.02 quarter, which takes 441 frames.
void startMs (GenRig& rig, KVClock& clock, double ms, bool hitAtStart, bool autoDelete = false)
{
    KVEngineRoad::startClock (rig.instrument.get(), &clock, ms, rig.quartersPerMs, &rig.quartersPerFrame, 0.0,
                              hitAtStart, autoDelete, true);
}

// Holds only for the rig's default rate of 44100 Hz.
double msOfFrame (int64_t frame) { return (double) frame * 1000.0 / 44100.0; }
} // namespace

TEST (HelperClocks, DelayedMessageFiresOnceAfterItsInterval)
{
    GenRig rig;
    auto* delay = new KVCtrlMsgDelay (rig.instrument.get());
    KVCtrlMsg msg;
    msg.type = KVCtrlMsg::NoteOff;
    msg.ext.string = 2;
    msg.ext.fret = 5;
    delay->setMessage (msg);
    // Auto-delete hands the clock to the running list, so the pointer must not be used once the
    // message has fired.
    startMs (rig, *delay, 10.0, false, true);
    rig.run (1000);
    ASSERT_EQ (rig.records().size(), 1u);
    EXPECT_NEAR ((double) rig.records()[0].frame, 441.0, 1.0);
    EXPECT_EQ (rig.records()[0].msg.type, KVCtrlMsg::NoteOff);
    EXPECT_EQ (rig.records()[0].msg.ext.fret, 5);
    EXPECT_TRUE (rig.instrument->clocks.empty());
}

TEST (HelperClocks, ResolvedDelayedMessageSkipsTheControlModule)
{
    GenRig rig;
    auto* delay = new KVCtrlMsgDelay (rig.instrument.get());
    KVCtrlMsg msg;
    msg.type = KVCtrlMsg::NoteOn;
    // A resolved message must not reach the control module, so the recorder stays empty although
    // the clock has fired and left the list.
    msg.resolved = true;
    delay->setMessage (msg);
    startMs (rig, *delay, 1.0, true, true);
    rig.run (10);
    EXPECT_TRUE (rig.records().empty());
    EXPECT_TRUE (rig.instrument->clocks.empty());
}

TEST (HelperClocks, DelayedEventGoesThroughProcessMidi)
{
    GenRig rig;
    auto* delay = new KVCtrlMsgDelay (rig.instrument.get());
    delay->setEvent (KVEngineRoad::makeEvent (0x90, 27, 99));
    // The hit at start falls in frame 1. The 1 ms interval is 44.1 frames, so ten frames cannot
    // reach a second hit.
    startMs (rig, *delay, 1.0, true, true);
    rig.run (10);
    ASSERT_EQ (rig.records().size(), 1u);
    EXPECT_EQ (rig.records()[0].kind, GenRecord::midi);
    EXPECT_EQ (rig.records()[0].event.data1, 27);
    EXPECT_EQ (rig.records()[0].event.data2, 99);
}

TEST (HelperClocks, StateToggleFlipsItsFlagAfter45ms)
{
    GenRig rig;
    bool flag = false;
    KVStateToggle toggle (rig.instrument.get());
    toggle.target = &flag;
    startMs (rig, toggle, 45.0, false);
    // 45 ms is 1984.5 frames: 1980 stops just short of the hit and ten more pass it.
    rig.run (1980);
    EXPECT_FALSE (flag);
    rig.run (10);
    EXPECT_TRUE (flag);
    EXPECT_FALSE (rig.isRunning (&toggle));
}

TEST (HelperClocks, SlideGapsQuickenWithVelocity)
{
    struct Case { int velocity; std::vector<double> firstGapsMs; };
    // From the 112 ms set at the start, slow slides lose 4 ms per gap: 108, 104, 100. Velocities
    // 31 and 10 share one pace, while 127 is at 16 ms from the first gap.
    for (const auto& tc : { Case { 127, { 16, 16, 16 } }, Case { 31, { 108, 104, 100 } }, Case { 10, { 108, 104, 100 } } })
    {
        GenRig rig;
        KVSlideSmoother slide (rig.instrument.get());
        slide.currentNote = 50;
        slide.targetNote = 90;
        slide.ascending = true;
        slide.velocity = slide.lastVelocity = tc.velocity;
        slide.paceStep = KVSlideSmoother::paceForVelocity (tc.velocity);
        startMs (rig, slide, 112.0, true);
        rig.run (3 * 44100);

        auto ons = rig.midiFrames (0x90);
        // Notes 50 to 90 with both ends included.
        ASSERT_EQ (ons.size(), 41u) << tc.velocity;
        for (size_t i = 0; i < tc.firstGapsMs.size(); ++i)
            EXPECT_NEAR (msOfFrame (ons[i + 1] - ons[i]), tc.firstGapsMs[i], 0.05) << tc.velocity << " gap " << i;
        for (size_t i = 1; i < ons.size(); ++i)
            EXPECT_GE (msOfFrame (ons[i] - ons[i - 1]), 15.9);
        // However slow its start, the slide must end near the shortest gap of about 16 ms.
        EXPECT_LE (msOfFrame (ons.back() - ons[ons.size() - 2]), 19.1);
        EXPECT_EQ (rig.midiFrames (0x80).size(), 40u);   // every note but the first ends the one before
        EXPECT_FALSE (rig.isRunning (&slide));
    }
}

TEST (HelperClocks, SlideToTheSameNotePlaysOneNoteWithTheLastVelocity)
{
    GenRig rig;
    KVSlideSmoother slide (rig.instrument.get());
    slide.currentNote = slide.targetNote = 60;
    slide.velocity = 90;
    // Differs from velocity so that the check on data2 shows which of the two is played.
    slide.lastVelocity = 44;
    startMs (rig, slide, 112.0, true);
    rig.run (100);
    ASSERT_EQ (rig.records().size(), 1u);
    EXPECT_EQ (rig.records()[0].event.status, 0x90);
    EXPECT_EQ (rig.records()[0].event.data2, 44);
    EXPECT_EQ (slide.targetNote, -1);
    EXPECT_FALSE (rig.isRunning (&slide));
}

TEST (HelperClocks, StringSlideSendsFretsAndEndsThePreviousOne)
{
    GenRig rig;
    KVSlideSmoother slide (rig.instrument.get());
    slide.string = 3;
    slide.currentNote = 7;
    slide.targetNote = 5;
    slide.ascending = false;
    slide.velocity = slide.lastVelocity = 127;
    slide.paceStep = 16;
    startMs (rig, slide, 112.0, true);
    // About 113 ms. At an unshortened 112 ms gap, fret 6 would come near frame 4940 and fret 5 not
    // at all.
    rig.run (5000);
    std::vector<std::pair<int, int>> seen;
    for (auto& r : rig.records())
        seen.push_back ({ r.msg.type, r.msg.ext.fret });
    // Pairs of message type and fret. A new fret starts (0) before the previous one ends (1), so
    // the frets overlap.
    EXPECT_EQ (seen, (std::vector<std::pair<int, int>> { { 0, 7 }, { 0, 6 }, { 1, 7 }, { 0, 5 }, { 1, 6 } }));
}

TEST (HelperClocks, BendCurveFollowsItsPointsAndRestsAfterwards)
{
    KVUtility::initTables();
    GenRig rig;
    rig.quartersPerFrame = 1.0 / 1024.0;
    // Point times are fractions of the whole curve, so 0.5 is hit 600 of 1200. Values count half
    // semitones: 4 is a whole tone.
    auto* wheel = new KVAutoPitchWheel ({ { 0.0, 0 }, { 0.5, 4 } }, rig.instrument.get());
    // 1200 hits, one per frame.
    KVEngineRoad::startClock (rig.instrument.get(), wheel, 1.0, 1.0 / 1024.0, &rig.quartersPerFrame, 0.0, true, true, true);
    std::vector<float> ratios;
    // Stops one frame before the 1200th hit, so every ratio is read while the curve is still
    // running.
    for (int i = 0; i < 1199; ++i)
    {
        rig.runFrame();
        ratios.push_back (rig.instrument->bendFactor);
    }
    // Between the points only every eighth hit writes.
    for (int i = 1; i < 599; ++i)
        if (i % 8 != 0)
        {
            EXPECT_EQ (ratios[(size_t) i], ratios[(size_t) i - 1]) << i;
        }
    EXPECT_GT (ratios[400], 1.0f);
    // Past its last point the curve holds that value. The table has 100 entries per semitone, with
    // no shift at 2400.
    EXPECT_FLOAT_EQ (ratios[700], KVUtility::PowerOf2_[200 + 2400]);   // a whole tone
    rig.run (2);
    EXPECT_TRUE (rig.instrument->clocks.empty());
    EXPECT_EQ (rig.instrument->bendFactor, 1.0f);
}

TEST (HelperClocks, FlatAndSinglePointBendsHoldTheirValue)
{
    KVUtility::initTables();
    // Starts at a value no case yields, so the 0.0 below proves that shiftAt wrote it.
    double s = 9.0;
    EXPECT_TRUE (KVAutoPitchWheel::shiftAt ({ { 0.0, 0 }, { 1.0, 0 } }, 0.5, 8, s));
    EXPECT_EQ (s, 0.0);
    EXPECT_EQ (KVEngineRoad::pitchRatio (s), 1.0f);
    // Hits 1 and 3 are no multiples of eight, and hit 1 lies before the point's time of 0.3, yet
    // the value is still written.
    for (int hit : { 1, 3, 8, 500 })
    {
        EXPECT_TRUE (KVAutoPitchWheel::shiftAt ({ { 0.3, 2 } }, hit / 1200.0, hit, s));
        EXPECT_EQ (s, 1.0);
    }
}

TEST (HelperClocks, BendDownFromAFileNeverYieldsNaN)
{
    KVUtility::initTables();
    double s = 0.0;
    ASSERT_TRUE (KVAutoPitchWheel::shiftAt ({ { 0.0, -4 }, { 1.0, 0 } }, 0.5, 16, s));
    EXPECT_TRUE (std::isfinite (s));
    EXPECT_TRUE (std::isfinite (KVEngineRoad::pitchRatio (s)));
}

TEST (HelperClocks, VibratoEndClockResetsTheWheelWhenItLeaves)
{
    GenRig rig;
    KVAutoModWheelV1 wheel (&rig.api);
    KVEngineRoad::startClock (rig.instrument.get(), &wheel, 0.25, 1.0, &rig.quartersPerFrame, 0.0, true, false, true);
    // A quarter of a beat at 120 bpm is 5512.5 frames. The hit at start sets nothing; the next
    // falls in frame 5514.
    rig.run (5512);
    EXPECT_TRUE (rig.api.sets.empty());
    rig.run (2);
    ASSERT_EQ (rig.api.sets.size(), 1u);
    EXPECT_EQ (rig.api.sets[0], (std::pair<int, float> { 17, 0.0f }));
    EXPECT_FALSE (rig.isRunning (&wheel));
}

TEST (HelperClocks, OctaverGlidesUpAndBackToRest)
{
    KVUtility::initTables();
    GenRig rig;
    KVOctaver oct (rig.instrument.get());
    oct.engaged = true;
    oct.glideStep = 1.0;
    KVEngineRoad::startClock (rig.instrument.get(), &oct, 1.0, rig.quartersPerFrame, &rig.quartersPerFrame, 0.0, true, false, true);
    rig.run (40);
    EXPECT_NEAR (rig.instrument->pitchFactor2, 2.0f, 1e-4f);
    // The clock keeps running at the top of the glide, so clearing the flag is enough to bring it
    // back down without a restart.
    oct.engaged = false;
    rig.run (2000);
    EXPECT_FALSE (rig.isRunning (&oct));
    EXPECT_EQ (rig.instrument->pitchFactor2, 1.0f);
}

TEST (HelperClocks, AutoModWheelIsATriangleOnTheVibratoRatio)
{
    KVUtility::initTables();
    GenRig rig;
    KVAutoModWheel mod (rig.instrument.get());
    mod.depth = 1.0f;
    mod.amount = 1.0f;
    KVEngineRoad::startClock (rig.instrument.get(), &mod, 1.0, rig.quartersPerFrame, &rig.quartersPerFrame, 0.0, true, false, true);
    // Hit 0 falls in frame 1, so 97 frames end with hit 96.
    rig.run (97);    // hit 96 is written: 0.96 of the way up the triangle
    EXPECT_EQ (rig.instrument->pitchFactor1, KVUtility::PowerOf2_[2496]);
    rig.run (7);     // hits 97..103 write nothing
    EXPECT_EQ (rig.instrument->pitchFactor1, KVUtility::PowerOf2_[2496]);
    // The peak is at hit 100, and hits 96 and 104 lie four to either side of it, so both give
    // entry 2400 + 96.
    rig.run (1);     // hit 104 on the way down
    EXPECT_EQ (rig.instrument->pitchFactor1, KVUtility::PowerOf2_[2496]);
    // This clock is still running, so it is stopped by hand before mod goes out of scope; stopping
    // also puts the pitch factor back to 1.
    KVEngineRoad::stopClock (rig.instrument.get(), &mod);
    EXPECT_EQ (rig.instrument->pitchFactor1, 1.0f);
}
