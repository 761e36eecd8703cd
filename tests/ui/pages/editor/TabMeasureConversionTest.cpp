/*
 * Checks how one tab measure becomes a riff on a step grid or a sixteen-step strum pattern. The
 * tests build measures with the song builder's helpers, run them through KVTabMeasureConverter and
 * compare step spans, velocities and articulation codes with worked values. Riff tests go through
 * Grid, which holds the riffer, riff, chord and song for a conversion; loops make a fresh Grid for
 * each case so that nothing carries over. Pattern tests pass a measure straight in and read the
 * notes back in their stored order. Spans are inclusive, so a quarter at the start of a sixteenth
 * grid is 0 to 3.
 */
#include "generators/KTGRiffer.h"
#include "generators/KVChordV1.h"
#include "shared/KVSharedTables.h"
#include "ui/pages/editor/KVTabMeasureConverter.h"
#include "ui/pages/TabSongBuilder.h"

#include <gtest/gtest.h>

using namespace tabsongs;

namespace
{
// Step length and step count have to be set before convert, because the conversion reads the grid
// from the riffer. The riff stays in the struct between calls, so a test can put notes in it first
// and see whether they are cleared.
struct Grid
{
    explicit Grid (int ticksPerStep, int steps = 16) : riffer (nullptr)
    {
        riffer.ticksPerStep = ticksPerStep;
        riffer.totalSteps = steps;
    }

    int convert (std::vector<KVTabMeasure> measures, int index = 0)
    {
        // The track is kept as a member, so the song handed to the converter is still there when a
        // test inspects the results.
        song = track (std::move (measures));
        return KVTabMeasureConverter::measureToRiff (song, index, riffer, riff, &chord);
    }

    std::vector<std::pair<int, int>> spans (int lane) const
    {
        std::vector<std::pair<int, int>> r;
        for (const auto& n : *riff.laneList (lane))
            r.push_back ({ n.begin, n.end });
        return r;
    }

    // The lane must hold a note, since front() on an empty list is undefined. Lanes 0 to 5 take
    // the strings in reverse: string 1 is lane 5 and string 2 is lane 4. Lane 6 takes FX notes and
    // lane 7 strums.
    const KVRiffNote& first (int lane) const { return riff.laneList (lane)->front(); }

    KTGRiffer riffer;
    KVRiff riff;
    KVChordV1 chord;
    KVTabTrack song;
};

// A tie is marked twice, on the beat and on its first note, so both flags agree whichever one the
// converter reads.
KVTabBeat tiedBeat (int value)
{
    auto b = beat (value);
    b.hasTie = 1;
    b.voices[0].notes[0].tied = true;
    return b;
}

std::vector<std::pair<int, int>> patternNotes (const KVSEQPattern& p)
{
    // Begin and end are packed into one number to keep comparisons short: 407 means steps 4 to 7.
    // With steps below 100 two different spans cannot collide.
    std::vector<std::pair<int, int>> r;
    for (const auto& n : p.notes)
        r.push_back ({ n.note, n.begin * 100 + n.end });
    return r;
}
} // namespace

TEST (TabToRiff, BeatsLandOnTheRiffGridBackToBack)
{
    Grid grid (120);   // sixteenths: 240 tab ticks a step
    grid.convert ({ measure ({ beat (4), beat (8), beat (8), beat (2) }) });
    const std::vector<std::pair<int, int>> expected { { 0, 3 }, { 4, 5 }, { 6, 7 }, { 8, 15 } };
    EXPECT_EQ (grid.spans (5), expected);
}

TEST (TabToRiff, ATieExtendsTheNoteInSixteenthsWhateverTheGrid)
{
    // On the sixteenth grid the quarter ends at step 3 and the tied eighth adds two, giving 5. On
    // the eighth grid the quarter fills steps 0 to 1, and the tie still adds two steps, giving 3.
    struct Case { int ticksPerStep; int end; } cases[] = { { 120, 5 }, { 240, 3 } };
    for (const auto& c : cases)
    {
        Grid grid (c.ticksPerStep);
        grid.convert ({ measure ({ beat (4), tiedBeat (8), beat (8), beat (2) }) });
        ASSERT_FALSE (grid.riff.laneList (5)->empty());
        EXPECT_EQ (grid.first (5).end, c.end) << "ticks per step " << c.ticksPerStep;
        EXPECT_EQ (grid.riff.laneList (5)->size(), 3u) << "the tied beat itself makes no note";
    }
}

TEST (TabToRiff, ABeatShorterThanAStepIsLeftOutButTakesItsTime)
{
    Grid grid (120);
    // A thirty-second is 120 tab ticks, half of a 240-tick step, so neither of the two makes a
    // note. Together they use up step 0, which is why the eighth starts at 1 and the quarter at 3.
    grid.convert ({ measure ({ beat (32), beat (32), beat (8), beat (4) }) });
    const std::vector<std::pair<int, int>> expected { { 1, 2 }, { 3, 6 } };
    EXPECT_EQ (grid.spans (5), expected);
}

TEST (TabToRiff, ARiffShorterThanTheMeasureTakesWhatFitsAndStops)
{
    Grid grid (120, 6);   // 6 sixteenths
    // The half would cover steps 4 to 11 but is cut at step 5, the last of the riff. The final
    // quarter finds no room and is dropped.
    grid.convert ({ measure ({ beat (4), beat (2), beat (4) }) });
    const std::vector<std::pair<int, int>> expected { { 0, 3 }, { 4, 5 } };
    EXPECT_EQ (grid.spans (5), expected);
}

TEST (TabToRiff, ArticulationFollowsSlideHarmonicAndPalmMute)
{
    // Slide type 6 stands for no slide here, as the loop sets hasSlide from it. A harmonic wins
    // over palm mute and over slide type 5, giving 1. Palm mute alone gives 2, and together with
    // slide type 4 it gives 3.
    struct Case { bool palmMute, harmonic; int slideType; int articulation; } cases[] = {
        { false, false, 6, 0 }, { true, false, 6, 2 }, { true, true, 6, 1 }, { true, false, 4, 3 }, { false, true, 5, 1 } };
    for (const auto& c : cases)
    {
        Grid grid (120);
        auto b = beat (4);
        b.hasPalmMute = c.palmMute;
        b.hasHarmonic = c.harmonic;
        b.hasSlide = c.slideType != 6;
        b.slideType = c.slideType;
        grid.convert ({ measure ({ b }) });
        EXPECT_EQ (grid.first (5).articulation, c.articulation);
    }
}

TEST (TabToRiff, VelocitiesGoThroughTheMap)
{
    // The first eight inputs are 16 apart and map to rounded levels, 31 to 30 for instance. The
    // last, 64, is not one of those levels and comes through unchanged.
    const std::pair<int, int> cases[] = { { 15, 15 }, { 31, 30 }, { 47, 50 }, { 63, 60 }, { 79, 80 },
                                          { 95, 95 }, { 111, 110 }, { 127, 125 }, { 64, 64 } };
    for (const auto& [in, out] : cases)
    {
        Grid grid (120);
        grid.convert ({ measure ({ beat (4, { { 2, 5, in } }) }) });
        EXPECT_EQ (grid.first (4).velocity, out) << in;
    }
}

TEST (TabToRiff, DeadNotesMakeOneFxNote)
{
    struct Case { bool slapped; bool ghost; int string; int position; int fxIndex; } cases[] = {
        { true, false, 1, 0, 1 },    // 90: "Slap"
        { true, false, 6, 0, 0 },    // 102 is no FX note
        { true, false, 9, 0, 0 },    // a string outside the guitar: no FX number
        { false, true, 3, 0, 2 },    // 91
        { false, false, 3, 1, 5 },   // 93 + 1
    };
    for (const auto& c : cases)
    {
        Grid grid (120);
        // Position 1 puts a normal note on string 2 ahead of the dead one, making the dead note
        // second in the beat. The FX index is the number in the case's remark less 89, so 93 + 1
        // gives 5, and a number without an FX note gives 0.
        std::initializer_list<NoteSpec> notes = { { 2, 0 }, { c.string, 0, 79 } };
        auto b = beat (4, c.position == 1 ? notes : std::initializer_list<NoteSpec> { { c.string, 0, 79 } });
        for (auto& n : b.voices[0].notes)
            n.effect.deadNote = n.string == c.string;
        b.hasDeadNote = true;
        b.deadNoteVelocity = 79;
        b.effect.slapping = c.slapped;
        b.hasGhostNote = c.ghost;
        grid.convert ({ measure ({ b }) });
        ASSERT_EQ (grid.riff.laneList (6)->size(), 1u);
        EXPECT_EQ (grid.first (6).articulation, c.fxIndex) << "string " << c.string;
        EXPECT_EQ (grid.first (6).velocity, 80);
        EXPECT_EQ (grid.first (6).kind, KVRiffNote::fxNote);
    }
}

TEST (TabToRiff, AStrokeAddsAStrumNoteUnlessAnFxNoteWasMade)
{
    Grid grid (120);
    // Velocity 111 is chosen because the map would turn it into 110, so the strum's 111 shows that
    // the map was bypassed. The dead beat has a stroke direction too, yet gives an FX note in lane
    // 6 and no strum.
    auto strummed = beat (4, { { 1, 0, 111 }, { 2, 1 }, { 3, 0 }, { 4, 2 }, { 5, 3 }, { 6, 0 } });
    strummed.effect.strokeDirection = 2;
    auto dead = beat (4, { { 5, 0 }, { 6, 0 } });
    for (auto& n : dead.voices[0].notes)
        n.effect.deadNote = true;
    dead.effect.strokeDirection = 1;
    grid.chord.rootName = "G";
    grid.chord.typeName = CHORD_TYPE_NAMES[0];
    grid.convert ({ measure ({ strummed, dead }) });

    int stringNotes = 0;
    for (int lane = 0; lane < 6; ++lane)
        stringNotes += (int) grid.riff.laneList (lane)->size();
    EXPECT_EQ (stringNotes, 6);
    EXPECT_EQ (grid.riff.laneList (6)->size(), 1u);
    ASSERT_EQ (grid.riff.laneList (7)->size(), 1u) << "only the strummed beat";
    const auto& strum = grid.first (7);
    EXPECT_EQ (strum.velocity, 111) << "the first note's velocity, unmapped";
    EXPECT_TRUE (strum.downStroke);
    EXPECT_EQ (strum.strumTime, 12);
    // G lies seven semitones above C, so roots count from C as 0.
    EXPECT_EQ (strum.chordRoot, 7);
    EXPECT_EQ (strum.chordType, 0);
    EXPECT_EQ (strum.begin, 0);
    EXPECT_EQ (strum.end, 3);
}

TEST (TabToRiff, LegatoBendAndVibratoFollowTheNotesEffects)
{
    // Slide types 0 and 1 give legato 1 even with a hammer-on, and type 2 gives 3. With type 3 or
    // no slide, the hammer-on decides and gives 2.
    struct Case { int slideType; bool hammer; int legato; } legatoCases[] = {
        { 0, false, 1 }, { 1, true, 1 }, { 6, true, 2 }, { 2, false, 3 }, { 3, true, 2 }, { 6, false, 0 } };
    for (const auto& c : legatoCases)
    {
        Grid grid (120);
        auto b = beat (4);
        auto& e = b.voices[0].notes[0].effect;
        e.slide = c.slideType != 6;
        e.slideType = c.slideType;
        e.hammer = c.hammer;
        grid.convert ({ measure ({ b }) });
        EXPECT_EQ (grid.first (5).legato, c.legato) << c.slideType << " " << c.hammer;
    }

    // The fifth case sets both a tremolo bar that alone gives 2 and a note bend that gives 1; the
    // result is 1, so the note's own bend wins. Bend points must be present exactly when the bend
    // type is not 0.
    struct BendCase { bool bar; int barType; bool bend; int bendType; int expected; } bendCases[] = {
        { false, 0, false, 0, 0 }, { true, 7, false, 0, 2 }, { true, 6, false, 0, 1 }, { true, 9, false, 0, 3 },
        { true, 7, true, 1, 1 }, { false, 0, true, 2, 2 }, { false, 0, true, 4, 3 } };
    for (const auto& c : bendCases)
    {
        Grid grid (120);
        auto b = beat (4);
        b.effect.tremoloBar = c.bar;
        b.effect.tremoloBarType = c.barType;
        b.voices[0].notes[0].effect.bend = c.bend;
        b.voices[0].notes[0].effect.bendType = c.bendType;
        grid.convert ({ measure ({ b }) });
        EXPECT_EQ (grid.first (5).bendType, c.expected);
        EXPECT_EQ (grid.first (5).bendPoints.empty(), c.expected == 0);
    }

    Grid grid (120);
    auto b = beat (4);
    b.voices[0].notes[0].effect.vibrato = true;
    grid.convert ({ measure ({ b, beat (4) }) });
    EXPECT_EQ (grid.riff.laneList (5)->front().vibratoType, 2);
    EXPECT_EQ (grid.riff.laneList (5)->back().vibratoType, 0);
}

TEST (TabToRiff, AnEmptyMeasureOrRiffGivesAnEmptyRiff)
{
    Grid grid (120, 0);
    // A note is left in the riff beforehand, so the test also proves that a conversion returning 0
    // still clears the old notes.
    grid.riff.laneList (0)->push_back ({});
    EXPECT_EQ (grid.convert ({ measure ({ beat (4) }) }), 0);
    EXPECT_TRUE (grid.riff.laneList (0)->empty());

    Grid empty (120);
    EXPECT_EQ (empty.convert ({ measure ({}) }), 0);
    EXPECT_EQ (empty.convert ({ measure ({ beat (4) }) }, 3), 0) << "a measure index outside the track";
}

TEST (TabToPattern, StrokesGoToTheStrumRows)
{
    // Direction 2 is a downstroke and 1 an upstroke. Palm mute moves either one up by seven rows,
    // 72 to 79 and 76 to 83.
    struct Case { bool palmMute; int direction; int row; } cases[] = {
        { false, 2, 72 }, { true, 2, 79 }, { false, 1, 76 }, { true, 1, 83 } };
    for (const auto& c : cases)
    {
        std::vector<KVTabBeat> beats;
        for (int i = 0; i < 8; ++i)
        {
            auto b = beat (8, { { 1, 0 }, { 2, 1 } });
            b.effect.strokeDirection = c.direction;
            b.hasPalmMute = c.palmMute;
            beats.push_back (b);
        }
        KVSEQPattern pattern;
        KVTabMeasureConverter::measureToPattern (measure (beats), pattern);
        std::vector<std::pair<int, int>> expected;
        for (int i = 0; i < 8; ++i)
            expected.push_back ({ c.row, (2 * i) * 100 + 2 * i + 1 });
        EXPECT_EQ (patternNotes (pattern), expected);
        EXPECT_FALSE (pattern.saved);
    }
}

TEST (TabToPattern, RestsDeadNotesAndSingleNotes)
{
    auto dead = beat (4, { { 5, 0, 63 }, { 6, 0, 127 } });
    for (auto& n : dead.voices[0].notes)
        n.effect.deadNote = true;
    KVSEQPattern pattern;
    pattern.name = "Kept";
    // This earlier note must vanish, while the pattern's name has to survive the rewrite.
    pattern.notes.push_back ({ 62, 1, 0, 0 });
    KVTabMeasureConverter::measureToPattern (
        measure ({ beat (4, {}), beat (4, {}), dead, beat (4, { { 2, 3, 111 }, { 5, 2, 31 } }) }), pattern);

    const std::vector<std::pair<int, int>> expected { { 78, 407 }, { 77, 811 }, { 69, 1215 }, { 64, 1215 } };
    EXPECT_EQ (patternNotes (pattern), expected) << "a first rest adds nothing, a later one row 3";
    auto it = pattern.notes.begin();
    EXPECT_EQ (it->velocity, 30);
    // Two dead notes merge into one row whose velocity is the mean of the mapped values: 63 maps
    // to 60 and 127 to 125, and integer division gives 92.
    EXPECT_EQ ((++it)->velocity, (60 + 125) / 2);
    EXPECT_EQ ((++it)->velocity, 110);
    EXPECT_EQ (pattern.name, "Kept");
}

TEST (TabToPattern, AMeasureLongerThanOneBarFillsSixteenStepsOnly)
{
    KVSEQPattern pattern;
    // Six quarters need 24 sixteenths. The first four fill steps 0 to 15, and the other two are
    // left out.
    KVTabMeasureConverter::measureToPattern (
        measure ({ beat (4), beat (4), beat (4), beat (4), beat (4), beat (4) }, 6), pattern);
    ASSERT_EQ (pattern.notes.size(), 4u);
    EXPECT_EQ (pattern.notes.back().end, 15);
}
