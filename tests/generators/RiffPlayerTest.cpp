/*
 * Drives a riffer frame by frame in the test rig and compares the control messages, MIDI events
 * and controller values it produces with frames worked out by hand. RiffRig ties one riff, a
 * strummer and the riffer to the same instrument; tests add notes, call play(), run the rig and
 * read its records. At 120 bpm a quarter lasts 22050 frames, the base of the expected times. The
 * history tests start no clock and exercise undo, redo and the copy that playback reads.
 */
#include "GenHarness.h"
#include "generators/KTGRiffer.h"
#include "generators/KVEngineRoad.h"
#include "generators/KVUtility.h"
#include "generators/KVVodivuzi.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** A riffer playing a one-measure 4/4 riff at 1/16 (a step is 5512.5 frames at 120 bpm). */
struct RiffRig
{
    RiffRig()
    {
        riff.name = "Test Riff";
        riff.measures = 1;
        riff.timeSignature = 2;
        riff.quantize = 2;
        riffer.editedRiff = &riff;
        riffer.quantize = 2;
        riffer.setTimeSignature (2);
        riffer.exportHumanise = false;
    }

    // The end step is inclusive: a note from 2 to 5 lasts four steps and is released on step 6.
    KVRiffNote& note (int lane, int begin, int end, int fret, int velocity = 100)
    {
        auto* n = riffer.addNote (begin, lane, fret, velocity, false);
        n->end = end;
        return *n;
    }

    // Playback reads a published copy, so the riff has to be complete before this call; later
    // changes to it need another notifyRiffChanged() and adoptRiff().
    void play()
    {
        riffer.notifyRiffChanged();
        riffer.adoptRiff();
        riffer.startPlaying (true, 120.0, &rig.quartersPerFrame, 0.0);
    }

    /** Frame 1 is the start: the first step ten frames on, the later ones on the grid. */
    static int64_t frameOfStep (int k) { return 1 + (k == 0 ? 10 : (int64_t) std::ceil (k * 5512.5)); }

    /** Control messages of a type, as (frame, string, fret). */
    std::vector<std::tuple<int64_t, int, int>> ctrl (int type)
    {
        std::vector<std::tuple<int64_t, int, int>> out;
        for (auto& r : rig.records())
            if (r.kind == GenRecord::ctrl && r.msg.type == type)
                out.emplace_back (r.frame, r.msg.ext.string, r.msg.ext.fret);
        return out;
    }
    std::vector<std::pair<int64_t, int>> midi (int status)
    {
        std::vector<std::pair<int64_t, int>> out;
        for (auto& r : rig.records())
            if (r.kind == GenRecord::midi && r.event.status == status)
                out.emplace_back (r.frame, r.event.data1);
        return out;
    }

    // Declaration order matters: the strummer and the riffer take the instrument from rig, and the
    // riffer also takes the strummer's address, so they are built after what they use and
    // destroyed before it.
    GenRig rig;
    KVRiff riff;
    KVVodivuzi strummer { rig.instrument.get() };
    KTGRiffer riffer { rig.instrument.get(), &rig.api, nullptr, &strummer };
};
} // namespace

TEST (RiffPlayer, NoteStartsAndEndsOnItsSteps)
{
    RiffRig r;
    r.note (0, 2, 5, 3);
    r.play();
    // Step 2 is frame 1 + 11025 = 11026 and step 6 is 1 + 33075 = 33076; running on to step 8
    // leaves room to catch a second, late release.
    r.rig.run ((int) RiffRig::frameOfStep (8));
    EXPECT_EQ (r.ctrl (KVCtrlMsg::NoteOn), (std::vector<std::tuple<int64_t, int, int>> { { RiffRig::frameOfStep (2), 0, 3 } }));
    EXPECT_EQ (r.ctrl (KVCtrlMsg::NoteOff), (std::vector<std::tuple<int64_t, int, int>> { { RiffRig::frameOfStep (6), 0, 3 } }));
    // The articulation key switch (sustain, 24) goes first.
    ASSERT_FALSE (r.midi (0x90).empty());
    EXPECT_EQ (r.midi (0x90)[0], (std::pair<int64_t, int> { RiffRig::frameOfStep (2), 24 }));
}

TEST (RiffPlayer, ShortenedNoteEndsFromADelayClock)
{
    RiffRig r;
    auto& n = r.note (0, 2, 5, 3);
    // Half of four steps is two: the note starts on step 2 and ends 11025 frames later, near frame
    // 22051, which is step 4. Two frames of tolerance allow for rounding.
    n.durationPercentage = 50;
    r.play();
    r.rig.run ((int) RiffRig::frameOfStep (8));
    const auto offs = r.ctrl (KVCtrlMsg::NoteOff);
    ASSERT_EQ (offs.size(), 1u);
    EXPECT_NEAR ((double) std::get<0> (offs[0]), (double) RiffRig::frameOfStep (4), 2.0);
}

TEST (RiffPlayer, RestruckFretSkipsTheNoteOff)
{
    RiffRig r;
    r.note (1, 0, 1, 5);
    r.note (1, 2, 3, 5);
    r.play();
    // The first note would be released on step 2, just where the same fret is struck again, so
    // that release is dropped. The run stops at step 3 because the second note has its own release
    // on step 4.
    r.rig.run ((int) RiffRig::frameOfStep (3));
    EXPECT_EQ (r.ctrl (KVCtrlMsg::NoteOn).size(), 2u);
    EXPECT_TRUE (r.ctrl (KVCtrlMsg::NoteOff).empty());
}

TEST (RiffPlayer, LegatoSlideConnectsTwoNotes)
{
    RiffRig r;
    auto& a = r.note (2, 0, 1, 5);
    a.legato = 1;
    r.note (2, 2, 3, 7);
    r.play();
    r.rig.run ((int) RiffRig::frameOfStep (3));
    // 24 for the first note, then the legato switch 28; the second note sends no articulation.
    std::vector<int> ons;
    for (auto& [frame, note] : r.midi (0x90))
        ons.push_back (note);
    EXPECT_EQ (ons, (std::vector<int> { 24, 28 }));
    const auto noteOns = r.ctrl (KVCtrlMsg::NoteOn);
    const auto offs = r.ctrl (KVCtrlMsg::NoteOff);
    ASSERT_EQ (noteOns.size(), 2u);
    ASSERT_EQ (offs.size(), 1u);
    EXPECT_EQ (std::get<2> (offs[0]), 5);
    // The first note ends only after the second has started (in the walk that
    // started it, or the next frame).
    EXPECT_GE (std::get<0> (offs[0]), std::get<0> (noteOns[1]));
    EXPECT_LE (std::get<0> (offs[0]), std::get<0> (noteOns[1]) + 1);
    size_t onIndex = 0, offIndex = 0;
    // Both messages can carry the same frame number, so their positions in the record list decide
    // which came first. Fret 7 singles out the second note.
    for (size_t i = 0; i < r.rig.records().size(); ++i)
    {
        const auto& rec = r.rig.records()[i];
        if (rec.msg.type == KVCtrlMsg::NoteOn && rec.msg.ext.fret == 7)
            onIndex = i;
        if (rec.msg.type == KVCtrlMsg::NoteOff)
            offIndex = i;
    }
    EXPECT_GT (offIndex, onIndex);
}

TEST (RiffPlayer, StrumPlaysAUserChordOfTheStringNotes)
{
    RiffRig r;
    r.note (1, 0, 3, 3);
    r.note (3, 0, 3, 2);
    auto* strum = r.riffer.addNote (0, KVRiffer::strumLane, 0, 90, false);
    strum->end = 3;
    r.play();
    // The string notes end on step 4, frame 22051, so the strum falls while they are still held.
    // Strings without a note get -1 in the user chord, which leaves two to play.
    r.rig.run (20000);
    EXPECT_EQ (r.strummer.currentChord().typeName, "User");
    const int expected[6] = { -1, 3, -1, 2, -1, -1 };
    EXPECT_TRUE (std::equal (expected, expected + 6, r.strummer.currentChord().frets));
    const auto ons = r.ctrl (KVCtrlMsg::NoteOn);
    ASSERT_EQ (ons.size(), 2u);
    for (auto& rec : r.rig.records())
        if (rec.msg.type == KVCtrlMsg::NoteOn)
        {
            EXPECT_TRUE (rec.msg.ext.strummed);
        }
    EXPECT_EQ (r.rig.api.values[18], 1.0f);
}

TEST (RiffPlayer, BendAndVibratoDriveTheWheels)
{
    KVUtility::initTables();
    RiffRig r;
    auto& n = r.note (0, 0, 3, 5);
    n.setBendType (1);
    n.vibratoPercentage = 40;
    r.play();
    r.rig.run ((int) RiffRig::frameOfStep (2));
    EXPECT_GT (r.rig.instrument->bendFactor, 1.0f);
    EXPECT_FLOAT_EQ (r.rig.api.values[17], 0.4f);
    // run() counts from where the last run stopped, so the difference takes the rig to step 5, one
    // step past the note's end on step 4.
    r.rig.run ((int) RiffRig::frameOfStep (5) - (int) RiffRig::frameOfStep (2));
    EXPECT_EQ (r.rig.instrument->bendFactor, 1.0f);   // the bend ended with the note
    EXPECT_EQ (r.rig.api.values[17], 0.0f);           // so did the vibrato
}

TEST (RiffPlayer, SwitchingOffReleasesAndResetsTheArticulation)
{
    RiffRig r;
    r.note (0, 0, 15, 3);
    r.play();
    r.rig.run (100);
    KVEngineRoad::stopClock (r.rig.instrument.get(), &r.riffer);
    const auto& last = r.rig.records();
    // Stopping sends its messages in a fixed order: the release of the strings, then an event for
    // key 24, then a note-off. Reading from the end of the list skips what the note recorded when
    // it started.
    ASSERT_GE (last.size(), 3u);
    EXPECT_EQ (last[last.size() - 3].msg.type, KVCtrlMsg::ReleaseAllShort);
    EXPECT_EQ (last[last.size() - 2].event.data1, 24);
    EXPECT_EQ (last[last.size() - 1].event.status, 0x80);
    EXPECT_EQ (r.rig.api.values[18], 0.0f);
    EXPECT_EQ (r.rig.api.values[28], 0.0f);
}

TEST (RiffPlayer, SwingKeepsEveryHitWithinHalfItsRange)
{
    KVUtility::resetGenerator();
    RiffRig r;
    r.riffer.swing = 60;   // ticks of 480 per quarter: at most 30 either way
    for (int s = 0; s < 16; ++s)
        r.note (0, s, s, 3);
    r.play();
    r.rig.run (88200);
    const auto ons = r.ctrl (KVCtrlMsg::NoteOn);
    ASSERT_GE (ons.size(), 16u);
    // The limit is 30 / 480 of a quarter, 1378.125 frames, plus one for rounding to a whole frame.
    // Hit 0 is left out because it starts ten frames late.
    for (int k = 1; k < 16; ++k)
        EXPECT_LE (std::abs ((double) std::get<0> (ons[(size_t) k]) - (1 + k * 5512.5)), 30.0 / 480.0 * 22050.0 + 1.0);
}

TEST (RiffPlayer, MetronomeClickTable)
{
    // ts and q are the time signature and quantize indices, U is the number of positions tried.
    // The row { 2, 2, 16, { 4, 12 } } says that of positions 0 to 15 just 4 and 12 click; an empty
    // list means no click at all.
    struct Case { int ts, q, U; std::vector<int> clicks; };
    const Case cases[] = {
        { 0, 2, 8, { 4 } }, { 0, 3, 8, { 2, 6 } }, { 1, 2, 12, { 0 } }, { 1, 3, 12, {} },
        { 2, 1, 16, { 8 } }, { 2, 2, 16, { 4, 12 } }, { 2, 3, 16, { 2, 6, 10, 14 } }, { 2, 4, 16, {} },
        { 4, 1, 12, { 6 } }, { 4, 5, 12, { 3, 9 } }, { 5, 3, 9, { 3, 6 } }, { 6, 0, 20, { 16 } },
        { 6, 3, 20, { 2, 6, 10, 12, 14, 16 } }, { 7, 2, 24, { 12 } }, { 8, 1, 28, { 8, 24 } },
        { 8, 3, 28, { 2, 6, 10, 16, 20, 24 } }, { 9, 3, 32, { 2, 6, 10, 14, 18, 22, 26, 30 } },
        { 10, 1, 24, { 12 } }, { 10, 3, 24, { 3, 9, 15, 21 } }, { 10, 4, 24, {} },
    };
    for (const auto& c : cases)
    {
        std::vector<int> got;
        for (int p = 0; p < c.U; ++p)
            if (KVRiffer::metronomeClicks (c.ts, c.q, c.U, p))
                got.push_back (p);
        EXPECT_EQ (got, c.clicks) << c.ts << " " << c.q;
    }
}

TEST (RiffHistory, AnEditAfterUndoDropsTheUndoneVersions)
{
    RiffRig r;
    r.riffer.riffInital (false);
    for (int i = 1; i <= 3; ++i)
    {
        r.riff.tempo = 100 + i;
        r.riffer.riffModified();
    }
    // The starting state counts as a version too, so three edits make four.
    EXPECT_EQ (r.riffer.history.size(), 4);
    EXPECT_TRUE (r.riffer.undo());
    EXPECT_TRUE (r.riffer.undo());
    EXPECT_EQ (r.riff.tempo, 101);
    EXPECT_TRUE (r.riffer.redo());
    EXPECT_EQ (r.riff.tempo, 102) << "redo before a new edit brings the undone version back";
    EXPECT_TRUE (r.riffer.undo());

    r.riff.tempo = 200;
    // The history stands at 101 here, with 102 and 103 ahead of it. The new edit replaces both,
    // leaving the start, 101 and 200.
    r.riffer.riffModified();
    EXPECT_FALSE (r.riffer.redo()) << "nothing to redo after a new edit";
    EXPECT_EQ (r.riff.tempo, 200) << "the new edit stays";
    EXPECT_TRUE (r.riffer.undo());
    EXPECT_EQ (r.riff.tempo, 101) << "undo goes back past the new edit to what it was made on";
    EXPECT_TRUE (r.riffer.redo());
    EXPECT_EQ (r.riff.tempo, 200) << "and redo returns to the new edit, not to the abandoned 102 or 103";
    EXPECT_FALSE (r.riffer.redo());
    EXPECT_TRUE (r.riff.name.endsWith ("*"));
}

TEST (RiffHistory, AudioThreadPlaysItsOwnCopy)
{
    RiffRig r;
    r.note (0, 0, 0, 3);
    r.riffer.notifyRiffChanged();
    r.riffer.adoptRiff();
    r.riff.lanes[0].clear();
    EXPECT_EQ (r.riffer.playingRiff->lanes[0].size(), 1u);
    for (int i = 0; i < 12; ++i)
        r.riffer.notifyRiffChanged();   // nine fit, the rest are dropped
    r.riffer.adoptRiff();
    EXPECT_TRUE (r.riffer.playingRiff->lanes[0].empty());
}
