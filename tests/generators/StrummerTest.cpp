/*
 * Checks which strings a strum plays, in what order, at which frames and with what velocity.
 * StrumRig holds one chord, points the strummer at it and reads the outcome from the rig's
 * records. init() prepares the gaps of a strum and startStrum() then sets its length and starts
 * the clock, so they are called in that order. A fret of -1 leaves a string out.
 */
#include "GenHarness.h"
#include "generators/KVUtility.h"
#include "generators/KVVodivuzi.h"

#include <gtest/gtest.h>

namespace
{
struct StrumRig
{
    StrumRig (std::array<int, 6> frets)
    {
        std::copy (frets.begin(), frets.end(), chord.frets);
        strummer.chord = &chord;
    }

    void strum (KVVodivuzi::Strum_Type type, int velocity, bool layers, double ms = 100.0, bool muted = false)
    {
        strummer.init (type, muted, velocity, false, layers);
        strummer.startStrum (ms, rig.quartersPerMs, &rig.quartersPerFrame, 0.0);
        // One second is far longer than the strums started here, so each has finished when its
        // records are read.
        rig.run (44100);
    }

    std::vector<int> strings (int type = KVCtrlMsg::NoteOn)
    {
        std::vector<int> s;
        for (auto& r : rig.records())
            if (r.kind == GenRecord::ctrl && r.msg.type == type)
                s.push_back (r.msg.ext.string);
        return s;
    }
    std::vector<int64_t> frames()
    {
        std::vector<int64_t> f;
        for (auto& r : rig.records())
            if (r.kind == GenRecord::ctrl && r.msg.type == KVCtrlMsg::NoteOn)
                f.push_back (r.frame);
        return f;
    }

    GenRig rig;
    KVChordV1 chord;
    // Built after rig and destroyed before it, since it is given rig's instrument.
    KVVodivuzi strummer { rig.instrument.get() };
};
} // namespace

TEST (Strummer, UpStrumPlaysFretStringsInOrderWithEvenGaps)
{
    StrumRig s ({ -1, 3, 2, 0, 1, 0 });
    s.strum (KVVodivuzi::upAscending, 100, false);
    EXPECT_EQ (s.strings(), (std::vector<int> { 1, 2, 3, 4, 5 }));
    // 100 ms = 4410 frames; five strings span 4/5 of it, 882 frames apart.
    const auto f = s.frames();
    ASSERT_EQ (f.size(), 5u);
    for (size_t i = 0; i < f.size(); ++i)
        EXPECT_NEAR ((double) f[i], 1.0 + 882.0 * (double) i, 1.0) << i;
    for (auto& r : s.rig.records())
    {
        EXPECT_TRUE (r.msg.ext.strummed);
        EXPECT_EQ (r.msg.ext.velocity, 100);
    }
    EXPECT_EQ (s.rig.records()[1].msg.ext.fret, 2);
    EXPECT_FALSE (s.rig.isRunning (&s.strummer));
}

TEST (Strummer, DownStrumGoesFromTheHighestString)
{
    StrumRig s ({ -1, 3, 2, 0, 1, 0 });
    s.strum (KVVodivuzi::downDescending, 100, false);
    EXPECT_EQ (s.strings(), (std::vector<int> { 5, 4, 3, 2, 1 }));
}

TEST (Strummer, VelocityLayersChooseTheSoundingSubset)
{
    struct Case { KVVodivuzi::Strum_Type type; int velocity; std::vector<int> strings; };
    // The chord used below has no -1, so a missing string is the work of the layer alone. An
    // upAscending strum at 40 takes strings 0 to 2, at 80 strings 0 to 3, and at 100 all six.
    const Case cases[] = {
        { KVVodivuzi::upAscending, 40, { 0, 1, 2 } },
        { KVVodivuzi::upAscending, 80, { 0, 1, 2, 3 } },
        { KVVodivuzi::upAscending, 100, { 0, 1, 2, 3, 4, 5 } },
        { KVVodivuzi::downDescending, 20, { 4, 3, 2 } },
        { KVVodivuzi::downDescending, 50, { 5, 4, 3 } },
        { KVVodivuzi::upAscendingAlt, 40, { 2, 3, 4 } },
        { KVVodivuzi::upAscendingAlt, 80, { 1, 2, 3, 4 } },
        { KVVodivuzi::upAscendingAlt, 110, { 2, 3, 4, 5 } },
    };
    for (const auto& tc : cases)
    {
        StrumRig s ({ 0, 2, 2, 1, 0, 0 });
        s.strum (tc.type, tc.velocity, true);
        EXPECT_EQ (s.strings(), tc.strings) << tc.type << " at " << tc.velocity;
    }
}

TEST (Strummer, StrokeNoiseGroupFollowsTypeAndVelocity)
{
    struct Case { KVVodivuzi::Strum_Type type; int velocity; bool layers; int group; };
    for (const auto& tc : { Case { KVVodivuzi::upAscending, 100, false, 74 }, Case { KVVodivuzi::upAscendingAlt, 100, false, 75 },
                            Case { KVVodivuzi::downDescending, 100, false, 78 }, Case { KVVodivuzi::downDescending, 50, true, 77 },
                            Case { KVVodivuzi::downDescending, 20, true, 78 }, Case { KVVodivuzi::downDescending, 120, true, 78 } })
    {
        StrumRig s ({ 0, 2, 2, 1, 0, 0 });
        std::vector<KVCtrlExt> notes;
        int first = 0, end = 0;
        KVCtrlExt noise;
        // Called directly, without init() or a clock, because only the noise message it fills in
        // matters here. For a down strum with layers the group is 77 at velocity 50, but 78 at
        // both 20 and 120.
        s.strummer.setStrumNotes (tc.type, notes, tc.velocity, first, end, noise, tc.layers);
        EXPECT_EQ (noise.groupId, tc.group) << tc.type << " " << tc.velocity;
    }
}

TEST (Strummer, HumanisedGapsAlwaysSpanTheSameShareOfTheStrum)
{
    // Reset once, outside the loop, so that the rounds go on drawing new offsets while the test as
    // a whole repeats.
    KVUtility::resetGenerator();
    for (int round = 0; round < 50; ++round)
    {
        StrumRig s ({ 0, 2, 2, 1, 0, 0 });
        s.strummer.timeHumanize = 60;
        s.strummer.velocityHumanize = 10;
        s.strummer.init (KVVodivuzi::upAscending, false, 120, false, false);
        double sum = 0.0;
        ASSERT_EQ (s.strummer.gaps.size(), 5u);
        for (size_t i = 0; i < s.strummer.gaps.size(); ++i)
        {
            const double g = s.strummer.gaps[i];
            // Six strings make an even gap of 1 / 6, so 1.6 / 6 is the upper limit. Four such gaps
            // would sum to 6.4 / 6, more than the 5 / 6 to be shared out, which is why the
            // remainder must be checked for not being negative.
            EXPECT_GE (g, 0.0);
            // Every gap but the last (the remainder) varies by at most 60 % of the even gap.
            if (i + 1 < s.strummer.gaps.size())
            {
                EXPECT_LE (g, 1.6 / 6.0 + 1e-12);
            }
            sum += g;
        }
        EXPECT_NEAR (sum, 5.0 / 6.0, 1e-12);
        s.strummer.startStrum (100.0, s.rig.quartersPerMs, &s.rig.quartersPerFrame, 0.0);
        s.rig.run (5000);
        EXPECT_EQ (s.strings().size(), 6u);
        for (auto& r : s.rig.records())
        {
            // 120 plus or minus 10 could reach 130, so the upper end is cut at 127.
            EXPECT_GE (r.msg.ext.velocity, 110);
            EXPECT_LE (r.msg.ext.velocity, 127);
        }
    }
}

TEST (Strummer, MutedStrumReleasesFirstAndPlaysMutedGroups)
{
    StrumRig s ({ -1, 3, 2, 0, 1, 0 });
    s.strum (KVVodivuzi::upAscending, 60, false, 50.0, true);
    ASSERT_FALSE (s.rig.records().empty());
    EXPECT_EQ (s.rig.records()[0].msg.type, KVCtrlMsg::ReleaseAllShort);
    for (auto& r : s.rig.records())
        if (r.msg.type == KVCtrlMsg::NoteOn)
        {
            // The group falls as the string number rises: 66 for string 1, 62 for string 5.
            EXPECT_EQ (r.msg.ext.groupId, 67 - r.msg.ext.string);
        }
}

TEST (Strummer, EmptyChordReleasesAndFinishesWithoutANote)
{
    StrumRig s ({ -1, -1, -1, -1, -1, -1 });
    s.strum (KVVodivuzi::upAscending, 90, true);
    // The release is the single record, and the clock must still end although there is no last
    // note to finish on.
    ASSERT_EQ (s.rig.records().size(), 1u);
    EXPECT_EQ (s.rig.records()[0].msg.type, KVCtrlMsg::ReleaseAllShort);
    EXPECT_FALSE (s.rig.isRunning (&s.strummer));
}

TEST (Strummer, VelocityIsClampedToMidiRange)
{
    for (int v : { 0, -5, 200 })
    {
        StrumRig s ({ -1, 3, 2, 0, 1, 0 });
        s.strum (KVVodivuzi::upAscending, v, false);
        for (auto& r : s.rig.records())
            if (r.msg.type == KVCtrlMsg::NoteOn)
            {
                // 0 and -5 become 1, since a MIDI note-on with velocity 0 counts as a note-off.
                EXPECT_EQ (r.msg.ext.velocity, v > 127 ? 127 : 1);
            }
    }
}

TEST (Strummer, ANewStrumCutsTheRunningOne)
{
    StrumRig s ({ 0, 2, 2, 1, 0, 0 });
    s.strummer.init (KVVodivuzi::upAscending, false, 100, false, false);
    s.strummer.startStrum (1000.0, s.rig.quartersPerMs, &s.rig.quartersPerFrame, 0.0);
    // Over 1000 ms the gaps are 44100 / 6 = 7350 frames, so the second string is not due before
    // frame 7351.
    s.rig.run (100);   // first string only
    s.strummer.init (KVVodivuzi::downDescending, false, 100, false, false);
    s.strummer.startStrum (10.0, s.rig.quartersPerMs, &s.rig.quartersPerFrame, 0.0);
    s.rig.run (2000);
    EXPECT_EQ (s.strings(), (std::vector<int> { 0, 5, 4, 3, 2, 1, 0 }));
    // The runs end at frame 2100, before the first strum's second string was due, so the empty
    // clock list is what shows that no clock is left over.
    EXPECT_EQ (s.rig.instrument->clocks.size(), 0u);
}
