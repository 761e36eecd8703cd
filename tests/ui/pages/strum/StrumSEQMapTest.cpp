/*
 * Drives the strum grid with synthetic mouse events and checks the pattern those edits leave, then
 * checks its static helpers, readout and painting. GridFixture connects a sequencer, a pattern and
 * the grid; tests fill the pattern from Notes tuples, click or drag by column and row, and compare
 * the pattern converted back to tuples. The grid reaches the pattern through the sequencer, so
 * both sides work on the same notes. A drag needs a preceding down(), which stores the press point
 * that later events are measured from.
 */
#include "generators/KVSequencer.h"
#include "ui/KitTestSupport.h"
#include "ui/pages/strum/KVStrumSEQMap.h"

#include <gtest/gtest.h>

namespace
{
using Notes = std::vector<std::array<int, 4>>;   // note, velocity, begin, end

// Note numbers as the pattern stores them. The tests treat the first four as strum notes, which
// share their step with no other note, and the last three as string notes, which may sound
// together when their strings differ.
constexpr int upStroke = 83, downTreble = 81, mute1 = 77, downBass = 72, string1 = 71, string2 = 69, string6 = 62;

/** A grid on a 4/4, 1/16 pattern (16 steps) with no instrument behind the sequencer. */
struct GridFixture
{
    // The pattern and the step count are set before the grid is built, because gridBoundsAt()
    // takes its width from the configured steps. The null image leaves no background, which the
    // painting test relies on when it expects an alpha of 0 beside a note.
    GridFixture()
    {
        sequencer.pattern = &pattern;
        sequencer.configure (2, 2);
        grid = std::make_unique<KVStrumSEQMap> (sequencer, &defaultVelocity, juce::Image(), &readout);
        grid->setBounds (grid->gridBoundsAt ({}));
    }

    void setNotes (const Notes& notes)
    {
        pattern.notes.clear();
        for (const auto& n : notes)
            pattern.notes.push_back ({ n[0], n[1], n[2], n[3] });
    }
    Notes notes() const
    {
        Notes out;
        for (const auto& n : pattern.notes)
            out.push_back ({ n.note, n.velocity, n.begin, n.end });
        return out;
    }

    // Centre of a cell 18 pixels wide and 16 high: column 2, row 1 gives (45, 24). Aiming at the
    // centre keeps rounding at cell edges out of the results.
    static juce::Point<float> cell (int column, int row)
    {
        return { (float) (column * 18 + 9), (float) (row * 16 + 8) };
    }
    void move (juce::Point<float> at) { grid->mouseMove (kittest::mouse (*grid, at, {}, at)); }
    // Moves the pointer to the cell before pressing, as a real mouse would, and keeps the point in
    // downAt so that drag() and up() can report where the press began.
    void down (int column, int row, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        downAt = cell (column, row);
        move (downAt);
        grid->mouseDown (kittest::mouse (*grid, downAt, mods, downAt));
    }
    void drag (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        grid->mouseDrag (kittest::mouse (*grid, at, mods, downAt, true));
    }
    void up (juce::Point<float> at) { grid->mouseUp (kittest::mouse (*grid, at, {}, downAt)); }
    void click (int column, int row)
    {
        down (column, row);
        up (cell (column, row));
    }
    // Sends two whole clicks before the double-click event, so the first click may place a note
    // and the second grabs it before the removal arrives.
    void doubleClick (int column, int row)
    {
        click (column, row);
        click (column, row);
        grid->mouseDoubleClick (kittest::mouse (*grid, cell (column, row), {}, cell (column, row), false, 2));
    }

    KVSequencer sequencer { nullptr, nullptr };
    KVSEQPattern pattern;
    int defaultVelocity = 90;
    juce::Label readout;
    // Declared after the sequencer, velocity and label it was given by reference or pointer, so it
    // is destroyed before them.
    std::unique_ptr<KVStrumSEQMap> grid;
    juce::Point<float> downAt;
};

int rowOf (int note)
{
    return KVStrumSEQMap::rowOf (note);
}
} // namespace

TEST (StrumSEQMap, clickMakesRoomForItsStepByTheRowRules)
{
    struct Case
    {
        const char* what;
        Notes before;
        int column, row;
        Notes after;
    };
    // End steps are inclusive, so a note with equal begin and end lasts one step. A cut ends the
    // older note on the step before the click: a mute on 2 to 9 clicked at 5 becomes 2 to 4, and
    // its remainder is dropped, not moved behind the new note.
    const std::vector<Case> cases {
        { "a strum click removes a string note starting at its step", { { string2, 90, 4, 4 } }, 4, rowOf (downBass),
          { { downBass, 90, 4, 4 } } },
        { "a string click keeps other strings' notes at its step", { { string2, 90, 4, 6 } }, 4, rowOf (string1),
          { { string2, 90, 4, 6 }, { string1, 90, 4, 4 } } },
        { "a string click removes a strum note starting at its step", { { upStroke, 90, 4, 4 } }, 4, rowOf (string6),
          { { string6, 90, 4, 4 } } },
        { "a strum click inside another row's longer note cuts it", { { mute1, 70, 2, 9 } }, 5, rowOf (downBass),
          { { mute1, 70, 2, 4 }, { downBass, 90, 5, 5 } } },
        { "a click inside a note of the same row grabs it and changes nothing", { { mute1, 70, 2, 9 } }, 5,
          rowOf (mute1), { { mute1, 70, 2, 9 } } },
        { "a string click cuts a strum note sounding through it", { { downTreble, 60, 0, 7 } }, 3, rowOf (string6),
          { { downTreble, 60, 0, 2 }, { string6, 90, 3, 3 } } },
        { "a note outside the table counts as a strum note", { { 50, 60, 3, 3 } }, 3, rowOf (string1),
          { { string1, 90, 3, 3 } } },
    };
    for (const auto& c : cases)
    {
        GridFixture f;
        f.setNotes (c.before);
        f.click (c.column, c.row);
        // The comparison covers order as well: surviving notes keep their places and a new note
        // goes to the end of the list.
        EXPECT_EQ (f.notes(), c.after) << c.what;
    }
}

TEST (StrumSEQMap, dragSetsLengthAllOrNothingAndVelocityByPixels)
{
    struct Case
    {
        const char* what;
        Notes others;
        int row, toColumn, dy;
        bool shift;
        int end, velocity;
    };
    // Each drag starts from a one-step note placed at step 2 with velocity 90. With a blocker at
    // step 4, a drag to 6 leaves the end at 2 instead of stopping at 3. With Shift, five pixels
    // make one step of velocity, so 10 pixels up gives 92 and 4 pixels gives no change.
    const std::vector<Case> cases {
        { "drag right lengthens", {}, rowOf (downBass), 6, 0, false, 6, 90 },
        { "a note starting on the way blocks the whole extension", { { upStroke, 90, 4, 4 } }, rowOf (downBass), 6, 0,
          false, 2, 90 },
        { "another string does not block a string note", { { string2, 90, 4, 4 } }, rowOf (string1), 6, 0, false, 6,
          90 },
        { "the same string blocks", { { string1, 90, 4, 4 } }, rowOf (string1), 6, 0, false, 2, 90 },
        { "a strum note blocks a string note", { { mute1, 90, 4, 4 } }, rowOf (string1), 6, 0, false, 2, 90 },
        { "left of the first step keeps the length", {}, rowOf (downBass), 0, 0, false, 2, 90 },
        { "200 pixels up from 90 stops at 127", {}, rowOf (downBass), 2, -200, false, 2, 127 },
        { "200 pixels down stops at 1", {}, rowOf (downBass), 2, 200, false, 2, 1 },
        { "Shift: 10 pixels up is two steps of velocity", {}, rowOf (downBass), 2, -10, true, 2, 92 },
        { "Shift: 4 pixels up is none", {}, rowOf (downBass), 2, -4, true, 2, 90 },
    };
    for (const auto& c : cases)
    {
        GridFixture f;
        f.setNotes (c.others);
        f.down (2, c.row);
        const auto at = GridFixture::cell (c.toColumn, c.row) + juce::Point<float> (0.0f, (float) c.dy);
        f.drag (at, c.shift ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier
                                                  | juce::ModifierKeys::leftButtonModifier)
                            : juce::ModifierKeys::leftButtonModifier);
        // The press appends its note after the others, so the last entry is the one being dragged.
        const auto& dragged = f.pattern.notes.back();
        EXPECT_EQ (dragged.end, c.end) << c.what;
        EXPECT_EQ (dragged.velocity, c.velocity) << c.what;
    }
}

TEST (StrumSEQMap, dragShortensButNeverBelowOneStepAndIgnoresPointsOffTheGrid)
{
    GridFixture f;
    f.setNotes ({ { downBass, 80, 2, 8 } });
    // Pressing at step 3, inside the note, grabs it without moving its start. The end then follows
    // the pointer to 5, while step 1 lies before the start and leaves the end alone.
    f.down (3, rowOf (downBass));
    f.drag (GridFixture::cell (5, rowOf (downBass)));
    EXPECT_EQ (f.pattern.notes.front().end, 5);
    f.drag (GridFixture::cell (1, rowOf (downBass)));
    EXPECT_EQ (f.pattern.notes.front().end, 5);
    // Off the grid to the left or past the last step: neither length nor velocity moves.
    f.drag ({ -3.0f, 0.0f });
    // Steps run from 0 to 15, so column 16 is the first one outside. Both off-grid points also
    // differ in height from the press, so a velocity change would show if they were not ignored.
    f.drag (GridFixture::cell (16, 0));
    EXPECT_EQ (f.notes(), (Notes { { downBass, 80, 2, 5 } }));
}

TEST (StrumSEQMap, doubleClickRemovesTheNoteButKeepsThePlacementsCuts)
{
    GridFixture f;
    f.setNotes ({ { mute1, 70, 0, 9 }, { downBass, 90, 12, 12 } });
    // The first click places an up stroke at 5 and cuts the mute from 0 to 9 down to 0 to 4.
    // Removing the stroke does not bring the cut part back.
    f.doubleClick (5, rowOf (upStroke));
    EXPECT_EQ (f.notes(), (Notes { { mute1, 70, 0, 4 }, { downBass, 90, 12, 12 } }));
    f.doubleClick (12, rowOf (downBass));
    EXPECT_EQ (f.notes(), (Notes { { mute1, 70, 0, 4 } }));
}

TEST (StrumSEQMap, newNotesTakeTheDefaultVelocityAndAnyButtonPlaces)
{
    GridFixture f;
    // The grid holds a pointer to this value, so a change after construction reaches the next
    // note. Placement stores 0 as it is; the drag then limits velocity to at least 1, even though
    // the pointer has not moved.
    f.defaultVelocity = 0;
    f.down (1, rowOf (downBass), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (f.notes(), (Notes { { downBass, 0, 1, 1 } }));
    f.drag (GridFixture::cell (1, rowOf (downBass)));
    EXPECT_EQ (f.pattern.notes.front().velocity, 1);
}

TEST (StrumSEQMap, disabledGridTakesNoEdits)
{
    GridFixture f;
    juce::Component parent;
    parent.addAndMakeVisible (*f.grid);
    // Only the parent is disabled, and a JUCE component counts as disabled when its parent is. The
    // events go straight to the grid's handlers, so the grid has to make this check itself.
    parent.setEnabled (false);
    f.click (3, 0);
    EXPECT_TRUE (f.pattern.notes.empty());
}

TEST (StrumSEQMap, aPatternReplacedDuringADragEndsTheDrag)
{
    GridFixture f;
    f.down (2, rowOf (downBass));
    KVSEQPattern other;
    // Has the same note number and start as the note being dragged, so finding the note again by
    // row and step would edit the wrong pattern. The drag would otherwise change both its length
    // and its velocity.
    other.notes.push_back ({ downBass, 50, 2, 2 });
    f.sequencer.pattern = &other;
    f.drag (GridFixture::cell (6, rowOf (downBass)) + juce::Point<float> (0.0f, -30.0f));
    EXPECT_FALSE (f.grid->isDragging());
    EXPECT_EQ (other.notes.front().end, 2);
    EXPECT_EQ (other.notes.front().velocity, 50);
    EXPECT_EQ (f.pattern.notes.front().end, 2);
}

TEST (StrumSEQMap, noteColoursFollowVelocity)
{
    // Red is twice the velocity and blue is 255 minus that, at a fixed alpha of 0xD4. Velocity 90
    // gives red 180 (0xB4) and blue 75 (0x4B).
    const std::vector<std::pair<int, juce::uint32>> cases {
        { 1, 0xD40200FDu }, { 64, 0xD480007Fu }, { 90, 0xD4B4004Bu }, { 127, 0xD4FE0001u }
    };
    for (const auto& [velocity, argb] : cases)
        EXPECT_EQ (KVStrumSEQMap::velocityColour (velocity).getARGB(), argb) << velocity;
}

TEST (StrumSEQMap, dividersStandOnTheBeatsOfEachSignature)
{
    // Each divider is the last pixel column of a beat group, with 18 pixels to a step. Groups of
    // four steps give 4 * 18 - 1 = 71, then 143 and 215; groups of three give 53, 107 and 161.
    // Indexes outside the known signatures give no dividers.
    const std::vector<std::pair<int, std::vector<int>>> cases {
        { 0, { 71, 143 } },          { 1, { 71, 143, 215 } }, { 2, { 71, 143, 215 } },
        { 3, { 71, 143, 215 } },     { 4, { 53, 107, 161, 215 } }, { 5, { 53, 107, 161 } },
        { 6, {} },                   { -1, {} },
    };
    for (const auto& [ts, xs] : cases)
        EXPECT_EQ (KVStrumSEQMap::dividerPositions (ts), xs) << ts;
}

TEST (StrumSEQMap, currentStepWrapsAndSurvivesNoSteps)
{
    // The position counts from 1, so 1.0 is step 0 and 16.0 is step 15. 17.5 has passed the end
    // and wraps to step 0. Zero steps must return -1 before any wrapping, which would divide by
    // zero.
    EXPECT_EQ (KVStrumSEQMap::currentStep (1.0, 16), 0);
    EXPECT_EQ (KVStrumSEQMap::currentStep (17.5, 16), 0);
    EXPECT_EQ (KVStrumSEQMap::currentStep (16.0, 16), 15);
    EXPECT_EQ (KVStrumSEQMap::currentStep (5.0, 0), -1);
}

TEST (StrumSEQMap, gridSizeAndStepsFollowSignatureAndQuantize)
{
    struct Case { int ts, q, steps, ticks, width; };
    for (const auto& c : std::vector<Case> { { 2, 2, 16, 240, 288 }, { 5, 3, 9, 320, 162 }, { 0, 3, 8, 480, 144 } })
    {
        GridFixture f;
        // Reconfigures after the grid exists, so the grid must ask the sequencer for its step
        // count each time. Nine steps give a width of 9 * 18 = 162, while the height stays at 14
        // rows of 16 pixels.
        f.sequencer.configure (c.ts, c.q);
        EXPECT_EQ (f.grid->stepCount(), c.steps);
        EXPECT_EQ (f.sequencer.ticksPerStep, c.ticks);
        EXPECT_EQ (f.grid->gridBoundsAt ({ 652, 26 }), juce::Rectangle<int> (652, 26, c.width, 224));
    }
}

TEST (StrumSEQMap, readoutNamesTheRowAndTheNotesVelocity)
{
    GridFixture f;
    f.setNotes ({ { downTreble, 90, 3, 5 }, { string2, 64, 0, 0 } });
    struct Case { int column, row; const char* text; };
    for (const auto& c : std::vector<Case> { { 4, rowOf (downTreble), "D.Stroke | Vel: 90" },
                                             { 9, rowOf (downTreble), "D.Stroke" },
                                             { 0, rowOf (string2), "Single | Vel: 64" },
                                             { 2, rowOf (string6), "Single" },
                                             { 2, rowOf (mute1), "Mute" },
                                             { 2, rowOf (upStroke), "U.Stroke" } })
    {
        // Hovering is enough to change the readout. Column 4 lies inside the note from 3 to 5 and
        // shows its velocity; column 9 is empty and shows the row name alone. The label is
        // compared after a paint, so an update made while painting counts too.
        f.move (GridFixture::cell (c.column, c.row));
        EXPECT_EQ (f.grid->readoutText(), c.text);
        kittest::paint (*f.grid);
        EXPECT_EQ (f.readout.getText(), c.text);
    }
}

TEST (StrumSEQMap, paintsNotesInTheirVelocityColourOverTheDividers)
{
    GridFixture f;
    f.setNotes ({ { downBass, 127, 1, 2 } });
    const auto image = kittest::paint (*f.grid);
    const int y = rowOf (downBass) * 16 + 6;
    // Samples both steps of the note, inside the cell and away from its edges. Red and blue are
    // checked as ranges because colours stored multiplied by their alpha can lose a little when
    // read back.
    for (int x : { 18 + 6, 2 * 18 + 6 })
    {
        const auto pixel = image.getPixelAt (x, y);
        EXPECT_EQ (pixel.getAlpha(), 0xd4);
        EXPECT_GT (pixel.getRed(), 0xf0);
        EXPECT_LT (pixel.getBlue(), 0x08);
    }
    EXPECT_EQ (image.getPixelAt (3 * 18 + 6, y).getAlpha(), 0);
}
