/*
 * Builds small songs in memory and checks how the tablature staff answers clicks, paints itself
 * and follows the player. Most tests edit a song first and then hand it to a Score, which loads it
 * into a player and points the staff at the player's current track and beat. From there a test
 * either presses the mouse and reads the messages the controller recorded, or paints the staff to
 * an image and inspects pixels. The mark, glyph and colour tables are checked by direct calls with
 * no staff at all.
 */
#include "tab/KVTabPlayerV1.h"
#include "ui/KitTestSupport.h"
#include "ui/pages/editor/KVTab.h"
#include "ui/pages/editor/KVTabMarks.h"
#include "ui/pages/RecordingController.h"
#include "ui/pages/TabSongBuilder.h"

#include <gtest/gtest.h>

using namespace tabsongs;
using Mark = KVTabMarks::Mark;
using Face = KVTabMarks::Face;

namespace
{
/** A tab player with a song and the staff showing its current track. */
struct Score
{
    // The song has to be in the player before the track and cursor beat are looked up, because
    // both are pointers found through the player. The width comes last, as it is read from that
    // track.
    explicit Score (std::unique_ptr<KVTabSong> s = song (1)) : player (nullptr, nullptr), tab (&player, nullptr, &controller)
    {
        player.setSong (std::move (s));
        tab.track = KVTab::currentTrackOf (player);
        tab.cursorBeat = KVTab::cursorBeatOf (player);
        tab.setSize (tab.track->layoutWidth, 135);
    }

    // Calls the handler directly, so the staff needs neither a window nor a parent. The default
    // height lies on the staff.
    void click (int x, int y = 60) { tab.mouseDown (kittest::press (tab, {}, { (float) x, (float) y })); }

    // Declaration order matters: the staff receives the addresses of the controller and the
    // player, so it is built after them and destroyed before them.
    RecordingController controller;
    KVTabPlayer player;
    KVTab tab;
};

/** The darkest red level inside a rectangle of a painted image. */
int darkest (const juce::Image& image, juce::Rectangle<int> area)
{
    // An area without one opaque pixel returns this start value, 255, so an empty drawing reads as
    // white.
    int level = 255;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Partly covered pixels are left out, since their red level alone does not tell how
            // dark they look. Points outside the image come back transparent and are skipped too.
            if (p.getAlpha() == 255)
                level = juce::jmin (level, (int) p.getRed());
        }
    return level;
}
} // namespace

// The reach of seven pixels is inclusive on both sides: for the beat at 51, x 44 and 58 hit while
// 43 and 59 miss. Between the measures, 140 is too far from both 117 and 159. A measure of -1
// marks a case that must send nothing.
TEST (TabScore, AClickWithinSevenPixelsOfABeatAsksForAJumpThere)
{
    // Beats of the first measure at x 51, 73, 95, 117; of the second at 159 and 181.
    struct Case { int x; int measure; int beat; } cases[] = {
        { 51, 0, 0 }, { 44, 0, 0 }, { 58, 0, 0 }, { 66, 0, 1 }, { 117, 0, 3 }, { 152, 1, 0 }, { 188, 1, 1 },
        { 43, -1, -1 }, { 59, -1, -1 }, { 140, -1, -1 }, { 400, -1, -1 } };
    Score score;
    for (const auto& c : cases)
    {
        for (int y : { 5, 60, 130 })
            score.click (c.x, y);
        // Collected once after three clicks, which is why a hit expects three messages. The counts
        // also rely on the list being emptied here before the next case.
        const auto messages = score.controller.takeMessages();
        if (c.measure < 0)
        {
            EXPECT_TRUE (messages.empty()) << "x " << c.x;
            continue;
        }
        ASSERT_EQ (messages.size(), 3u) << "x " << c.x << ": the height does not matter";
        for (const auto& m : messages)
        {
            EXPECT_EQ (m.type, KVCtrlMsg::TabJump);
            EXPECT_EQ (m.ext.measureIndex, c.measure);
            EXPECT_EQ (m.ext.beatIndex, c.beat);
        }
    }
}

// The first beat in reach wins, not the nearest. With beats at 100 and 110, x 107 is seven from
// the first and three from the second, yet gives beat 0. Only at 108, eight from the first, does
// beat 1 take over.
TEST (TabScore, AClickBetweenTwoCloseBeatsTakesTheEarlierOne)
{
    auto t = track ({ measure ({ beat (16), beat (16) }) });
    t.measures[0].beats[0].x = 100;
    t.measures[0].beats[1].x = 110;
    EXPECT_EQ (KVTab::findBeatAt (t, 105), std::make_pair (0, 0));
    EXPECT_EQ (KVTab::findBeatAt (t, 107), std::make_pair (0, 0));
    EXPECT_EQ (KVTab::findBeatAt (t, 108), std::make_pair (0, 1));
    EXPECT_EQ (KVTab::findBeatAt (t, 117), std::make_pair (0, 1));
}

TEST (TabScore, WithoutTheCurrentTrackNothingIsDrawnOrHit)
{
    Score score;
    KVTabTrack other = score.player.song->tracks[0];
    // The copy has equal contents but another address, so the staff must tell the current track by
    // identity and not by comparing values.
    score.tab.track = &other;
    score.click (51);
    EXPECT_TRUE (score.controller.takeMessages().empty());
    const auto image = kittest::paint (score.tab);
    // Samples every third pixel in both directions, which keeps the number of checks down.
    for (int x = 0; x < image.getWidth(); x += 3)
        for (int y = 0; y < image.getHeight(); y += 3)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}

TEST (TabScore, BendAmountsAreWrittenAsFractionsWholeTonesOrFull)
{
    const int x = 100, L = 43;
    struct Case { int value; std::vector<Mark> marks; } cases[] = {
        { 100, { { "Full", { 92.0f, 22.0f, 40.0f, 10.0f }, Face::text9 } } },
        { 150, { { ";", { 95.0f, 22.0f, 40.0f, 10.0f }, Face::tab12 }, { "1", { 88.0f, 22.0f, 40.0f, 10.0f }, Face::text9 } } },
        { 200, { { "2", { 93.0f, 22.0f, 40.0f, 10.0f }, Face::text9 } } },
        { 25, { { ":", { 92.0f, 22.0f, 40.0f, 10.0f }, Face::tab12 } } },
        { 75, { { "<", { 92.0f, 22.0f, 40.0f, 10.0f }, Face::tab12 } } },
        { 30, {} },
    };
    // Marks compare in order, so the fraction glyph must come before the whole number, as for 150.
    // The amounts count 100 to a whole tone: 200 gives "2", 25 and 75 give a fraction glyph alone,
    // and 30 fits no quarter step and gives no mark.
    for (const auto& c : cases)
        EXPECT_EQ (KVTabMarks::bendAmount (c.value, x, L), c.marks) << c.value;

    EXPECT_EQ (KVTabMarks::whammyAmount (100, x), (std::vector<Mark> { { "1", { 80.0f, 19.0f, 40.0f, 10.0f }, Face::text9 } }))
        << "a whammy amount never says Full";
    EXPECT_EQ (KVTabMarks::whammyAmount (150, x),
               (std::vector<Mark> { { ";", { 83.0f, 19.0f, 40.0f, 10.0f }, Face::tab12 },
                                    { "1", { 75.0f, 19.0f, 40.0f, 10.0f }, Face::text9 } }));
    EXPECT_TRUE (KVTabMarks::whammyAmount (-100, x).empty());
}

TEST (TabScore, GlyphsOfTheTablatureFace)
{
    // Types 1 to 5 run through consecutive letters. The out-of-range types 0 and 9 fall back to
    // the glyph of type 1.
    const std::pair<int, const char*> bends[] = { { 1, "e" }, { 2, "f" }, { 3, "g" }, { 4, "h" }, { 5, "i" }, { 0, "e" }, { 9, "e" } };
    for (const auto& [type, glyph] : bends)
        EXPECT_EQ (KVTabMarks::bendGlyph (type), glyph);
    const std::pair<int, const char*> bars[] = { { 6, "t" }, { 7, "u" }, { 8, "v" }, { 9, "w" }, { 10, "x" }, { 11, "y" }, { 5, "" } };
    for (const auto& [type, glyph] : bars)
        EXPECT_EQ (KVTabMarks::whammyGlyph (type), glyph);
    // Each halving of the duration from 4 to 64 moves one letter on.
    const std::pair<int, const char*> rests[] = { { 4, "F" }, { 8, "G" }, { 16, "H" }, { 32, "I" }, { 64, "J" }, { 2, "" }, { 128, "" } };
    for (const auto& [value, glyph] : rests)
        EXPECT_EQ (KVTabMarks::restGlyph (value), glyph);
}

TEST (TabScore, FretNumbersAreShadedByDynamic)
{
    // Eight greys, 0x1c apart, from 0xc4 down to black. Velocity 64 still has the grey of 63, so
    // the shade does not change right after a listed value. 0 and 300 take the lightest and the
    // darkest end.
    const std::pair<int, juce::uint32> cases[] = { { 15, 0xffc4c4c4 }, { 31, 0xffa8a8a8 }, { 47, 0xff8c8c8c },
                                                   { 63, 0xff707070 }, { 79, 0xff545454 }, { 95, 0xff383838 },
                                                   { 111, 0xff1c1c1c }, { 127, 0xff000000 }, { 64, 0xff707070 },
                                                   { 0, 0xffc4c4c4 }, { 300, 0xff000000 } };
    for (const auto& [velocity, colour] : cases)
        EXPECT_EQ (KVTabMarks::fretColour (velocity).getARGB(), colour) << velocity;

    // Drawn: a forte fret never gets darker than its grey, a fff fret is black.
    for (const auto& [velocity, level] : { std::pair<int, int> { 95, 0x38 }, { 127, 0x00 } })
    {
        auto s = song (1);
        // Resets the note to its defaults, so that only the three fields set below shape the
        // drawing.
        s->tracks[0].measures[0].beats[1].voices[0].notes[0] = {};
        auto& n = s->tracks[0].measures[0].beats[1].voices[0].notes[0];
        n.string = 3;
        n.value = 14;
        n.velocity = velocity;
        Score score (std::move (s));
        const auto image = kittest::paint (score.tab);
        const int x = score.tab.track->measures[0].beats[1].x;
        // Thirteen columns centred on the beat and ten rows around string 3, enough to hold the
        // two digits.
        const int drawn = darkest (image, { x - 6, 58, 13, 10 });
        EXPECT_GE (drawn, level) << velocity;
        // Smoothed thin digits may not reach their full colour, so some lightness is allowed:
        // velocity 95 may read from 0x38 to 0x68.
        EXPECT_LE (drawn, level + 0x30) << velocity;
    }
}

TEST (TabScore, TremoloPickingStrokesStandOnTheStemUnderTheStaff)
{
    // The strokes go where the stem runs under the staff: the fret number and
    // the string lines look as they do without them.
    const struct { int string, value; } cases[] = { { 3, 8 }, { 3, 32 }, { 6, 16 }, { 1, 32 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "string " << c.string << ", value " << c.value);
        // Both pictures come from the same song and differ in the tremolo flag alone, so each
        // changed pixel is due to the strokes.
        auto drawn = [&c] (bool tremolo)
        {
            auto s = song (1);
            auto& b = s->tracks[0].measures[0].beats[1];
            b.voices[0].notes[0] = {};
            b.voices[0].notes[0].string = c.string;
            b.voices[0].notes[0].value = 12;
            b.voices[0].notes[0].velocity = 127;
            b.hasTremoloPicking = tremolo;
            b.tremoloPickingDuration.value = c.value;
            Score score (std::move (s));
            return kittest::paint (score.tab);
        };
        const auto plain = drawn (false), strokes = drawn (true);
        // The start value for the highest row lies far below the image. With no change at all it
        // would pass the row check, and the count is what catches that.
        int changed = 0, highest = 1000;
        for (int y = 0; y < plain.getHeight(); ++y)
            for (int x = 0; x < plain.getWidth(); ++x)
                if (plain.getPixelAt (x, y) != strokes.getPixelAt (x, y))
                {
                    ++changed;
                    highest = juce::jmin (highest, y);
                }
        EXPECT_GT (changed, 10) << "the strokes are drawn";
        EXPECT_GT (highest, 96) << "nothing on the staff, whose lowest line is at 93";
    }
}

TEST (TabScore, RepeatDotsStandClearOfTheFirstTimeSignature)
{
    // Columns right of the opening bar lines that hold black ink, in the rows
    // of the dots and of the signature's digits: the dots and the digits are
    // two runs with blank columns between them.
    for (int numerator : { 4, 7, 3 })
    {
        auto s = song (1);
        auto& m = s->tracks[0].measures[0];
        m.header.repeatOpen = true;
        m.header.timeSignature.numerator = numerator;
        for (auto& b : m.beats)
            b.x += 5;   // as the readers lay out a first measure that opens a repeat
        // Both edges of the scan are read while the test still owns the song, because the next
        // line moves it into the Score.
        const int x0 = m.x, firstFret = m.beats[0].x - 7;
        Score score (std::move (s));
        const auto image = kittest::paint (score.tab);
        std::vector<int> inked;
        for (int x = x0 + 5; x < firstFret; ++x)
        {
            bool ink = false;
            for (int y = 45; y < 88 && ! ink; ++y)
            {
                const auto p = image.getPixelAt (x, y);
                ink = p.getAlpha() > 200 && p.getRed() < 0x50;
            }
            if (ink)
                inked.push_back (x);
        }
        ASSERT_FALSE (inked.empty());
        // A new run starts where an inked column does not directly follow the last: columns 60,
        // 61, 64, 65 make two runs.
        int runs = 1;
        for (size_t i = 1; i < inked.size(); ++i)
            runs += inked[i] > inked[i - 1] + 1 ? 1 : 0;
        EXPECT_GE (runs, 2) << numerator << ": the dots run into the digits";
    }
}

TEST (TabScore, TheCursorBeatIsHighlighted)
{
    Score score;
    score.tab.cursorBeat = &score.tab.track->measures[0].beats[2];
    const auto image = kittest::paint (score.tab);
    const int x = score.tab.cursorBeat->x;
    const auto inside = image.getPixelAt (x - 5, 40);
    // The ground is transparent, so the alpha read here is that of the highlight itself, 0xcc or
    // 80 percent.
    EXPECT_NEAR (inside.getAlpha(), 0xcc, 2);
    EXPECT_NEAR (inside.getRed(), 0xfa, 3);
    EXPECT_EQ (image.getPixelAt (x - 7, 60).getARGB(), 0xff000000u) << "the outline";
    EXPECT_EQ (image.getPixelAt (score.tab.track->measures[0].beats[0].x - 5, 40).getAlpha(), 0)
        << "other beats are not highlighted";
}

TEST (TabScore, DamagedTieOriginsAndBeamGroupsDrawNothingOutsideTheTrack)
{
    auto s = song (1);
    auto& m = s->tracks[0].measures[0];
    auto& n = m.beats[1].voices[0].notes[0];
    n.tied = true;
    // Each damaged index goes wrong in its own way: a measure past the end, a beat past the end of
    // an existing measure, groups running beyond or starting before the beats, and a string number
    // above the six used elsewhere.
    n.tiedMeasure = 40;
    n.tiedBeat = 2;
    m.beats[2].voices[0].notes[0].tied = true;
    m.beats[2].voices[0].notes[0].tiedMeasure = 0;
    m.beats[2].voices[0].notes[0].tiedBeat = 99;
    m.beams.push_back ({ 2, 30 });
    m.tupletGroups.push_back ({ -4, 1 });
    m.beats[3].voices[0].notes[0].string = 12;
    Score score (std::move (s));
    const auto image = kittest::paint (score.tab);
    // Getting this far is the main point, as painting had to finish with those indices in the
    // song. The width only shows that a staff of real size was painted.
    EXPECT_GT (image.getWidth(), 100);
}

TEST (TabScore, TheCursorFollowsThePlayerAndTheViewScrollsNearAnEdge)
{
    std::vector<KVTabMeasure> measures;
    // Thirty measures make the track much wider than the viewport, so there is something to
    // scroll.
    for (int i = 0; i < 30; ++i)
        measures.push_back (measure ({ beat (4), beat (4), beat (4), beat (4) }));
    auto s = std::make_unique<KVTabSong>();
    s->tracks.push_back (track (measures));
    Score score (std::move (s));
    juce::Viewport viewport;
    viewport.setBounds (0, 0, 1050, 150);
    // Passing false leaves ownership with the Score; otherwise the viewport would delete a member
    // of it.
    viewport.setViewedComponent (&score.tab, false);
    score.tab.viewport = &viewport;

    score.player.jumpToBeat (1, 0);
    score.tab.followPlayer();
    EXPECT_EQ (score.tab.cursorBeat, &score.tab.track->measures[1].beats[0]);
    EXPECT_EQ (viewport.getViewPositionX(), 0);

    score.player.jumpToBeat (11, 0);   // x beyond the right edge
    score.tab.followPlayer();
    const int x = score.tab.cursorBeat->x;
    // A beat out of view is brought to the middle: half of the 1050 pixel width is 525.
    EXPECT_EQ (viewport.getViewPositionX(), x - 525);
    viewport.setViewedComponent (nullptr, false);
}
