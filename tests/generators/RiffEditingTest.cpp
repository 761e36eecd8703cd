/*
 * Checks how riffs are edited and generated at random, by driving KTGRiffer and then reading the
 * riff's lanes directly. An EditRig ties one riff to one riffer, so a note added through the
 * riffer shows up in the riff that the test inspects. The editing tests place notes by step and
 * look at order, cuts, strums and derived chords. The dice tests fix the settings, call dice() and
 * check rules that must hold for whatever was rolled, such as bounds, repeats and allowed steps.
 * Steps count from 0, and a note's end is its last step, so a one-step note has begin equal to
 * end.
 */
#include "GenHarness.h"
#include "generators/KTGRiffer.h"
#include "generators/KVUtility.h"
#include "generators/KVVodivuzi.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
// One riff with the riffer that edits it. The riffer holds raw pointers to the other members, so a
// rig has to outlive any note pointer or call made through it.
struct EditRig
{
    // The riff, its measure count and the quantize value are in place before setTimeSignature
    // runs, because the step counts it leaves behind depend on them. The defaults give one measure
    // of 16 steps.
    EditRig (int ts = 2, int q = 2, int measures = 1)
    {
        riff.measures = measures;
        riff.timeSignature = ts;
        riffer.editedRiff = &riff;
        riffer.quantize = q;
        riffer.setTimeSignature (ts);
    }

    // Lists (begin, end) in the lane's stored order, so a comparison also checks the order of the
    // notes.
    std::vector<std::pair<int, int>> spans (int list)
    {
        std::vector<std::pair<int, int>> s;
        for (auto& n : riff.lanes[(size_t) list])
            s.push_back ({ n.begin, n.end });
        return s;
    }

    // Declaration order matters: members are built from top to bottom, and strummer and riffer
    // take pointers into rig and to strummer while they are being built.
    GenRig rig;
    KVRiff riff;
    KVVodivuzi strummer { rig.instrument.get() };
    KTGRiffer riffer { rig.instrument.get(), &rig.api, nullptr, &strummer };
};
} // namespace

TEST (RiffEditing, TimeSignatureGeometry)
{
    // Steps times ticks gives the measure's length at 480 ticks per quarter. Signature 5 at
    // quantize 3 has 9 x 160 = 1440 ticks, three quarters, and its multiplier is 160 / 480, a
    // third of a quarter per step.
    struct Case { int ts, q, measures, steps, ticks; };
    for (const auto& c : { Case { 9, 0, 1, 32, 30 }, Case { 5, 3, 1, 9, 160 }, Case { 2, 2, 4, 16, 120 }, Case { 10, 2, 2, 24, 80 },
                           Case { 6, 2, 1, 20, 120 }, Case { 3, 6, 1, 12, 1920 } })
    {
        EditRig e (c.ts, c.q, c.measures);
        EXPECT_EQ (e.riffer.stepsPerMeasure, c.steps);
        EXPECT_EQ (e.riffer.ticksPerStep, c.ticks);
        EXPECT_EQ (e.riffer.totalSteps, c.steps * c.measures);
        EXPECT_DOUBLE_EQ (e.riffer.multiplier, c.ticks / 480.0);
        EXPECT_EQ (e.riffer.hitIndex, 1.0);
    }
    EditRig e;
    // Without a riff there is no measure count to multiply by; the call must still work and leave
    // the total at a single measure.
    e.riffer.editedRiff = nullptr;
    e.riffer.setTimeSignature (2);
    EXPECT_EQ (e.riffer.totalSteps, 16);
}

TEST (RiffEditing, AddNoteKeepsOrderAndDefaults)
{
    EditRig e;
    // Notes are sorted by begin, and a note with an equal begin goes after those already there:
    // fret 3 at step 2 comes first, then 5 and 7 in the order they were added. The pointers a and
    // b are read after a later insert in front of them, so a lane must not move its notes when it
    // grows.
    auto* a = e.riffer.addNote (4, 0, 5, 90, false);
    auto* b = e.riffer.addNote (4, 0, 7, 91, false);
    e.riffer.addNote (2, 0, 3, 92, false);
    std::vector<int> frets;
    for (auto& n : e.riff.lanes[0])
        frets.push_back (n.fret);
    EXPECT_EQ (frets, (std::vector<int> { 3, 5, 7 }));
    EXPECT_EQ (a->offVelocity, 65);
    EXPECT_EQ (b->expressionPosition, 50);
    auto* fx = e.riffer.addNote (1, KVRiffer::fxLane, 9, 80, false);
    EXPECT_EQ (fx->articulation, 6);
    EXPECT_EQ (fx->lane, 6);
    // 8 and -1 lie just outside the lanes; addNote answers with null and callers have to be ready
    // for it.
    EXPECT_EQ (e.riffer.addNote (1, 8, 0, 80, false), nullptr);
    EXPECT_EQ (e.riffer.addNote (1, -1, 0, 80, false), nullptr);
}

TEST (RiffEditing, StrumWithChordWritesTheChordShape)
{
    EditRig e;
    // The last argument asks for the chord's string notes as well. They take the strum's step and
    // velocity, here 3 and 77.
    auto* strum = e.riffer.addNote (3, KVRiffer::strumLane, 0, 77, true);
    ASSERT_NE (strum, nullptr);
    EXPECT_TRUE (strum->downStroke);
    EXPECT_EQ (strum->strumTime, 12);
    EXPECT_TRUE (e.riff.lanes[0].empty());
    // Frets by string from the lowest, with -1 for a string the chord leaves silent. That is why
    // lane 0 stays empty and the loop starts at 1.
    const int frets[6] = { -1, 3, 2, 0, 1, 0 };
    for (int s = 1; s < 6; ++s)
    {
        ASSERT_EQ (e.riff.lanes[(size_t) s].size(), 1u) << s;
        const auto& n = e.riff.lanes[(size_t) s].front();
        EXPECT_EQ (n.fret, frets[s]);
        EXPECT_EQ (n.begin, 3);
        EXPECT_EQ (n.end, 3);
        EXPECT_EQ (n.velocity, 77);
    }

    // With true, removal mirrors the insertion and takes the string notes under the strum along
    // with it.
    e.riffer.removeNote (3, KVRiffer::strumLane, true);
    for (auto& l : e.riff.lanes)
        EXPECT_TRUE (l.empty());
}

TEST (RiffEditing, RemovingAStrumAloneKeepsItsStrings)
{
    EditRig e;
    e.riffer.addNote (3, KVRiffer::strumLane, 0, 77, true);
    e.riffer.removeNote (3, KVRiffer::strumLane, false);
    EXPECT_TRUE (e.riff.lanes[KVRiff::strumList].empty());
    EXPECT_EQ (e.riff.lanes[1].size(), 1u);
}

TEST (RiffEditing, DerivingAChord)
{
    EditRig e;
    auto* strum = e.riffer.addNote (4, KVRiffer::strumLane, 0, 77, false);
    // No string sounds at step 4 yet, so these are the values a strum gets when there is nothing
    // to derive a chord from.
    e.riffer.setChord (strum, false);
    EXPECT_EQ (strum->chordRoot, 0);
    EXPECT_EQ (strum->chordType, 30);
    EXPECT_EQ (strum->chordPosition, 3);

    // A ringing note counts for the chord, then is cut where the strum starts.
    auto* ringing = e.riffer.addNote (0, 1, 0, 80, false);   // A
    // Steps 0 to 7 span the strum at 4, so the A still rings there. With E, A and C it makes A
    // minor, root 9 and type 1, and the A is then shortened to end at 4 - 1 = 3.
    ringing->end = 7;
    e.riffer.addNote (4, 2, 2, 80, false);                    // E
    e.riffer.addNote (4, 3, 2, 80, false);                    // A
    e.riffer.addNote (4, 4, 1, 80, false);                    // C
    e.riffer.setChord (strum, false);
    EXPECT_EQ (strum->chordRoot, 9);
    EXPECT_EQ (strum->chordType, 1);
    EXPECT_EQ (ringing->end, 3);
}

TEST (RiffEditing, CopyAndCutAtMeasureBounds)
{
    EditRig e;
    auto* n = e.riffer.addNote (14, 0, 3, 80, false);
    n->end = 15;
    n->setBendType (1);
    // The measure's last step is 15, so the copy is held to that one step instead of running past
    // the end. It brings the two bend points of its source with it.
    e.riffer.copyNoteOnString (14, 0, 4);
    ASSERT_EQ (e.riff.lanes[0].size(), 2u);
    EXPECT_EQ (e.riff.lanes[0].back().begin, 15);
    EXPECT_EQ (e.riff.lanes[0].back().end, 15);
    EXPECT_EQ (e.riff.lanes[0].back().bendPoints.size(), 2u);

    EditRig two (2, 2, 2);
    // With 16 steps per measure, 10 to 20 crosses the bar line at 16. Passing false keeps the part
    // from the bar on, 16 to 20; passing true keeps the part before it, 10 to 15.
    auto* long1 = two.riffer.addNote (10, 2, 1, 80, false);
    long1->end = 20;
    two.riffer.cutInterMeasureNote (1, 2, false);
    EXPECT_EQ (two.spans (2), (std::vector<std::pair<int, int>> { { 16, 20 } }));
    // The first cut changed the note in place, so the same pointer can restore it for the second.
    long1->begin = 10;
    two.riffer.cutInterMeasureNote (1, 2, true);
    EXPECT_EQ (two.spans (2), (std::vector<std::pair<int, int>> { { 10, 15 } }));
}

TEST (RiffEditing, RemovingWhilePlayingNeverTouchesTheEngineFromTheEditor)
{
    EditRig e;
    e.riffer.addNote (2, 0, 3, 80, false);
    e.riffer.on = true;    // playing, but no controller queue bound
    // The note must leave the riff even though the riffer counts as playing, and the empty record
    // list shows that no engine call was made on the way.
    e.riffer.removeNote (2, 0, false);
    e.riffer.on = false;
    EXPECT_TRUE (e.rig.records().empty());
    EXPECT_TRUE (e.riff.lanes[0].empty());
}

TEST (RiffDice, NoteCountsAndPlacesOfTheArpeggio)
{
    KVUtility::resetGenerator();
    EditRig e (4, 2);   // 4/4Tri: 12 steps, seven weighted for Arp2
    e.riffer.diceStyle = 1;
    // 16 is more than the measure's 12 steps. The set merges equal starts, so the 7 below counts
    // distinct steps and not notes.
    e.riffer.diceNoteCount = 16;
    e.riffer.setDiceTemplate (0);
    e.riffer.dice();
    std::set<int> steps;
    for (int s = 0; s < 6; ++s)
        for (auto& n : e.riff.lanes[(size_t) s])
            steps.insert (n.begin);
    EXPECT_EQ (steps.size(), 7u);
    EXPECT_TRUE (steps.count (0));
    const std::set<int> weighted { 0, 2, 3, 5, 6, 8, 9, 11 };
    for (int s : steps)
        EXPECT_TRUE (weighted.count (s)) << s;
    // A roll counts as an edit: it clears the saved flag and adds one entry to the history.
    EXPECT_FALSE (e.riff.saved);
    EXPECT_EQ (e.riffer.history.size(), 1);
}

TEST (RiffDice, ArpeggioNeverRepeatsAStringTwiceInARow)
{
    KVUtility::resetGenerator();
    for (int round = 0; round < 40; ++round)
    {
        EditRig e (2, 2);
        // Styles 0 and 1 take turns, and the 40 rounds run through templates 0 to 29 before
        // starting again.
        e.riffer.diceStyle = round % 2;
        e.riffer.diceNoteCount = 17;
        e.riffer.setDiceTemplate (round % 30);
        e.riffer.dice();
        // Keyed by step, so walking the map gives the notes in playing order whatever string they
        // are on. The count check before each store would catch two notes on the same step.
        std::map<int, int> byStep;
        for (int s = 0; s < 6; ++s)
            for (auto& n : e.riff.lanes[(size_t) s])
            {
                EXPECT_EQ (byStep.count (n.begin), 0u);
                byStep[n.begin] = s;
            }
        ASSERT_FALSE (byStep.empty());
        EXPECT_EQ (byStep.begin()->first, 0);
        int last = -1;
        for (auto& [step, string] : byStep)
        {
            EXPECT_NE (string, last);
            last = string;
        }
    }
}

TEST (RiffDice, StrumFigureUpStrokesAndVelocityBounds)
{
    KVUtility::resetGenerator();
    for (int round = 0; round < 30; ++round)
    {
        EditRig e (2, 2);
        e.riffer.diceStyle = 2 + round % 2;
        e.riffer.diceNoteCount = 17;
        // Base values at both ends of the range with a variation of 50 push the result past either
        // limit, so the roll has to clamp. The floor is 1 because a MIDI note-on with velocity 0
        // means note-off.
        e.riffer.insertVelocity = round % 3 == 0 ? 127 : 1;
        e.riffer.diceVelocityVariation = 50;
        e.riffer.dice();
        for (auto& n : e.riff.lanes[KVRiff::strumList])
        {
            EXPECT_GE (n.velocity, 1);
            EXPECT_LE (n.velocity, 127);
            EXPECT_EQ (n.chordPosition, 0);
            if (n.begin % 2 == 1)
            {
                EXPECT_FALSE (n.downStroke) << n.begin;   // odd steps strum up
            }
        }
    }
}

TEST (RiffDice, MeasuresRepeatTheFirst)
{
    KVUtility::resetGenerator();
    EditRig e (2, 2, 4);
    e.riffer.diceStyle = 2;
    e.riffer.diceNoteCount = 6;
    e.riffer.dice();
    for (int list : { 0, 1, 2, 3, 4, 5, KVRiff::strumList })
    {
        std::vector<std::tuple<int, int, int>> first, rest[3];
        for (auto& n : e.riff.lanes[(size_t) list])
        {
            // Start 35 belongs to measure 2 at step 3 and is stored in rest[1]. The index relies
            // on dice() keeping starts below 4 x 16 = 64.
            const int m = n.begin / 16;
            auto t = std::make_tuple (n.begin % 16, n.end - n.begin, n.fret);
            (m == 0 ? first : rest[m - 1]).push_back (t);
        }
        // Sorting removes any difference in stored order, so only position, length and fret are
        // compared.
        std::sort (first.begin(), first.end());
        for (auto& r : rest)
        {
            std::sort (r.begin(), r.end());
            EXPECT_EQ (r, first) << list;
        }
    }
}

TEST (RiffDice, AlwaysTerminatesOnAdversarialSettings)
{
    KVUtility::resetGenerator();
    int riffs = 0;
    for (int ts = 0; ts < 11; ++ts)
        for (int style = -1; style <= 4; ++style)
            for (int templ : { -3, 0, 8, 29, 30, 31, 999 })
                for (int count : { -2, 0, 1, 16, 17, 99 })
                {
                    // Quantize runs through 0 to 6 and the measures through 1 to 3. The dice
                    // fields are written directly, so dice() itself has to cope with values
                    // outside their range.
                    EditRig e (ts, ts % 7, 1 + ts % 3);
                    e.riffer.diceStyle = style;
                    e.riffer.diceTemplateId = templ;
                    e.riffer.diceNoteCount = count;
                    e.riffer.diceKey = templ;          // out of range too
                    e.riffer.diceVelocityVariation = count;
                    e.riffer.dice();
                    ++riffs;
                    for (int s = 0; s < 6; ++s)
                        for (auto& n : e.riff.lanes[(size_t) s])
                        {
                            EXPECT_GE (n.begin, 0);
                            EXPECT_LE (n.begin, n.end);
                            EXPECT_LT (n.end, e.riffer.totalSteps);
                        }
                }
    // 2772 rolls; reaching this count shows that each one returned.
    EXPECT_EQ (riffs, 11 * 6 * 7 * 6);
}

TEST (RiffDice, TemplateFollowsTheKey)
{
    EditRig e;
    e.riffer.setDiceTemplate (8);   // Power: C and G
    // The mask has one slot per pitch class. Moving C and G, 0 and 7, up by 4 gives 4 and 11;
    // template 0 set afterwards lands on 4, 8 and 11, so the key holds whichever call comes last.
    e.riffer.setDiceScaleKey (4);   // E: E and B
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ (e.riffer.diceMask[k], (k == 4 || k == 11) ? 1 : 0) << k;
    e.riffer.setDiceTemplate (0);   // a new template lands in the current key
    EXPECT_EQ (e.riffer.diceMask[4], 1);
    EXPECT_EQ (e.riffer.diceMask[8], 1);
    EXPECT_EQ (e.riffer.diceMask[11], 1);
    EXPECT_EQ (e.riffer.diceKey, 4);
}

TEST (RiffEditing, SyncToggleAppliesTheRiffsOwnGrid)
{
    EditRig e;
    // Written straight to the riff, these leave the riffer on its old grid until applySyncToggle
    // reads them.
    e.riff.timeSignature = 5;   // 3/4Tri at 1/8: 9 steps of 160 ticks
    e.riff.quantize = 3;
    e.riff.tempo = 60;
    e.riffer.applySyncToggle (false, 120.0);
    EXPECT_EQ (e.riffer.stepsPerMeasure, 9);
    EXPECT_EQ (e.riffer.ticksPerStep, 160);
    // The riff's own tempo of 60 against the 120 passed in gives 120 / 60 = 2.0; with sync on, the
    // riff's tempo no longer counts and the step is 1.0.
    EXPECT_DOUBLE_EQ (e.riffer.step, 2.0);
    e.riffer.applySyncToggle (true, 120.0);
    EXPECT_DOUBLE_EQ (e.riffer.step, 1.0);
}
