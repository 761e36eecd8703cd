/*
 * Drives the editor's fret board with made-up mouse events and control notes, then checks the
 * messages it sends and what it shows. Each test builds its own fixture, which points the board at
 * the fixture's position, capo logic and note list and records each message in order. Presses,
 * drags and releases are given in editor coordinates and shifted by the board's origin before they
 * reach it. The tests on strings and painting take the other way in: they change the shared values
 * and then ask the board to update, step or paint.
 */
#include "ui/KitTestSupport.h"
#include "control/KNGPlayState.h"
#include "ui/pages/editor/ArticulationComponent.h"
#include "ui/pages/editor/KNGFretBoard.h"
#include "ui/pages/editor/KVFretTables.h"

#include <gtest/gtest.h>

namespace
{
/** A board at its place in the editor whose messages are recorded. */
struct BoardFixture
{
    // The board keeps pointers to members of this fixture and a callback that captures it, so the
    // fixture must stay where it was built; a moved one would leave the board looking at the old
    // place. A test can therefore change position, capoLogic or notes after construction and the
    // board reads the new value.
    BoardFixture()
    {
        // Only pointers are gathered here, so the entries refer to the rows of the table itself
        // and not to copies made in the loop.
        std::vector<const int*> rows;
        for (const auto& row : KVFretTables::rows)
            rows.push_back (row);
        board = std::make_unique<KNGFretBoard> (juce::Image(), KVFretTables::xLeft, KVFretTables::xRight, rows,
                                                juce::Point<int> (243, 147),
                                                [this] (const KVCtrlMsg& m) { sent.push_back (m); return true; });
        board->setBounds (243, 147, 824, 135);
        board->position = &position;
        board->capoLogic = &capoLogic;
        board->soundingNotes = &notes;
    }

    // Mouse actions at editor coordinates, as the player points at the window.
    juce::MouseEvent at (int x, int y) { return kittest::press (*board, juce::ModifierKeys::leftButtonModifier,
                                                                { (float) (x - 243), (float) (y - 147) }); }
    // The three helpers go through at(), so editor x 443 and y 185 arrive at the board as 200 and
    // 38.
    void down (int x, int y) { board->mouseDown (at (x, y)); }
    void drag (int x, int y) { board->mouseDrag (at (x, y)); }
    void up (int x, int y) { board->mouseUp (at (x, y)); }

    std::unique_ptr<KNGFretBoard> board;
    std::vector<KVCtrlMsg> sent;
    int position = 0, capoLogic = 1;
    std::list<KVCtrlExt> notes;
};
} // namespace

TEST (FretBoard, HitTestFindsTheCellBetweenTheFretEdgesAndLaneBoundaries)
{
    BoardFixture f;
    struct Case { int x, y, column, string; };
    // Cells include their left and top edges and exclude the right and bottom ones: x 256 still
    // belongs to column 0, while 257 is already the gap. The open-string cell starts at 224, which
    // is 19 pixels left of the board's origin, so the hit test has to accept a negative x. A miss
    // across the frets gives -1 for both values, but a miss only in height keeps the column.
    const Case cases[] = {
        { 443, 185, 5, 5 },    // column 5, top band: the high E string
        { 443, 236, 5, 0 },    // bottom band of column 5: the low E string
        { 224, 184, 0, 5 },    // the open-string cell's left edge and top row belong to it
        { 256, 238, 0, 0 },    // right edge minus one, last row minus one
        { 257, 200, -1, -1 },  // the right edge itself is the gap
        { 260, 200, -1, -1 },  // gap between cells 0 and 1
        { 443, 178, 5, -1 },   // above row 0 of column 5
        { 443, 242, 5, -1 },   // on row 6 of column 5: below the last lane
        { 842, 180, 22, 5 },   // the last cell
        { 900, 200, -1, -1 },  // beyond the frets
    };
    for (const auto& c : cases)
    {
        const auto cell = f.board->hitTest ({ c.x - 243, c.y - 147 });
        EXPECT_EQ (cell.column, c.column) << c.x << "," << c.y;
        EXPECT_EQ (cell.string, c.column < 0 ? -1 : c.string) << c.x << "," << c.y;
    }
}

TEST (FretBoard, APressPlaysTheCellAboveTheCapoAndTheReleaseLetsItGo)
{
    BoardFixture f;
    // With the capo at 3, column 1 stays silent on press and release, and column 5 is reported as
    // fret 5 - 3 = 2, counted from the capo.
    f.board->capo = 3;
    f.down (280, 185);   // column 1, left of the capo
    f.up (280, 185);
    EXPECT_TRUE (f.sent.empty());

    f.down (443, 185);
    ASSERT_EQ (f.sent.size(), 1u);
    // This reference is used only until the release below: the next recorded message may make the
    // vector move its elements.
    const auto& on = f.sent[0];
    EXPECT_EQ (on.type, KVCtrlMsg::NoteOn);
    EXPECT_EQ (on.ext.string, 5);
    EXPECT_EQ (on.ext.fret, 2);
    EXPECT_EQ (on.ext.velocity, 80);
    EXPECT_EQ (on.ext.groupId, -1);
    EXPECT_EQ (on.ext.note, -1);
    EXPECT_EQ (on.ext.outVelocity, -1);
    EXPECT_EQ (on.ext.pitchShift, 0);
    EXPECT_EQ (on.ext.playedString, -1);
    EXPECT_EQ (on.ext.playedFret, -1);
    EXPECT_TRUE (on.ext.fromFretBoard);
    EXPECT_FALSE (on.resolved);

    // The release names the same string and capo-relative fret as the press, but no longer carries
    // the fret board mark.
    f.up (443, 185);
    ASSERT_EQ (f.sent.size(), 2u);
    EXPECT_EQ (f.sent[1].type, KVCtrlMsg::NoteOff);
    EXPECT_EQ (f.sent[1].ext.string, 5);
    EXPECT_EQ (f.sent[1].ext.fret, 2);
    EXPECT_FALSE (f.sent[1].ext.fromFretBoard);
}

TEST (FretBoard, DraggingAlongAStringPlaysEachCellInTurn)
{
    BoardFixture f;
    // One held press travels through three columns. Moving within a cell or into a gap leaves the
    // current note sounding, and reaching a new cell ends the old note before the next one starts.
    // No release is made, so the list closes with the note of column 6.
    f.down (410, 185);   // column 4
    f.drag (415, 186);   // same cell: nothing
    f.drag (260, 186);   // a gap: nothing
    f.drag (450, 185);   // column 5
    f.drag (485, 185);   // column 6
    const std::vector<std::pair<int, int>> expected { { KVCtrlMsg::NoteOn, 4 }, { KVCtrlMsg::NoteOff, 4 },
                                                      { KVCtrlMsg::NoteOn, 5 }, { KVCtrlMsg::NoteOff, 5 },
                                                      { KVCtrlMsg::NoteOn, 6 } };
    ASSERT_EQ (f.sent.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (f.sent[i].type, expected[i].first) << i;
        EXPECT_EQ (f.sent[i].ext.fret, expected[i].second) << i;
    }
}

TEST (FretBoard, LeavingTheBoardKeepsTheNoteUntilReleaseAndReleasesItOnce)
{
    BoardFixture f;
    // Column 6 on the bottom lane, so the message to come is string 0, fret 6. The point off the
    // board must not end the note, and the exit after the release must not send a second NoteOff.
    f.down (485, 236);
    f.drag (1200, 100);   // off the board: nothing changes
    EXPECT_EQ (f.sent.size(), 1u);
    f.up (1200, 100);
    f.board->mouseExit (f.at (1200, 100));
    ASSERT_EQ (f.sent.size(), 2u);
    EXPECT_EQ (f.sent[1].type, KVCtrlMsg::NoteOff);
    EXPECT_EQ (f.sent[1].ext.string, 0);
    EXPECT_EQ (f.sent[1].ext.fret, 6);
}

TEST (FretBoard, ThePositionWindowSpansFourFretsWithCapoLogicAndTwelveWithout)
{
    BoardFixture f;
    struct Case { int position, capo, logic, first, last, number; };
    // The window starts at the position and ends 4 frets on with capo logic or 12 without, but no
    // further than 22: position 15 without logic would reach 27 and is cut. The number is the
    // position less the capo, so 5 - 5 gives 0 and 2 - 4 gives -2.
    const Case cases[] = {
        { 3, 0, 1, 3, 7, 3 },
        { 5, 5, 1, 5, 9, 0 },
        { 0, 0, 0, 0, 12, 0 },
        { 15, 0, 0, 15, 22, 15 },   // logic switched off at a high position: kept on the neck
        { 2, 4, 1, 2, 6, -2 },
    };
    for (const auto& c : cases)
    {
        f.board->capo = c.capo;
        f.capoLogic = c.logic;
        const auto w = f.board->overlay->windowFor (c.position);
        EXPECT_EQ (w.first, c.first) << c.position;
        EXPECT_EQ (w.last, c.last) << c.position;
        EXPECT_EQ (w.number, c.number) << c.position;
    }
}

TEST (FretBoard, SoundingNotesGetTheDotOfTheirGroupOnTheirLane)
{
    BoardFixture f;
    juce::Point<int> at;
    // In board coordinates the dot for string 0, fret 5 lies at 466 - 11 - 243 = 212 across and
    // 236 - 5 - 147 = 84 down, where 236 is midway between 231 and 241.
    ASSERT_TRUE (f.board->overlay->markerPlace (0, 5, at));
    EXPECT_EQ (at, juce::Point<int> (466 - 11 - 243, (231 + 241) / 2 - 5 - 147));
    EXPECT_FALSE (f.board->overlay->markerPlace (0, 23, at)) << "no dot past the last fret";
    EXPECT_FALSE (f.board->overlay->markerPlace (6, 3, at)) << "no such string";
    EXPECT_FALSE (f.board->overlay->markerPlace (-1, 3, at));

    KVCtrlExt note;
    for (int group : { 1, 6, 7, 34, 84 })
    {
        note.groupId = group;
        EXPECT_TRUE (f.board->markerFor (note).isValid()) << group;
    }
    // Group 0 and these higher ids have no picture, so the board must hand back an invalid image;
    // 34 and 84 above sit right beside 35 and 85.
    for (int group : { 0, 20, 35, 48, 74, 85 })
    {
        note.groupId = group;
        EXPECT_FALSE (f.board->markerFor (note).isValid()) << group;
    }
    // For group 57 the picture also depends on the harmonic group: the same note with harmonic
    // group 3 must differ at pixel 5, 5.
    note.groupId = 57;
    note.harmonicGroupId = 57;
    const auto own = f.board->markerFor (note);
    note.harmonicGroupId = 3;
    EXPECT_FALSE (own.getPixelAt (5, 5) == f.board->markerFor (note).getPixelAt (5, 5));
}

TEST (FretBoard, StringsVibrateWhileADisplayedNoteSoundsOnThem)
{
    BoardFixture f;
    // Only the first note may move a string. The second leaves reportToUi at its default, and the
    // third names string 9 on a board of six, which must be ignored rather than used as an index.
    KVCtrlExt shown, hidden, wrong;
    shown.playedString = 2;
    shown.reportToUi = true;
    hidden.playedString = 4;
    wrong.playedString = 9;
    wrong.reportToUi = true;
    f.notes = { shown, hidden, wrong };
    f.board->updateStrings();
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ (f.board->strings[s]->vibrating, s == 2) << s;
    // updateStrings() only sets whether a string vibrates; its frame changes in step(). That is
    // why the string needs one more step after the list is emptied before it is back at frame 0.
    f.board->strings[2]->step();
    EXPECT_EQ (f.board->strings[2]->currentFrame(), 1);
    f.notes.clear();
    f.board->updateStrings();
    f.board->strings[2]->step();
    EXPECT_EQ (f.board->strings[2]->currentFrame(), 0) << "back at rest within one tick";

    // Painting with notes on every lane and on impossible places must not read past the tables.
    KVCtrlExt far;
    // Fret 40 lies far past column 22, the last one, while its string is a real lane.
    far.playedString = 5;
    far.playedFret = 40;
    far.reportToUi = true;
    far.groupId = 1;
    f.notes = { shown, far };
    kittest::paint (*f.board);
}

TEST (FretBoard, NaturalHarmonicsLightTheHarmonicFretsOnlyWhileChosen)
{
    BoardFixture f;
    int32_t code = artSustain;
    // The board reads the articulation through this pointer when it paints, so changing the
    // variable between two paints is enough. The plain picture has to be taken first.
    f.board->articulationCode = &code;
    const auto plain = kittest::paint (*f.board);
    code = artNaturalHarmonic;
    const auto harmonics = kittest::paint (*f.board);
    // Over the wire of the fifth fret, between two strings.
    const int x = (466 + 470) / 2 - 243, y = 200 - 147;
    EXPECT_NE (plain.getPixelAt (x, y), harmonics.getPixelAt (x, y));
    EXPECT_EQ (plain.getPixelAt (1000 - 243, y), harmonics.getPixelAt (1000 - 243, y)) << "nothing beyond the overlay";
}
