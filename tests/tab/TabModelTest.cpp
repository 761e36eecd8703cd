/*
 * Pins the starting values of the song records, the tick lengths of durations and the way
 * `KVGP3Reader::beamMeasure` groups notes. The beaming test builds a measure with `measureOf`,
 * lets `beamMeasure` fill in its beams, tuplet groups and triplet-feel roles in place, and
 * flattens the beams with `beamsOf` for comparison. Times are in ticks, 960 to a quarter.
 */
#include "tab/KVGP3Reader.h"

#include <gtest/gtest.h>

TEST (TabModel, NewRecordsHoldTheirInitialValues)
{
    KVTabSong song;
    EXPECT_EQ (song.pageWidth, 210);
    EXPECT_EQ (song.marginTop, 15);
    EXPECT_TRUE (song.hideTempo);
    EXPECT_EQ (song.copyrightTemplate, "Copyright %COPYRIGHT%\nAll Rights Reserved - International Copyright Secured");

    KVTabBeat beat;
    // Stops the test on a wrong count, since the next line indexes the second voice.
    ASSERT_EQ (beat.voices.size(), 2u);
    EXPECT_EQ (beat.voices[1].index, 1);
    EXPECT_EQ (beat.beamIndex, -1);
    EXPECT_EQ (beat.effect.tremoloBarType, 6);
    EXPECT_EQ (beat.slideType, 6);

    EXPECT_TRUE (KVTabChord (0).frets.empty());
    EXPECT_EQ (KVTabChord (6).frets, std::vector<int32_t> (6, -1));

    KVTabTrack track;
    EXPECT_EQ ((uint32_t) track.color, 0xFFFF0000u);
    EXPECT_EQ (track.channel.instrument, 25);
    EXPECT_EQ (track.channel.volume, 127);
}

TEST (TabModel, DurationTicks)
{
    struct Case { int value; bool dot, doubleDot; int enters, times; int ticks; };
    // `enters` notes take the time of `times`: a triplet eighth is 480 * 2 / 3 = 320. One dot
    // makes a quarter 1440, a double dot 1680. A zero in the value or in either half of the ratio
    // gives 0 ticks.
    const Case cases[] = {
        { 8, false, false, 3, 2, 320 }, { 4, true, false, 1, 1, 1440 }, { 4, false, true, 1, 1, 1680 },
        { 1, false, false, 1, 1, 3840 }, { 0, false, false, 1, 1, 0 }, { 4, false, false, 0, 2, 0 }, { 4, false, false, 3, 0, 0 },
    };
    for (auto& c : cases)
    {
        KVTabDuration d;
        d.value = c.value;
        d.dotted = c.dot;
        d.doubleDotted = c.doubleDot;
        d.enters = c.enters;
        d.times = c.times;
        EXPECT_EQ (d.getTicks(), c.ticks) << c.value;
    }
}

namespace
{
// Lays the beats end to end from the header's start; they need not fill the time signature. Each
// gets one default note in the first voice.
KVTabMeasure measureOf (std::initializer_list<int> values, int numerator = 4, int denominator = 4, int enters = 1, int times = 1)
{
    KVTabMeasure m;
    m.header.timeSignature.numerator = numerator;
    m.header.timeSignature.denominator.value = denominator;
    int start = m.header.start;
    for (int v : values)
    {
        KVTabBeat b;
        b.start = start;
        b.voices[0].duration.value = v;
        b.voices[0].duration.enters = enters;
        b.voices[0].duration.times = times;
        b.voices[0].notes.emplace_back();
        // Must follow the duration settings, which decide the beat's length.
        start += b.getTicks();
        m.beats.push_back (b);
    }
    return m;
}

// Keeps the order in which the beams were stored, so the expected lists fix that order too.
std::vector<std::pair<int, int>> beamsOf (const KVTabMeasure& m)
{
    std::vector<std::pair<int, int>> r;
    for (auto& b : m.beams)
        r.push_back ({ b.first, b.last });
    return r;
}
}

TEST (TabModel, BeamingJoinsShortNotesWithinBeats)
{
    auto eighths = measureOf ({ 8, 8, 8, 8 });
    KVGP3Reader::beamMeasure (eighths);
    EXPECT_EQ (beamsOf (eighths), (std::vector<std::pair<int, int>> { { 0, 1 }, { 2, 3 } }));

    // The links between pairs, {1, 2} and {5, 6}, come after all the pairs. There is no {3, 4},
    // because beat 4 starts the second quarter.
    auto sixteenths = measureOf ({ 16, 16, 16, 16, 16, 16, 16, 16 });
    KVGP3Reader::beamMeasure (sixteenths);
    EXPECT_EQ (beamsOf (sixteenths),
               (std::vector<std::pair<int, int>> { { 0, 1 }, { 2, 3 }, { 4, 5 }, { 6, 7 }, { 1, 2 }, { 5, 6 } }));

    // The quarter takes no beam and keeps the two eighths from being neighbours.
    auto split = measureOf ({ 8, 4, 8 });
    KVGP3Reader::beamMeasure (split);
    EXPECT_TRUE (split.beams.empty());

    // Three eighths of 320 ticks fill one quarter, so they join throughout and form one group
    // ending at index 2.
    auto triplet = measureOf ({ 8, 8, 8 }, 4, 4, 3, 2);
    KVGP3Reader::beamMeasure (triplet);
    EXPECT_EQ (beamsOf (triplet), (std::vector<std::pair<int, int>> { { 0, 1 }, { 1, 2 } }));
    ASSERT_EQ (triplet.tupletGroups.size(), 1u);
    EXPECT_EQ (triplet.tupletGroups[0].last, 2);

    // In 6/8 the eighths group by three, so {2, 3} is left out.
    auto sixEight = measureOf ({ 8, 8, 8, 8, 8, 8 }, 6, 8);
    sixEight.header.tripletFeel = 1;
    KVGP3Reader::beamMeasure (sixEight);
    EXPECT_EQ (beamsOf (sixEight), (std::vector<std::pair<int, int>> { { 0, 1 }, { 1, 2 }, { 3, 4 }, { 4, 5 } }));
    EXPECT_EQ (sixEight.beats[0].tripletFeelRole, 1);
    EXPECT_EQ (sixEight.beats[1].tripletFeelRole, 2);
}
