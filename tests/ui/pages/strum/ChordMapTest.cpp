/*
 * Checks the fretboard map on which a chord is shown and edited with the mouse. The fixture gives
 * the map an atomic pointer to a chord and the open string notes; refresh() turns the chord's
 * frets into dots. Mouse positions are mapped to a string and a fret, hovering marks that cell and
 * names its note, and a click writes the fret back into the chord. String 0 is the lowest and lies
 * at the bottom, and a fret of -1 means muted.
 */
#include "generators/KVChordV1.h"
#include "ui/KitTestSupport.h"
#include "ui/pages/strum/KVChordMap.h"

#include <gtest/gtest.h>

namespace
{
struct MapFixture
{
    MapFixture() { map.refresh(); }

    void hover (int x, int y)
    {
        const juce::Point<float> at ((float) x, (float) y);
        map.mouseMove (kittest::mouse (map, at, {}, at));
    }
    void click (int x, int y)
    {
        // Moves to the cell before pressing, as a real mouse does.
        hover (x, y);
        map.mouseDown (kittest::press (map, juce::ModifierKeys::leftButtonModifier, { (float) x, (float) y }));
    }

    KVChordV1 chord;   // C major, open position: x 3 2 0 1 0
    std::atomic<KVChordV1*> current { &chord };
    int openStrings[6] = { 40, 45, 50, 55, 59, 64 };
    // Declared last because it is built from current and openStrings, which have to exist before
    // it and outlive it.
    KVChordMap map { current, openStrings };
};
} // namespace

TEST (ChordMap, stringBandsAndFretCellsOfTheSixStringBoard)
{
    MapFixture f;
    struct Case { int y, string; };
    // Each string has a band 12 pixels high, from 7 to 18 for string 5 down to 67 to 78 for string
    // 0. The rows test both sides of a border.
    for (const auto& c : std::vector<Case> { { 0, -1 }, { 6, -1 }, { 7, 5 }, { 18, 5 }, { 19, 4 }, { 66, 1 },
                                             { 67, 0 }, { 78, 0 }, { 79, -1 } })
        EXPECT_EQ (f.map.stringAt (c.y), c.string) << "y " << c.y;

    struct FretCase { int x, fret; };
    // The open cell covers x 0 to 19, and frets 1 and 2 begin at 20 and 42. The last cell starts
    // at 482.
    for (const auto& c : std::vector<FretCase> { { -1, -1 }, { 0, 0 }, { 19, 0 }, { 20, 1 }, { 41, 1 }, { 42, 2 },
                                                 { 61, 2 }, { 62, 3 }, { 481, 23 }, { 482, 24 }, { 502, 24 } })
        EXPECT_EQ (f.map.fretAt (c.x), c.fret) << "x " << c.x;
    EXPECT_EQ (f.map.getWidth(), 503);
    EXPECT_EQ (f.map.getHeight(), 78);
}

TEST (ChordMap, dotsStandOnTheirFretAndStringAndHideOutsideTheBoard)
{
    MapFixture f;
    struct Case { int string, fret; bool visible; int x, y; };
    // A dot's y is 70 - 12 * string, so string 2 gives 46. Frets below 0 or above 24 give a hidden
    // dot.
    for (const auto& c : std::vector<Case> { { 0, 0, true, 12, 70 }, { 0, 1, true, 34, 70 }, { 5, 3, true, 74, 10 },
                                             { 2, 24, true, 494, 46 }, { 1, -1, false, 0, 0 },
                                             { 1, 25, false, 0, 0 } })
    {
        const auto dot = f.map.dotFor (c.string, c.fret);
        EXPECT_EQ (dot.visible, c.visible) << c.string << "/" << c.fret;
        if (c.visible)
        {
            EXPECT_EQ (juce::Point<int> (dot.x, dot.y), juce::Point<int> (c.x, c.y)) << c.string << "/" << c.fret;
        }
    }
    // The chord's own frets: the lowest string is muted in open C.
    EXPECT_FALSE (f.map.getDot (0).visible);
    // Fret 3 starts at x 62 and the dot stands 12 further right.
    EXPECT_EQ (f.map.getDot (1).x, 12 + 62);
}

TEST (ChordMap, otherStringCountsTakeTheirOwnBoardAndSpacing)
{
    KVChordV1 chord;
    std::atomic<KVChordV1*> current { &chord };
    int open[6] = { 40, 45, 50, 55, 59, 64 };
    KVChordMap five (current, open, 5), four (current, open, 4);
    EXPECT_EQ (five.getStringSpacing(), 15.0f);
    EXPECT_EQ (five.getYOffset(), 13);
    EXPECT_EQ (five.getWidth(), 463);
    EXPECT_EQ (four.getStringSpacing(), 17.0f);
    EXPECT_EQ (four.getYOffset(), 18);
    EXPECT_EQ (four.getWidth(), 503);
}

TEST (ChordMap, hoverShowsTheCellAndNamesTheNote)
{
    MapFixture f;
    f.hover (5, 70);
    EXPECT_TRUE (f.map.isMarkerVisible());
    // The marker sits 2 right of the cell's left edge and 1 below the band's top: 0 + 2 and 67 +
    // 1.
    EXPECT_EQ (f.map.getMarker(), juce::Point<int> (2, 68));
    EXPECT_EQ (f.map.getTooltip(), "E1(40) String: 6 Fret: 0");
    f.hover (65, 10);
    EXPECT_EQ (f.map.getMarker(), juce::Point<int> (64, 8));
    // The note is the open string plus the fret, 64 + 3 = 67. The tooltip counts strings from the
    // top one, so index 5 is string 1.
    EXPECT_EQ (f.map.getTooltip(), "G3(67) String: 1 Fret: 3");
    f.hover (65, 3);
    EXPECT_FALSE (f.map.isMarkerVisible());
    f.hover (65, 10);
    f.map.mouseExit (kittest::press (f.map));
    EXPECT_FALSE (f.map.isMarkerVisible());
    EXPECT_EQ (f.map.getHoverString(), -1);
}

TEST (ChordMap, aClickPlacesTheFingerAndASecondClickMutesTheString)
{
    MapFixture f;
    f.click (65, 70);   // lowest string, fret 3
    EXPECT_EQ (f.chord.frets[0], 3);
    EXPECT_TRUE (f.map.getDot (0).visible);
    EXPECT_EQ (f.chord.rootName, "C");   // C major with G in the bass still names C
    f.click (65, 70);
    EXPECT_EQ (f.chord.frets[0], -1);
    EXPECT_FALSE (f.map.getDot (0).visible);
    f.click (65, 70);
    EXPECT_EQ (f.chord.frets[0], 3);
    f.click (5, 58);     // string 5, open cell
    EXPECT_EQ (f.chord.frets[1], 0);
}

TEST (ChordMap, aDisabledMapStillHoversButIgnoresClicks)
{
    MapFixture f;
    juce::Component parent;
    parent.addAndMakeVisible (f.map);
    // A JUCE component counts as disabled when its parent is, so the map itself is not touched.
    parent.setEnabled (false);
    f.click (65, 70);
    EXPECT_EQ (f.chord.frets[0], -1);
    EXPECT_TRUE (f.map.isMarkerVisible());
    EXPECT_EQ (f.map.getTooltip(), "G1(43) String: 6 Fret: 3");
}
