/*
 * Tests the riff editor page on a processor: the note grid, the note inspector, the command bar
 * and the page that joins them. The RiffPage fixture empties the riff, builds the page and offers
 * helpers that send mouse events the way a user would. Tests then read the note lists, the
 * riffer's history position and the saved flag, or compare what was drawn. Notes added straight to
 * the riffer are not yet in the history, so tests that undo back to them commit them first with
 * riffModified or riffInital. Playback tests process audio blocks and read the notes a NoteSpy
 * caught.
 */
#include "engine/KVControlModule.h"
#include "engine/KVInstrument.h"
#include "generators/KVRiffer.h"
#include "generators/KVUtility.h"
#include "params/LocalParameters.h"
#include "plugin/PluginProcessor.h"
#include "support/NoteSpy.h"
#include "support/ProcessorFixture.h"
#include "ui/DrawList.h"
#include "ui/foundation/KVPictures.h"
#include "ui/KitTestSupport.h"
#include "ui/LegibilityCheck.h"
#include "ui/pages/riff/KVRiffCommandBar.h"
#include "ui/pages/riff/KVRiffMapV2.h"
#include "ui/pages/riff/KVRiffNoteInspector.h"
#include "ui/pages/riff/KVRiffPanelV3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace
{
/** A MIDI file "song.mid" in the folder: one E3 eighth note at 480 ticks a quarter. */
juce::File writeOneNoteSong (const juce::File& folder)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 52, (juce::uint8) 100), 0);
    // 240 ticks are half of the 480 ticks of a quarter, hence an eighth note.
    track.addEvent (juce::MidiMessage::noteOff (1, 52), 240);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    const auto song = folder.getChildFile ("song.mid");
    // The stream appends to a file that already exists, so the folder must not hold a "song.mid"
    // yet. It is flushed and closed as the function returns, so the caller can read the whole
    // file.
    juce::FileOutputStream out (song);
    // An empty File reports the failure; the callers catch it by asserting that the song exists.
    if (! out.openedOk() || ! midi.writeTo (out))
        return {};
    return song;
}

/** The riff page on a real processor's riffer, the riff emptied. */
struct RiffPage
{
    // Sets the header before riffInital and builds the page last, so the page reads a finished
    // riff. These settings give 16 steps a measure and 32 steps in all, which the step numbers and
    // pixel positions of the tests rely on. The controller is handed over only on request, for
    // tests whose page commands must reach the processor.
    explicit RiffPage (bool withController = false)
    {
        riffer().editedRiff->clear();
        riffer().editedRiff->measures = 2;
        riffer().editedRiff->timeSignature = 2;
        riffer().editedRiff->quantize = 2;
        riffer().riffInital (true);
        page = std::make_unique<KVRiffPanelV3> (riffer(), fixture.processor.get(), &list(),
                                                withController ? &fixture.processor->getPluginController() : nullptr,
                                                nullptr);
        // Counts refusals instead of alerting the user. The lambda keeps the fixture's address, so
        // a RiffPage must stay where it was built.
        page->getGrid().alert = [this] { ++alerts; };
    }

    KNGParameterList& list() { return fixture.processor->getParameterList(); }
    KVRiffer& riffer() { return *list().riffer; }
    KVRiffMapV2& grid() { return page->getGrid(); }

    /** The centre of a cell on the grid. */
    juce::Point<float> cell (int step, int lane) const
    {
        // A step is 34 pixels wide and a note's top lies 5 pixels above its string's line: step 2
        // on lane 0 gives x 85 and y 105 + 5 = 110.
        const int y = KVRiffMapV2::noteTopY (lane, 6, false) + 5;
        return { (float) (34 * step + 17), (float) y };
    }

    void click (juce::Point<float> at, int clicks = 1, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // The move comes first because the tool in force depends on where the mouse is; a press
        // without it would act with the tool of the last position. A double click is one press
        // that carries a click count of 2.
        grid().mouseMove (kittest::mouse (grid(), at, {}, at));
        grid().mouseDown (kittest::mouse (grid(), at, mods, at, false, clicks));
        grid().mouseUp (kittest::mouse (grid(), at, {}, at, false, clicks));
    }

    void drag (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // The whole way is covered by a single drag event, and the later events still name the
        // place of the press.
        grid().mouseMove (kittest::mouse (grid(), from, {}, from));
        grid().mouseDown (kittest::mouse (grid(), from, mods, from));
        grid().mouseDrag (kittest::mouse (grid(), to, mods, from, true));
        grid().mouseUp (kittest::mouse (grid(), to, {}, from, true));
    }

    // Gives the riff's own list, not a copy. Adding notes leaves pointers to other notes valid, as
    // in any std::list, but an undo may replace the notes, so fetch them again after one.
    std::list<KVRiffNote>& lane (int l) { return *riffer().editedRiff->laneList (l); }
    KVRiffNoteInspector& inspector() { return page->getInspector(); }
    KVRiffCommandBar& commands() { return page->getCommands(); }

    /** Selects the note at a cell by a click of the select tool. */
    void select (int step, int lane)
    {
        // Changes the chosen tool as a side effect and leaves it on select. The inspector is
        // brought up to date by hand, so a test can read its fields right after the click.
        grid().setChosenTool (KVRiffMapV2::selectTool);
        click (cell (step, lane));
        inspector().checkMapStatus();
    }

    // Declared before the page, so the page is destroyed first, while the processor and riffer it
    // points to still exist.
    ProcessorFixture fixture;
    std::unique_ptr<KVRiffPanelV3> page;
    int alerts = 0;
};
} // namespace

// Six strings lie 12 pixels apart and four strings 18, with the highest string at y 50 in both
// cases: lane 1 of six is 110 - 12 = 98, lane 1 of four is 104 - 18 = 86. A note's top is 5 pixels
// above its line. The FX and strum lanes follow below the strings.
TEST (RiffGrid, LanesSitOnTheirStringLines)
{
    struct Case { int strings, lane, line, top; };
    const Case cases[] = { { 6, 5, 50, 45 }, { 6, 4, 62, 57 }, { 6, 3, 74, 69 }, { 6, 2, 86, 81 }, { 6, 1, 98, 93 },
                           { 6, 0, 110, 105 }, { 4, 3, 50, 45 }, { 4, 2, 68, 63 }, { 4, 1, 86, 81 }, { 4, 0, 104, 99 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.strings) + " strings, lane " + juce::String (c.lane));
        EXPECT_EQ (KVRiffMapV2::stringLineY (c.lane, c.strings), c.line);
        EXPECT_EQ (KVRiffMapV2::noteTopY (c.lane, c.strings, false), c.top);
    }
    EXPECT_EQ (KVRiffMapV2::noteTopY (KVRiffer::fxLane, 6, true), 117);
    EXPECT_EQ (KVRiffMapV2::noteTopY (KVRiffer::strumLane, 6, true), 129);
}

// Up to 32 steps fit the view and give its exact width of 1088. Longer riffs take 34 pixels a step
// and one more to close the last cell: 48 * 34 + 1 = 1633.
TEST (RiffGrid, WidthCoversTheRiffAndNeverShrinksBelowTheView)
{
    const std::pair<int, int> cases[] = { { 16, 1088 }, { 32, 1088 }, { 48, 1633 }, { 2048, 69633 } };
    for (auto [steps, width] : cases)
        EXPECT_EQ (KVRiffMapV2::gridWidthFor (steps), width) << steps << " steps";
}

// Red is twice the velocity and blue is what remains of 255, with green fixed at 0x17. Velocity 64
// gives red 0x80 and blue 0x7F, which the table writes as a subtraction. A playing note is white
// at either end of the range.
TEST (RiffGrid, NoteColourRunsFromBlueToRedWithVelocity)
{
    struct Case { int velocity; bool playing; uint32_t argb; };
    const Case cases[] = { { 0, false, 0xFF0017FF }, { 127, false, 0xFFFE1701 }, { 64, false, 0xFF8017FF - 0x80 },
                           { 127, true, 0xFFFFFFFF }, { 0, true, 0xFFFFFFFF } };
    for (const auto& c : cases)
        EXPECT_EQ (KVRiffMapV2::noteColour (c.velocity, c.playing).getARGB(), c.argb) << c.velocity;
}

// The wanted fret is the pitch minus the open string's note. When it falls off the neck, it is
// shifted by octaves until it fits: 42 on an open 45 gives -3, then 9; 66 on an open 40 gives 26,
// then 14; 40 on an open 64 gives -24, then 0.
TEST (RiffGrid, MovingAcrossStringsKeepsThePitchOrItsPitchClass)
{
    struct Case { int pitch, open, laneDelta, fret; };
    const Case cases[] = {
        { 40 + 2, 45, 1, 9 },     // up a fourth: fret -3 would be needed, the lowest E... class fret is 9
        { 45 + 7, 40, -1, 12 },   // down a fourth: the pitch fits
        { 45 + 21, 40, -1, 14 },  // down: fret 26 is too high, the highest fret of its class up to 21
        { 40 + 0, 64, 5, 0 },     // far up: the lowest fret of class 0
    };
    for (const auto& c : cases)
        EXPECT_EQ (KVRiffMapV2::fretOnLane (c.pitch, c.open, c.laneDelta), c.fret) << c.pitch << " onto " << c.open;
}

// Riffs of up to four measures need no buttons. Above that there is one for each started group of
// four, and they share the width of the grid: two buttons stand 545 pixels apart, sixteen stand 68
// apart. Counts that make no sense, such as 200 or -3, must still give a usable list.
TEST (RiffPage, MeasureButtonsStandForFourMeasuresEach)
{
    EXPECT_TRUE (KVRiffPanelV3::measureButtonXs (4).empty());
    EXPECT_EQ (KVRiffPanelV3::measureButtonXs (5), (std::vector<int> { 87, 632 }));
    const auto many = KVRiffPanelV3::measureButtonXs (64);
    ASSERT_EQ (many.size(), 16u);
    for (size_t i = 1; i < many.size(); ++i)
        EXPECT_EQ (many[i] - many[i - 1], 68);
    // A riff file claiming more measures than the grid holds gets no more buttons than there are.
    EXPECT_EQ (KVRiffPanelV3::measureButtonXs (200).size(), 16u);
    EXPECT_TRUE (KVRiffPanelV3::measureButtonXs (-3).empty());
}

// A button shows the first measure of its group, so nine measures give 1, 5 and 9. The text and
// position are joined into one string to check both at once.
TEST (RiffPage, MeasureButtonsFollowTheRiffLength)
{
    RiffPage t;
    t.riffer().editedRiff->measures = 9;
    t.page->riffChanged();
    juce::StringArray shown;
    for (int i = 0; i < KVRiffPanelV3::maxMeasureButtons; ++i)
        if (t.page->getMeasureButton (i).isVisible())
            shown.add (t.page->getMeasureButton (i).getButtonText() + "@" + juce::String (t.page->getMeasureButton (i).getX()));
    EXPECT_EQ (shown.joinIntoString (" "), "1@87 5@450 9@813");

    t.riffer().editedRiff->measures = 1000;   // more than the grid can hold
    t.page->riffChanged();
    // The limit is written back into the riff itself and not just applied to the display.
    // Sixty-four measures use the buttons 0 to 15, so the one at index 16 has to stay hidden.
    EXPECT_EQ (t.riffer().editedRiff->measures, 64);
    EXPECT_FALSE (t.page->getMeasureButton (16).isVisible());
}

// Begin and length are scaled, and the end follows from them. From 1/16 to 1/8 a note on 5 to 7
// begins at 5 / 2 = 2, and its 3 steps become 1, so it also ends at 2. From 1/8 to 1/32 it begins
// at 20 and its 12 steps end at 31.
TEST (RiffPage, QuantizeChangeKeepsDurationsWhenAsked)
{
    struct Case { int from, to, begin, end, newBegin, newEnd; };
    const Case cases[] = { { 2, 3, 5, 7, 2, 2 },      // 1/16 to 1/8: halved, at least one step
                           { 3, 1, 5, 7, 20, 31 },    // 1/8 to 1/32: four times as long
                           { 2, 2, 5, 7, 5, 7 } };
    for (const auto& c : cases)
    {
        KVRiff riff;
        KVRiffNote n;
        n.begin = c.begin;
        n.end = c.end;
        // The FX and strum lanes must scale along with the strings, or sounds and strums would
        // drift away from the notes they belong to.
        for (int lane : { 0, 5, (int) KVRiffer::fxLane, (int) KVRiffer::strumLane })
            riff.laneList (lane)->push_back (n);
        KVRiffPanelV3::rescaleNotes (riff, 6, c.from, c.to);
        for (int lane : { 0, 5, (int) KVRiffer::fxLane, (int) KVRiffer::strumLane })
        {
            EXPECT_EQ (riff.laneList (lane)->front().begin, c.newBegin) << c.from << " to " << c.to;
            EXPECT_EQ (riff.laneList (lane)->front().end, c.newEnd) << c.from << " to " << c.to;
        }
    }
}

// Without preserving, the note keeps its step numbers and so sounds at another time: a step is now
// 240 ticks. Going back with preserving doubles them instead: begin 5 becomes 10, and 3 steps
// become 6, ending at 15.
TEST (RiffPage, QuantizeChangeWithoutPreservingKeepsTheSteps)
{
    RiffPage t;
    t.riffer().addNote (5, 0, 3, 90, false)->end = 7;
    t.page->changeQuantize (3, false);
    EXPECT_EQ (t.lane (0).front().begin, 5);
    EXPECT_EQ (t.riffer().quantize, 3);
    EXPECT_EQ (t.riffer().ticksPerStep, 240);
    t.page->changeQuantize (2, true);
    EXPECT_EQ (t.lane (0).front().begin, 10);
    EXPECT_EQ (t.lane (0).front().end, 15);
}

// With nothing after it in the lane, a note grows to the last step of its measure: 15 for a begin
// of 2, 31 for a begin of 17. A following note at 9 stops it at 8. A note that already reaches
// past its measure, such as 2 to 20, is not shortened.
TEST (RiffGrid, ExtendToNextReachesTheNextNoteOrTheMeasureEnd)
{
    struct Case { int begin, end, nextBegin, expectedEnd; };
    const Case cases[] = { { 2, 3, -1, 15 }, { 2, 20, -1, 20 }, { 2, 3, 9, 8 }, { 17, 17, -1, 31 } };
    for (const auto& c : cases)
    {
        RiffPage t;
        auto* n = t.riffer().addNote (c.begin, 2, 5, 90, false);
        n->end = c.end;
        // A next begin of -1 stands for a case without a following note.
        if (c.nextBegin >= 0)
            t.riffer().addNote (c.nextBegin, 2, 7, 90, false);
        t.click (t.cell (c.begin, 2));
        ASSERT_EQ (t.grid().getSelection().size(), 1u);
        t.grid().editOperation (KVRiffMapV2::extendOp);
        EXPECT_EQ (t.lane (2).front().end, c.expectedEnd) << c.begin << ".." << c.end;
    }
}

// The new note takes the riffer's insert velocity and covers one step. Undoing it must also empty
// the selection, which would otherwise point to a note that is gone. A second redo finds nothing
// left and raises the alert instead of changing the riff.
TEST (RiffGrid, DoubleClickInsertsAOneStepNoteThatUndoRemoves)
{
    RiffPage t;
    const int before = t.riffer().historyPosition;
    t.click (t.cell (4, 3), 2);
    ASSERT_EQ (t.lane (3).size(), 1u);
    EXPECT_EQ (t.lane (3).front().begin, 4);
    EXPECT_EQ (t.lane (3).front().end, 4);
    EXPECT_EQ (t.lane (3).front().velocity, t.riffer().insertVelocity);
    EXPECT_EQ (t.riffer().historyPosition, before + 1);

    t.grid().editOperation (KVRiffMapV2::undoOp);
    EXPECT_TRUE (t.lane (3).empty());
    EXPECT_TRUE (t.grid().getSelection().empty());
    t.grid().editOperation (KVRiffMapV2::redoOp);
    EXPECT_EQ (t.lane (3).size(), 1u);
    t.grid().editOperation (KVRiffMapV2::redoOp);
    EXPECT_EQ (t.alerts, 1);
}

// Three inserts, two undos and a new insert at step 9 must leave only 1 and 9. If the undone
// states stayed in the history, redo would bring back step 3 in place of the new note.
TEST (RiffRedo, ANewEditAfterUndoDropsWhatWasUndone)
{
    RiffPage t;
    t.grid().setSize (1088, 165);
    constexpr int lane = 3;
    // Looks for drawn text in the cells of the lane instead of reading the note list, so the test
    // also notices a grid that was not updated after an undo. It covers only the first 16 steps.
    auto shownSteps = [&t]
    {
        const auto drawn = kittest::DrawList::of (t.grid());
        std::vector<int> steps;
        for (int step = 0; step < 16; ++step)
        {
            const juce::Rectangle<float> cell (34.0f * step, (float) KVRiffMapV2::noteTopY (lane, 6, true), 34, 12);
            if (drawn.textIn (cell).isNotEmpty())
                steps.push_back (step);
        }
        return steps;
    };

    for (int step : { 1, 3, 5 })
        t.click (t.cell (step, lane), 2);
    ASSERT_EQ (shownSteps(), (std::vector<int> { 1, 3, 5 }));
    t.grid().editOperation (KVRiffMapV2::undoOp);
    t.grid().editOperation (KVRiffMapV2::undoOp);
    ASSERT_EQ (shownSteps(), (std::vector<int> { 1 }));

    t.click (t.cell (9, lane), 2);
    EXPECT_EQ (shownSteps(), (std::vector<int> { 1, 9 }));
    t.grid().editOperation (KVRiffMapV2::redoOp);
    EXPECT_EQ (shownSteps(), (std::vector<int> { 1, 9 })) << "the undone notes stay gone and the new one stays";
    EXPECT_EQ (t.alerts, 1) << "nothing to redo";

    t.grid().editOperation (KVRiffMapV2::undoOp);
    EXPECT_EQ (shownSteps(), (std::vector<int> { 1 }));
    t.grid().editOperation (KVRiffMapV2::redoOp);
    EXPECT_EQ (shownSteps(), (std::vector<int> { 1, 9 })) << "redo brings back the new edit";
}

// The note has pitch 42, fret 2 on the open 40. On the next string, open at 45, that would be fret
// -3, so it lands an octave higher at fret 9. The note also carries its lane as a field, which has
// to agree with the list that now holds it.
TEST (RiffGrid, MoveToolCarriesANoteToAnotherStringWithItsPitch)
{
    RiffPage t;
    t.riffer().addNote (2, 0, 2, 90, false)->end = 3;
    t.grid().setChosenTool (KVRiffMapV2::moveTool);
    t.drag (t.cell (2, 0), t.cell (6, 1));
    ASSERT_TRUE (t.lane (0).empty());
    ASSERT_EQ (t.lane (1).size(), 1u);
    const auto& moved = t.lane (1).front();
    EXPECT_EQ (moved.begin, 6);
    EXPECT_EQ (moved.end, 7);
    EXPECT_EQ (moved.fret, 9);
    EXPECT_EQ (moved.lane, 1);
}

// The press sets the begin and the drag sets the end; the step under the mouse at the release is
// included, so steps 1 to 4 are covered.
TEST (RiffGrid, DrawToolDrawsAndStretchesANote)
{
    RiffPage t;
    t.grid().setChosenTool (KVRiffMapV2::drawTool);
    t.drag (t.cell (1, 5), t.cell (4, 5));
    ASSERT_EQ (t.lane (5).size(), 1u);
    EXPECT_EQ (t.lane (5).front().begin, 1);
    EXPECT_EQ (t.lane (5).front().end, 4);
}

// Only the step under the mouse decides where a paste goes. The mouse is over lane 4, yet the copy
// lands in lane 2, where the note came from, and keeps its length of two steps.
TEST (RiffGrid, CopyAndPasteAtTheHoveredStep)
{
    RiffPage t;
    t.riffer().addNote (0, 2, 5, 100, false)->end = 1;
    t.click (t.cell (0, 2));
    t.grid().editOperation (KVRiffMapV2::copyOp);
    t.grid().mouseMove (kittest::mouse (t.grid(), t.cell (8, 4), {}, t.cell (8, 4)));
    t.grid().editOperation (KVRiffMapV2::pasteOp);
    ASSERT_EQ (t.lane (2).size(), 2u);
    EXPECT_EQ (t.lane (2).back().begin, 8);
    EXPECT_EQ (t.lane (2).back().end, 9);
    EXPECT_EQ (t.lane (2).back().fret, 5);

    // A duplicate that would run past the riff's end is refused.
    t.riffer().addNote (30, 4, 5, 100, false)->end = 31;
    // The duplicate would follow at steps 32 and 33, but the riff of two measures ends at step 31.
    // The command is refused as a whole and no cut-off note is added.
    t.click (t.cell (30, 4));
    t.grid().editOperation (KVRiffMapV2::duplicateOp);
    EXPECT_EQ (t.alerts, 1);
    EXPECT_EQ (t.lane (4).size(), 1u);
}

// Only the extension at the end of the path counts, in either case. A folder named "my.midnight"
// or a file simply called "mid" must not be taken for a MIDI file.
TEST (RiffGrid, OnlyMidiFilesAreAcceptedForDropping)
{
    const std::pair<const char*, bool> cases[] = { { "/a/riff.mid", true }, { "/a/RIFF.MIDI", true },
                                                    { "/a/riff.mid.txt", false }, { "/a/my.midnight/song.gp5", false },
                                                    { "/a/mid", false } };
    for (auto [path, ok] : cases)
        EXPECT_EQ (KVRiffMapV2::isMidiFilePath (path), ok) << path;
}

// A loaded file can hold notes outside the riff, so painting has to skip a begin of -1 and a step
// of 5000 without using them as an index. The riff here has 32 steps. The pictures are compared
// pixel by pixel with that of the empty grid.
TEST (RiffGrid, NotesBeyondTheGridAreNotDrawnOrIndexed)
{
    RiffPage t;
    t.grid().setSize (1088, 165);
    auto picture = [&t] {
        juce::Image image (juce::Image::ARGB, 1088, 165, true);
        juce::Graphics g (image);
        t.grid().paint (g);   // must not touch anything past the steps
        return image;
    };
    const auto empty = picture();
    auto* broken = t.riffer().addNote (0, 1, 3, 90, false);
    broken->begin = -1;   // a file note without its begin
    t.riffer().addNote (5000, 2, 3, 90, false);
    EXPECT_TRUE (kittest::samePixels (picture(), empty)) << "the grid draws nothing for notes it cannot place";

    // A note on the grid is drawn: the comparison sees notes.
    t.riffer().addNote (4, 3, 3, 90, false)->end = 6;
    EXPECT_FALSE (kittest::samePixels (picture(), empty));
}

// Checks the way from the grid to the instrument: what is drawn must be what sounds, and what is
// undone must fall silent. The spy records pairs of lane and fret.
TEST (RiffGrid, AnEditOnTheGridPlaysAndUndoSilencesIt)
{
    RiffPage t;
    t.fixture.prepare (44100.0);
    NoteSpy spy (t.fixture.processor->getInstrument());
    t.click (t.cell (0, 2), 2);
    ASSERT_EQ (t.lane (2).size(), 1u);
    t.lane (2).front().fret = 7;
    // The fret above was changed directly and is not in the history yet; this edit commits both.
    // The history then holds two steps, the insert and this one, so it takes two undos to empty
    // the lane.
    t.grid().editOperation (KVRiffMapV2::extendOp);   // commits the fret with the longer note

    // Lets one block pass before clearing the spy, so leftovers of the last change are not
    // counted. Parameter 409 then runs the riff for 40 blocks, about 0.46 seconds at 44100 Hz, and
    // is set back so the next call starts from a stopped riff.
    auto notesPlayed = [&]
    {
        t.fixture.process (512);
        spy.played.clear();
        t.list().setParameter (409, 1.0f);
        for (int i = 0; i < 40; ++i)
            t.fixture.process (512);
        t.list().setParameter (409, 0.0f);
        t.fixture.process (512);
        return spy.played;
    };
    const auto played = notesPlayed();
    ASSERT_FALSE (played.empty());
    EXPECT_EQ (played.front(), std::make_pair (2, 7));
    t.grid().editOperation (KVRiffMapV2::undoOp);
    t.grid().editOperation (KVRiffMapV2::undoOp);
    EXPECT_TRUE (t.lane (2).empty());
    EXPECT_TRUE (notesPlayed().empty());
}

// A failure must be reported once and leave the riff unsaved, so the user's work is not taken for
// stored. The successful save that follows gives the riff the name of the file without its
// extension.
TEST (RiffPage, FailedSaveIsReportedAndLeavesTheRiffUnsaved)
{
    RiffPage t;
    juce::StringArray failures;
    t.page->reportFailure = [&] (const juce::String& title, const juce::String&) { failures.add (title); };
    t.click (t.cell (3, 1), 2);
    ASSERT_FALSE (t.riffer().editedRiff->saved);

    // createTempFile only picks an unused name. Here it becomes a plain file, so a path below it
    // cannot be written on any system; further down another such name becomes a folder.
    const auto blocker = juce::File::createTempFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("a file, not a folder"));
    EXPECT_FALSE (t.page->saveToFile (blocker.getChildFile ("Mine.griff")));
    EXPECT_EQ (failures.size(), 1);
    EXPECT_FALSE (t.riffer().editedRiff->saved);

    const auto folder = juce::File::createTempFile ("riffs");
    ASSERT_TRUE (folder.createDirectory());
    EXPECT_TRUE (t.page->saveToFile (folder.getChildFile ("Mine.griff")));
    EXPECT_TRUE (t.riffer().editedRiff->saved);
    EXPECT_EQ (t.riffer().editedRiff->name, "Mine");
    EXPECT_TRUE (folder.getChildFile ("Mine.griff").existsAsFile());

    // Read back into an emptied riff: the note returns.
    t.riffer().editedRiff->clear();
    t.riffer().editedRiff->setSaveState (true);
    EXPECT_TRUE (t.page->loadFromFile (folder.getChildFile ("Mine.griff")));
    ASSERT_EQ (t.lane (1).size(), 1u);
    EXPECT_EQ (t.lane (1).front().begin, 3);
    blocker.deleteFile();
    folder.deleteRecursively();
}

// Covers three ways a load can fail: broken content, a file of another kind and a file that does
// not exist. Each must give one report and leave the name, folder and note in place.
TEST (RiffPage, UnreadableFileLeavesTheRiffAndItsHeader)
{
    RiffPage t;
    juce::StringArray failures;
    t.page->reportFailure = [&] (const juce::String& title, const juce::String&) { failures.add (title); };
    t.riffer().addNote (2, 0, 5, 90, false);
    t.riffer().editedRiff->name = "Keep Me";
    t.riffer().editedRiff->folder = "/keep";

    const auto folder = juce::File::createTempFile ("riffs");
    ASSERT_TRUE (folder.createDirectory());
    const auto broken = folder.getChildFile ("Broken.griff");
    ASSERT_TRUE (broken.replaceWithText ("<not a riff"));
    const auto notARiff = folder.getChildFile ("song.mid.txt");
    ASSERT_TRUE (notARiff.replaceWithText ("x"));
    for (const auto& file : { broken, notARiff, folder.getChildFile ("Missing.griff") })
    {
        EXPECT_FALSE (t.page->loadFromFile (file)) << file.getFileName();
        EXPECT_EQ (t.riffer().editedRiff->name, "Keep Me");
        EXPECT_EQ (t.riffer().editedRiff->folder, "/keep");
        EXPECT_EQ (t.lane (0).size(), 1u);
    }
    EXPECT_EQ (failures.size(), 3);
    folder.deleteRecursively();
}

// The question is answered through a callback, so the page must not touch the riff until the
// answer arrives. Storing the callbacks lets the test look at the state between question and
// answer.
TEST (RiffPage, NewAsksBeforeDroppingAnUnsavedRiff)
{
    RiffPage t;
    std::vector<std::function<void (bool)>> questions;
    t.page->confirmDiscard = [&] (std::function<void (bool)> answer) { questions.push_back (answer); };
    t.click (t.cell (3, 1), 2);

    t.page->fileOperation (KVRiffPanelV3::newRiff);
    ASSERT_EQ (questions.size(), 1u);
    // A refusal has to drop the request completely: the note stays, and the next attempt asks
    // again with a new question.
    questions[0] (false);   // No, or the box closed
    EXPECT_EQ (t.lane (1).size(), 1u);

    t.page->fileOperation (KVRiffPanelV3::newRiff);
    ASSERT_EQ (questions.size(), 2u);
    questions[1] (true);
    EXPECT_TRUE (t.lane (1).empty());
    // The new riff has one measure, and the grid follows at once with 16 steps.
    EXPECT_EQ (t.riffer().editedRiff->name, "Untitled Riff");
    EXPECT_EQ (t.riffer().editedRiff->measures, 1);
    EXPECT_EQ (t.grid().getStepCount(), 16);
}

// The width follows the rule for long riffs: 80 steps give 80 * 34 + 1 = 2721 pixels. A request
// for 99 measures ends at the limit of 64, with 1024 steps and sixteen buttons.
TEST (RiffPage, TheMeasureCountSizesTheGridAndUndoes)
{
    struct Case { int measures, steps, width, buttons; };
    const Case cases[] = { { 1, 16, 1088, 0 }, { 3, 48, 1633, 0 }, { 5, 80, 2721, 2 }, { 64, 1024, 34817, 16 },
                           { 99, 1024, 34817, 16 } };
    for (const auto& c : cases)
    {
        RiffPage t;
        // Goes through the slider first and then calls the page directly, because the slider keeps
        // to its own range and could not ask for 99. Setting the same count twice must do no harm.
        t.page->getMeasuresSlider().setValue (c.measures, juce::sendNotificationSync);
        t.page->changeMeasures (c.measures);   // beyond the slider's range too
        EXPECT_EQ (t.grid().getStepCount(), c.steps) << c.measures;
        EXPECT_EQ (t.grid().getWidth(), c.width) << c.measures;
        int shown = 0;
        for (int i = 0; i < KVRiffPanelV3::maxMeasureButtons; ++i)
            shown += t.page->getMeasureButton (i).isVisible() ? 1 : 0;
        EXPECT_EQ (shown, c.buttons) << c.measures;
    }
    RiffPage t;
    t.page->changeMeasures (5);
    t.grid().editOperation (KVRiffMapV2::undoOp);
    EXPECT_EQ (t.riffer().editedRiff->measures, 2);
    // The undo changes the riff at once, but the grid and slider follow only when messages run.
    kittest::runMessages (50);
    EXPECT_EQ (t.grid().getStepCount(), 32);
    EXPECT_EQ (t.page->getMeasuresSlider().getValue(), 2.0);
}

// The kind of note decides which fields are visible and where they stand. A string note whose step
// is covered by a strum is a case of its own with fewer fields, and its legato box moves to x 219.
// The positions of the two boxes are checked even in cases where they are hidden.
TEST (RiffPage, InspectorShowsTheFieldsOfTheFirstSelectedNotesKind)
{
    struct Case { const char* name; int lane; bool underStrum; KVRiffNoteInspector::Case kind; const char* shown; int articulationX, legatoX; };
    const Case cases[] = {
        { "nothing", -1, false, KVRiffNoteInspector::noneCase, "name", 413, 543 },
        { "string", 2, false, KVRiffNoteInspector::stringCase,
          "pitchIcon pitch velocity offVelocity articulation legato expression vibrato bend duration", 510, 640 },
        { "chord string", 2, true, KVRiffNoteInspector::chordStringCase, "pitchIcon pitch legato", 510, 219 },
        { "fx", KVRiffer::fxLane, false, KVRiffNoteInspector::fxCase, "velocity fx", 413, 543 },
        { "strum", KVRiffer::strumLane, false, KVRiffNoteInspector::strumCase,
          "pitchIcon direction velocity strumTime articulation legato chord", 413, 543 },
    };
    for (const auto& c : cases)
    {
        RiffPage t;
        if (c.underStrum)
            t.riffer().editedRiff->lanes[KVRiff::strumList].push_back ([] { KVRiffNote n; n.kind = KVRiffNote::strumNote; n.lane = KVRiffer::strumLane; n.begin = 2; n.end = 6; return n; }());
        if (c.lane >= 0)
        {
            auto& list = *t.riffer().editedRiff->laneList (c.lane);
            KVRiffNote n;
            n.kind = c.lane == KVRiffer::fxLane ? KVRiffNote::fxNote : (c.lane == KVRiffer::strumLane ? KVRiffNote::strumNote : KVRiffNote::stringNote);
            n.lane = c.lane;
            n.begin = n.end = 4;
            n.velocity = 77;
            list.push_back (n);
        }
        auto& in = t.inspector();
        t.grid().clearSelection();
        // A click picks the string note alone. Selecting everything would include the strum on
        // steps 2 to 6, and the fields would no longer be those of the string note.
        if (c.underStrum)
            t.select (4, c.lane);   // the string note only, not the strum note above it
        else if (c.lane >= 0)
            t.grid().selectAll();
        in.checkMapStatus();
        EXPECT_EQ (in.getCase(), c.kind) << c.name;
        juce::StringArray shown;
        // The expected texts list the names in the order of this table, not in the order on the
        // screen, so a new row here has to be matched there.
        const std::pair<juce::Component*, const char*> widgets[] = {
            { &t.page->getNameLabel(), "name" }, { in.pitchIcon.get(), "pitchIcon" }, { in.pitchBox.get(), "pitch" },
            { in.strumDirectionBox.get(), "direction" }, { in.velocitySlider.get(), "velocity" },
            { in.offVelocitySlider.get(), "offVelocity" }, { in.strumTimeSlider.get(), "strumTime" },
            { in.articulationBox.get(), "articulation" }, { in.fxBox.get(), "fx" }, { in.legatoBox.get(), "legato" },
            { in.expressionSlider.get(), "expression" }, { in.chordRootBox.get(), "chord" },
            { in.vibratoSlider.get(), "vibrato" }, { in.bendTypeBox.get(), "bend" }, { in.durationSlider.get(), "duration" } };
        for (auto [w, name] : widgets)
            if (w->isVisible())
                shown.add (name);
        EXPECT_EQ (shown.joinIntoString (" "), c.shown) << c.name;
        EXPECT_EQ (in.articulationBox->getX(), c.articulationX) << c.name;
        EXPECT_EQ (in.legatoBox->getX(), c.legatoX) << c.name;
        if (c.kind == KVRiffNoteInspector::fxCase || c.kind == KVRiffNoteInspector::stringCase)
            EXPECT_EQ (in.velocitySlider->getValue(), 77.0) << c.name;
    }
}

// The list holds frets 0 to 22 as note names, with the part from the bracket on cut off. Ids are
// one above the fret, so fret 5 is id 6. Item 12 must be the note an octave above the open string.
TEST (RiffPage, PitchItemsFollowTheStringsTuning)
{
    RiffPage t;
    t.riffer().addNote (3, 0, 5, 90, false);
    t.select (3, 0);
    auto& box = *t.inspector().pitchBox;
    ASSERT_EQ (box.getNumItems(), 23);
    const int open = t.riffer().openNote (0);
    EXPECT_EQ (box.getItemText (0), KVUtility::getNoteName (open).upToFirstOccurrenceOf ("(", false, false));
    EXPECT_EQ (box.getItemText (12), KVUtility::getNoteName (open + 12).upToFirstOccurrenceOf ("(", false, false));
    EXPECT_EQ (box.getSelectedId(), 6);
    EXPECT_NE (box.getItemText (0), "0");
}

// The fields show the first selected note, and an edit carries over to the others. Pitch and
// velocity are moved by the same amount, so differences between notes remain: frets 3 and 4 become
// 7 and 8. Legato and bend type are set to the same value on both notes.
TEST (RiffPage, InspectorEditsTheSelectionAsOneUndoStep)
{
    RiffPage t;
    t.riffer().addNote (1, 2, 3, 90, false);
    t.riffer().addNote (5, 2, 4, 60, false);
    t.grid().selectAll();
    t.inspector().checkMapStatus();
    ASSERT_EQ (t.grid().getSelection().size(), 2u);
    const int history = t.riffer().historyPosition;

    struct Case { const char* what; std::function<void()> edit; std::function<bool()> done; };
    const Case cases[] = {
        { "pitch moves both frets by the same amount", [&] { t.inspector().pitchBox->setSelectedItemIndex (7, juce::sendNotificationSync); },
          [&] { return t.lane (2).front().fret == 7 && t.lane (2).back().fret == 8; } },
        { "legato is set on every note", [&] { t.inspector().legatoBox->setSelectedItemIndex (3, juce::sendNotificationSync); },
          [&] { return t.lane (2).front().legato == 3 && t.lane (2).back().legato == 3; } },
        { "bend type", [&] { t.inspector().bendTypeBox->setSelectedItemIndex (1, juce::sendNotificationSync); },
          [&] { return t.lane (2).front().bendType == 1 && ! t.lane (2).back().bendPoints.empty(); } },
    };
    // Raised before each comparison, so it always holds the number of undo steps made so far.
    int step = 0;
    for (const auto& c : cases)
    {
        c.edit();
        EXPECT_TRUE (c.done()) << c.what;
        EXPECT_EQ (t.riffer().historyPosition, history + ++step) << c.what;
        EXPECT_FALSE (t.riffer().editedRiff->saved) << c.what;
    }
    // A velocity drag moves both notes by the first one's change and commits once, at its end.
    auto& velocity = *t.inspector().velocitySlider;
    // The values are set silently and the listener is called by hand, as a drag would do. Velocity
    // 90 goes over 95 to 100, and the other note follows from 60 over 65 to 70. The history must
    // not move until the drag ends.
    for (int v : { 95, 100 })   // a drag is many values
    {
        velocity.setValue (v, juce::dontSendNotification);
        t.inspector().sliderValueChanged (&velocity);
    }
    EXPECT_EQ (t.lane (2).front().velocity, 100);
    EXPECT_EQ (t.lane (2).back().velocity, 70);
    EXPECT_EQ (t.riffer().historyPosition, history + step);
    t.inspector().sliderDragEnded (&velocity);
    EXPECT_EQ (t.riffer().historyPosition, history + ++step);

    // Refreshing the inspector writes nothing back.
    t.inspector().checkMapStatus();
    EXPECT_EQ (t.lane (2).front().fret, 7);
    EXPECT_EQ (t.riffer().historyPosition, history + step);
    t.grid().editOperation (KVRiffMapV2::undoOp);   // the velocity drag
    t.grid().editOperation (KVRiffMapV2::undoOp);   // the bend type
    EXPECT_EQ (t.lane (2).front().bendType, 0);
    EXPECT_EQ (t.lane (2).front().velocity, 90);
}

// The expression field applies only to a legato of 3, the slide out, and only while the riff is
// not playing. Playback also locks the legato and velocity fields and the grid itself, so the
// notes cannot change while they are played.
TEST (RiffPage, PlayingLocksEditingAndOnlySlideOutHasAnExpression)
{
    struct Case { int legato; bool playing; bool expression; };
    for (const auto& c : { Case { 3, false, true }, Case { 1, false, false }, Case { 3, true, false } })
    {
        RiffPage t;
        t.riffer().addNote (2, 1, 3, 90, false)->legato = c.legato;
        t.select (2, 1);
        t.inspector().updateControlsStatus (c.playing);
        EXPECT_EQ (t.inspector().expressionSlider->applicable, c.expression) << c.legato << c.playing;
        EXPECT_EQ (t.inspector().legatoBox->isEnabled(), ! c.playing);
        EXPECT_EQ (t.inspector().velocitySlider->applicable, ! c.playing);
        EXPECT_EQ (t.grid().editEnabled, ! c.playing);
    }
}

// Two conditions must hold together: something is selected and the riff is not playing. The
// refresh after the lock matters, because it looks at the selection again and must not switch the
// buttons back on during playback.
TEST (RiffPage, NoteCommandsNeedASelectionAndAnEditableRiff)
{
    struct Case { bool selected, playing, enabled; };
    for (const auto& c : { Case { true, false, true }, Case { false, false, false }, Case { true, true, false },
                           Case { false, true, false } })
    {
        RiffPage t;
        t.riffer().addNote (2, 1, 3, 90, false);
        if (c.selected)
            t.select (2, 1);
        else
            t.inspector().checkMapStatus();
        t.inspector().updateControlsStatus (c.playing);
        t.inspector().checkMapStatus();   // a later refresh keeps the lock
        for (auto* command : t.inspector().noteCommands)
            EXPECT_EQ (command->isEnabled(), c.enabled) << c.selected << c.playing;
        EXPECT_EQ (t.inspector().noteCommands.size(), 3u);
    }
}

TEST (RiffPage, FixVelocitySetsTheSelectionToTheInsertVelocityAsOneUndoStep)
{
    RiffPage t;
    t.riffer().addNote (1, 2, 3, 90, false);
    t.riffer().addNote (5, 2, 4, 20, false);
    t.riffer().addNote (9, 2, 4, 33, false);   // not selected
    // Commits the three notes, so the undo further down returns to them and not to an empty riff.
    t.riffer().riffModified();
    // Selects the first note with a plain click and adds the second with the command key held. The
    // third stays out, to show that the command changes nothing beyond the selection.
    const auto selectFirstTwo = [&]
    {
        t.select (1, 2);
        t.click (t.cell (5, 2), 1, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier);
        t.inspector().checkMapStatus();
    };
    selectFirstTwo();
    ASSERT_EQ (t.grid().getSelection().size(), 2u);

    // The field is bound to its parameter both ways.
    auto& field = *t.commands().insertVelocitySlider;
    // The way from the parameter to the field: the change flags the widget, the refresh hands over
    // the value and running messages lets it arrive. The way back, from typed text, needs
    // applyPendingChanges before the parameter holds the 101.
    t.list().setParameter (KVRiffCommandBar::insertVelocityId, 64.0f);
    t.list().flagWidgets (KVRiffCommandBar::insertVelocityId, nullptr);
    t.list().refreshFlaggedWidgets();
    kittest::runMessages (20);
    EXPECT_EQ ((int) field.getValue(), 64);
    field.entry.setText ("101", juce::sendNotificationSync);   // typed in
    t.list().applyPendingChanges();
    EXPECT_EQ ((int) t.list().getParameter (KVRiffCommandBar::insertVelocityId), 101);
    EXPECT_EQ (t.riffer().insertVelocity, 101);

    const int history = t.riffer().historyPosition;
    struct Case { const char* how; std::function<void()> fix; };
    // The button and the key must do the same. The button's click is delivered as a message, so
    // the messages have to run before the velocities are read.
    const Case cases[] = {
        { "button", [&] { t.commands().fixVelocityButton->triggerClick(); } },
        { "Shift+V", [&] { t.page->keyPressed (juce::KeyPress ('V', juce::ModifierKeys::shiftModifier, 'V')); } },
    };
    for (const auto& c : cases)
    {
        c.fix();
        kittest::runMessages (20);
        EXPECT_EQ (t.lane (2).front().velocity, 101) << c.how;
        EXPECT_EQ (std::next (t.lane (2).begin())->velocity, 101) << c.how;
        EXPECT_EQ (t.lane (2).back().velocity, 33) << c.how;
        EXPECT_EQ ((int) t.inspector().velocitySlider->getValue(), 101) << c.how;
        // One undo has to bring back both old velocities, 90 and 20, and return the history to
        // where the loop began, so the second case starts from the same state as the first.
        t.grid().editOperation (KVRiffMapV2::undoOp);
        EXPECT_EQ (t.lane (2).front().velocity, 90) << c.how;
        EXPECT_EQ (std::next (t.lane (2).begin())->velocity, 20) << c.how;
        EXPECT_EQ (t.riffer().historyPosition, history) << c.how;
        selectFirstTwo();   // undo may replace the notes
        ASSERT_EQ (t.grid().getSelection().size(), 2u);
    }
}

// The host's tempo label and the riff's tempo field exclude each other, and the sync parameter
// chooses between them. It can change from outside, as in the loop, or by the page's own button;
// both ways must end in the same display.
TEST (RiffPage, SyncSwitchChoosesTheTempoShownBothWays)
{
    RiffPage t;
    auto& bar = t.commands();
    t.list().bpm = 97.6;
    for (float value : { 1.0f, 0.0f, 1.0f })
    {
        t.list().setParameter (KVRiffCommandBar::syncId, value);   // the host or a MIDI switch
        t.list().flagWidgets (KVRiffCommandBar::syncId, nullptr);
        t.list().refreshFlaggedWidgets();
        kittest::runMessages (20);
        EXPECT_EQ (bar.syncButton->getToggleState(), value > 0.5f);
        EXPECT_EQ (bar.hostTempoLabel->isVisible(), value > 0.5f);
        EXPECT_EQ (bar.riffTempoSlider->isVisible(), value < 0.5f);
    }
    bar.refresh();
    // The host's tempo of 97.6 is cut to 97 and not rounded up.
    EXPECT_EQ (bar.hostTempoLabel->getText(), "97");
    // The loop ends with sync on, so this click turns it off. The parameter changes only after
    // messages have run and the pending changes are applied.
    bar.syncButton->triggerClick();   // the page's own switch
    kittest::runMessages (20);
    t.list().applyPendingChanges();
    EXPECT_EQ (t.list().getParameter (KVRiffCommandBar::syncId), 0.0f);
    EXPECT_TRUE (bar.riffTempoSlider->isVisible());
}

// The tempo is held between 1 and 300. The riffer's step is the host's tempo divided by the
// riff's, so 120 against 300 gives 0.4, and the lower limit keeps a request of 0 from becoming a
// division by zero.
TEST (RiffPage, RiffTempoStaysWithinItsRangeAndTimesTheRiffer)
{
    struct Case { int asked, kept; };
    for (const auto& c : { Case { 0, 1 }, Case { -20, 1 }, Case { 90, 90 }, Case { 500, 300 } })
    {
        RiffPage t;
        t.list().setParameter (KVRiffCommandBar::syncId, 0.0f);
        t.list().bpm = 120.0;
        t.commands().setRiffTempo (c.asked);
        EXPECT_EQ (t.riffer().editedRiff->tempo, c.kept) << c.asked;
        EXPECT_DOUBLE_EQ (t.riffer().step, 120.0 / c.kept) << c.asked;
        EXPECT_EQ (t.commands().riffTempoSlider->getValue(), (double) c.kept);
    }
}

// Writes to a new file and over an old one, and both must read back as MIDI. When the target
// cannot be replaced, nothing of it may be lost and the failure is reported once. Three entries
// remain in the folder: the two exports and the blocked one, so no half-written file is left
// beside them.
TEST (RiffPage, ExportReplacesItsTargetInOneStepAndReportsFailure)
{
    RiffPage t;
    t.riffer().addNote (0, 2, 3, 90, false)->end = 3;
    juce::StringArray failures;
    t.page->reportFailure = [&] (const juce::String& title, const juce::String&) { failures.add (title); };
    juce::TemporaryFile folderFile { "" };
    const auto folder = folderFile.getFile();
    ASSERT_TRUE (folder.createDirectory());

    const auto fresh = folder.getChildFile ("new.mid");
    EXPECT_TRUE (t.page->exportMidiTo (fresh));
    const auto existing = folder.getChildFile ("old.mid");
    ASSERT_TRUE (existing.replaceWithText ("an older export"));
    EXPECT_TRUE (t.page->exportMidiTo (existing));
    for (const auto& f : { fresh, existing })
    {
        juce::FileInputStream in (f);
        juce::MidiFile midi;
        EXPECT_TRUE (midi.readFrom (in)) << f.getFileName();
    }
    // A target that cannot be replaced (a folder with something in it) stays as it was.
    const auto blocked = folder.getChildFile ("blocked.mid");
    ASSERT_TRUE (blocked.getChildFile ("inside.txt").create());
    EXPECT_FALSE (t.page->exportMidiTo (blocked));
    EXPECT_TRUE (blocked.getChildFile ("inside.txt").existsAsFile());
    EXPECT_EQ (failures, juce::StringArray ("Export Midi"));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3) << "no temporary file is left";

    // The riffer's own file as the target changes nothing.
    const juce::File own (t.riffer().generateFile());
    EXPECT_TRUE (t.page->exportMidiTo (own));
    EXPECT_TRUE (own.existsAsFile());
    folder.deleteRecursively();
}

TEST (RiffPage, ImportTakesOnlyMidiFilesAndNeverWhilePlaying)
{
    RiffPage t;
    juce::TemporaryFile folderFile { "" };
    const auto folder = folderFile.getFile();
    ASSERT_TRUE (folder.createDirectory());
    const auto song = writeOneNoteSong (folder);
    ASSERT_TRUE (song.existsAsFile());
    const auto disguised = folder.getChildFile ("song.mid.txt");
    // The copy holds the same MIDI bytes as the song, so its refusal can only come from its name.
    ASSERT_TRUE (song.copyFileTo (disguised));

    t.riffer().addNote (9, 4, 1, 90, false);
    EXPECT_FALSE (t.page->importMidiFile (disguised));
    EXPECT_EQ (t.lane (4).size(), 1u);
    EXPECT_TRUE (t.page->importMidiFile (song));
    EXPECT_TRUE (t.riffer().editedRiff->saved);
    // Counts over the six string lanes: a single note means the import replaced the old one on
    // lane 4 instead of adding to it.
    int notes = 0;
    for (int l = 0; l < 6; ++l)
        notes += (int) t.lane (l).size();
    EXPECT_EQ (notes, 1);
    folder.deleteRecursively();
}

// Follows an edit made in the inspector through to the sound. The page gets the controller here
// because its play button sends its command through the controller's queue and would not reach the
// processor otherwise.
TEST (RiffGrid, AnEditInTheInspectorPlaysThroughTheProcessor)
{
    RiffPage t (true);
    t.fixture.prepare (44100.0);
    NoteSpy spy (t.fixture.processor->getInstrument());
    t.riffer().addNote (0, 3, 2, 90, false)->end = 3;
    t.riffer().riffModified();
    t.select (0, 3);
    t.inspector().pitchBox->setSelectedItemIndex (9, juce::sendNotificationSync);

    // One block runs with the edit in place before the spy is cleared, so the list afterwards
    // holds only what playback adds. The first note must be lane 3 at fret 9, the item just
    // chosen, and not the original fret 2.
    t.fixture.process (512);
    spy.played.clear();
    t.commands().playButton->triggerClick();   // the page's play switch, through the controller's queue
    kittest::runMessages (20);
    EXPECT_FALSE (t.grid().editEnabled) << "a playing riff cannot be edited";
    for (int i = 0; i < 40; ++i)
        t.fixture.process (512);
    ASSERT_FALSE (spy.played.empty());
    EXPECT_EQ (spy.played.front(), std::make_pair (3, 9));
}

// A strum plays the strings whose notes begin on the same step as it does; -1 marks a string that
// is not struck. Lane 3 covers step 4 but began at 2, so it rings on and is left out. With a
// string count of 2 the entries above it stay at -1.
TEST (RiffPage, AStrumAuditionStrumsTheStringsThatBeginWithIt)
{
    RiffPage t;
    // Builds the note in a lambda that runs at once and returns its address inside the list. The
    // address stays good while string notes are added, because those go into other lists.
    auto* strum = [&] {
        KVRiffNote n;
        n.kind = KVRiffNote::strumNote;
        n.lane = KVRiffer::strumLane;
        n.begin = 4;
        n.end = 7;
        n.downStroke = true;
        n.velocity = 99;
        n.strumTime = 40;
        t.riffer().editedRiff->lanes[KVRiff::strumList].push_back (n);
        return &t.riffer().editedRiff->lanes[KVRiff::strumList].back();
    }();
    struct Case { int lane, begin, end, fret; };
    for (const auto& c : { Case { 0, 4, 4, 3 }, Case { 1, 4, 6, 5 }, Case { 2, 4, 4, 0 }, Case { 3, 2, 5, 7 },
                           Case { 4, 5, 5, 2 } })
        t.riffer().addNote (c.begin, c.lane, c.fret, 90, false)->end = c.end;
    // Strings 0..2 begin with the strum; 3 began earlier, 4 begins later, 5 is silent.
    EXPECT_EQ (KVRiffPanelV3::strumFrets (*t.riffer().editedRiff, *strum, 6),
               (std::array<int32_t, 6> { 3, 5, 0, -1, -1, -1 }));
    EXPECT_EQ (KVRiffPanelV3::strumFrets (*t.riffer().editedRiff, *strum, 2),
               (std::array<int32_t, 6> { 3, 5, -1, -1, -1, -1 }));

    RiffPage played (true);
    played.fixture.prepare (44100.0);
    // The notes are copied into a second page that has a controller. The strum passed on must be
    // the one in that page's own riff, hence the new pointer taken from it.
    played.riffer().editedRiff->lanes = t.riffer().editedRiff->lanes;
    auto* own = &played.riffer().editedRiff->lanes[KVRiff::strumList].back();
    played.page->onRiffStrumClicked (nullptr);   // nothing selected: nothing strummed
    played.fixture.process (512);
    auto* strummer = played.riffer().vodivuzi;
    ASSERT_NE (strummer, nullptr);
    EXPECT_FALSE (strummer->isOn());
    played.page->onRiffStrumClicked (own);
    // The request takes effect with the next processed block, so the strummer is looked at only
    // after one has run.
    played.fixture.process (512);
    EXPECT_TRUE (strummer->isOn());
    const auto& chord = strummer->currentChord();
    EXPECT_EQ (std::vector<int> (chord.frets, chord.frets + 6), (std::vector<int> { 3, 5, 0, -1, -1, -1 }));
    EXPECT_EQ (played.riffer().clickVelocity, 99);
    EXPECT_TRUE (played.riffer().clickDownStroke);
}

// The chosen tool is only the starting point. With select chosen, the ends of a note give the
// length tool, and modifiers switch to move, copy, draw or split. With draw chosen, a note under
// the mouse turns it into the length tool. Move, erase, split and glue keep their tool in the
// cases listed, whatever lies under the mouse.
TEST (RiffGrid, TheToolInForceAndItsCursorFollowTheChosenToolTheModifiersAndWhereTheMouseIs)
{
    RiffPage t;
    t.riffer().addNote (4, 2, 3, 90, false)->end = 6;   // x 136 to 237; inside from 148 to 225
    const float y = t.cell (4, 2).y;
    enum Where { empty, inside, leftEdge, rightEdge };
    // 425 is the centre of the empty step 12, and 180 lies well inside the note. 147 and 226 are
    // the nearest pixels that still belong to its start and end zones, so an edge moved by a pixel
    // or two would show.
    const float xs[] = { 34 * 12 + 17, 180, 147, 226 };
    const auto none = juce::ModifierKeys(), shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier),
               alt = juce::ModifierKeys (juce::ModifierKeys::altModifier),
               cmdAlt = juce::ModifierKeys (juce::ModifierKeys::commandModifier | juce::ModifierKeys::altModifier),
               altShift = juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier),
               cmdShift = juce::ModifierKeys (juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);
    using G = KVRiffMapV2;
    struct Case { const char* name; int chosen; juce::ModifierKeys mods; Where where; int tool; };
    const Case cases[] = {
        { "select, empty cell", G::selectTool, none, empty, G::selectTool },
        { "select, inside a note", G::selectTool, none, inside, G::selectTool },
        { "select, at a note's start", G::selectTool, none, leftEdge, G::lengthTool },
        { "select, at a note's end", G::selectTool, none, rightEdge, G::lengthTool },
        { "shift over a note", G::selectTool, shift, inside, G::moveTool },
        { "shift over nothing", G::selectTool, shift, empty, G::moveTool },
        { "alt over a note", G::selectTool, alt, inside, G::copyMoveTool },
        { "alt over nothing", G::selectTool, alt, empty, G::drawTool },
        { "cmd+alt", G::selectTool, cmdAlt, empty, G::splitTool },
        { "alt+shift", G::selectTool, altShift, inside, G::selectTool },
        { "cmd+shift inside", G::selectTool, cmdShift, inside, G::selectTool },
        { "cmd+shift at the end", G::selectTool, cmdShift, rightEdge, G::lengthTool },
        { "draw, empty cell", G::drawTool, none, empty, G::drawTool },
        { "draw over a note", G::drawTool, none, inside, G::lengthTool },
        { "draw at a note's start", G::drawTool, none, leftEdge, G::lengthTool },
        { "move over a note", G::moveTool, none, inside, G::moveTool },
        { "move at a note's end", G::moveTool, none, rightEdge, G::moveTool },
        { "erase over a note", G::eraseTool, none, inside, G::eraseTool },
        { "erase with alt", G::eraseTool, alt, empty, G::eraseTool },
        { "split over nothing", G::splitTool, none, empty, G::splitTool },
        { "glue over a note", G::glueTool, shift, inside, G::glueTool },
    };
    auto& grid = t.grid();
    for (const auto& c : cases)
    {
        // One grid serves all the cases, so tool, modifiers and position are set anew each time.
        // The modifiers come before the move, which then settles the tool in force.
        grid.setChosenTool (c.chosen);
        grid.modifierKeysChanged (c.mods);
        const juce::Point<float> at (xs[c.where], y);
        grid.mouseMove (kittest::mouse (grid, at, c.mods, at));
        EXPECT_EQ (grid.getActiveTool(), c.tool) << c.name;
        const auto cursor = grid.getMouseCursor();
        EXPECT_TRUE (cursor == grid.getToolCursor (c.tool)) << c.name;
        if (c.tool == G::selectTool)
        {
            EXPECT_TRUE (cursor == juce::MouseCursor::NormalCursor) << c.name;
        }
        else if (c.tool == G::lengthTool)
        {
            EXPECT_TRUE (cursor == juce::MouseCursor::LeftRightResizeCursor) << c.name;
        }
        else
        {
            // Compares the cursor with those of all eight tools, so two tools that share a cursor
            // would fail here.
            for (int other = 0; other < 8; ++other)   // every other tool has a cursor of its own
                EXPECT_EQ (cursor == grid.getToolCursor (other), other == c.tool) << c.name << " vs " << other;
        }
    }
}

// The hot spot is the pixel of the cursor that acts, so it has to lie on the visible tip of the
// picture. If a picture is redrawn, its hot spot must be moved along with it.
TEST (RiffGrid, ToolCursorPicturesMarkTheirHotSpots)
{
    using G = KVRiffMapV2;
    struct Case { int tool; int x, y; };
    const Case cases[] = { { G::moveTool, 13, 13 }, { G::drawTool, 7, 20 }, { G::eraseTool, 9, 17 },
                           { G::copyMoveTool, 7, 6 }, { G::splitTool, 5, 6 }, { G::glueTool, 7, 16 } };
    for (const auto& c : cases)
    {
        const auto picture = G::cursorPicture (c.tool);
        ASSERT_NE (picture.symbol, nullptr) << c.tool;
        EXPECT_EQ (juce::Point<int> (picture.hotX, picture.hotY), juce::Point<int> (c.x, c.y)) << c.tool;
        const auto image = KVPictures::get (picture.symbol);
        ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 26, 26)) << picture.symbol;
        // The point that acts is drawn: the picture is not blank at its hot spot.
        int alpha = 0;
        // Looks at the pixel and its eight neighbours and takes the strongest, so a tip with soft
        // edges still passes when its exact pixel is faint.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                alpha = std::max (alpha, (int) image.getPixelAt (c.x + dx, c.y + dy).getAlpha());
        EXPECT_GT (alpha, 128) << picture.symbol;
    }
    // These two tools use the system's own cursors, so they have no picture to offer.
    for (int tool : { G::selectTool, G::lengthTool })
        EXPECT_EQ (G::cursorPicture (tool).symbol, nullptr) << tool;
}

TEST (RiffGrid, MenuItemsCarryTheirIcons)
{
    RiffPage t;
    // Returns how many items a menu has, separators left out, and the names of those without a
    // proper icon. A failure then names the item, and the count catches one that has disappeared.
    auto iconsOf = [] (const juce::PopupMenu& menu)
    {
        juce::StringArray missing;
        int items = 0;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                continue;
            ++items;
            auto* icon = dynamic_cast<juce::DrawableImage*> (item.image.get());
            if (icon == nullptr || icon->getImage().getBounds() != juce::Rectangle<int> (0, 0, 26, 52))
                missing.add (item.text);
        }
        return std::make_pair (items, missing.joinIntoString (", "));
    };
    const auto edit = iconsOf (t.grid().editMenu);
    EXPECT_EQ (edit.first, 9);
    EXPECT_EQ (edit.second, "");
    const auto file = iconsOf (KVRiffCommandBar::makeFileMenu());
    EXPECT_EQ (file.first, 6);
    EXPECT_EQ (file.second, "");
    // The length tool is the exception: it comes into force over a note and has no button on the
    // page, so it needs no icon.
    for (int tool = 0; tool < 8; ++tool)
        EXPECT_EQ (KVRiffMapV2::toolIcon (tool).isValid(), tool != KVRiffMapV2::lengthTool) << tool;
}

// The host's tempo label and the riff's tempo field share one place, which works because only one
// of them is visible at a time. The tool buttons follow each other every 29 pixels from x 263, so
// the sixth stands at 408.
TEST (RiffPage, BottomBarAndMeasureRowStandWhereTheLayoutPutsThem)
{
    RiffPage t;
    auto& p = *t.page;
    auto& bar = t.commands();
    const std::pair<juce::Component*, juce::Rectangle<int>> placed[] = {
        { &p.getNameLabel(), { 0, 11, 1250, 40 } },
        { &p.getViewer(), { 40, 49, 1168, 165 } },
        { &p.getMeasuresSlider(), { 48, 220, 30, 15 } },
        { bar.exportButton.get(), { 144, 255, 26, 26 } },
        { bar.fileButton.get(), { 180, 255, 26, 26 } },
        { &p.getEditButton(), { 216, 255, 26, 26 } },
        { &p.getToolButton (0), { 263, 255, 26, 26 } },
        { &p.getToolButton (1), { 292, 255, 26, 26 } },
        { &p.getToolButton (5), { 408, 255, 26, 26 } },
        { bar.feedbackButton.get(), { 455, 255, 26, 26 } },
        { bar.metronomeButton.get(), { 491, 255, 26, 26 } },
        { bar.insertVelocityIcon.get(), { 527, 255, 26, 26 } },
        { bar.insertVelocitySlider.get(), { 554, 255, 60, 26 } },
        { bar.fixVelocityButton.get(), { 615, 255, 26, 26 } },
        { &p.getDiceButton(), { 662, 255, 26, 26 } },
        { &p.getLegatoButton(), { 698, 255, 26, 26 } },
        { &p.getRestrictButton(), { 734, 255, 26, 26 } },
        { bar.playButton.get(), { 791, 255, 26, 26 } },
        { bar.syncButton.get(), { 837, 255, 26, 26 } },
        { bar.tempoIcon.get(), { 894, 255, 26, 26 } },
        { bar.hostTempoLabel.get(), { 921, 255, 60, 26 } },
        { bar.riffTempoSlider.get(), { 921, 255, 60, 26 } },
        { &p.getTimeSignatureBox(), { 984, 255, 60, 26 } },
        { &p.getQuantizeBox(), { 1047, 255, 60, 26 } },
    };
    for (auto [widget, bounds] : placed)
        EXPECT_EQ (widget->getBounds(), bounds) << bounds.toString();
    for (int i = 0; i < KVRiffPanelV3::numToolButtons; ++i)
        EXPECT_EQ (p.getToolButton (i).getX(), 263 + 29 * i) << i;

    // Another height moves the measure row and the bottom bar with the page's bottom; the top rows stay.
    t.page->changeMeasures (8);
    // The new height moves the measure row from 220 to 260 and the bottom bar from 255 to 295, so
    // both keep their distance to the lower edge.
    p.setSize (1250, 330);
    EXPECT_EQ (p.getMeasuresSlider().getY(), 260);
    EXPECT_EQ (p.getMeasureButton (1).getY(), 260);
    for (auto [widget, bounds] : placed)
    {
        // Picks the widgets of the bottom bar by their first y. A widget placed at another height
        // is not checked here after the resize.
        if (bounds.getY() == 255)
        {
            EXPECT_EQ (widget->getBounds(), bounds.withY (295)) << bounds.toString();
        }
    }
    EXPECT_EQ (p.getNameLabel().getBounds(), juce::Rectangle<int> (0, 11, 1250, 40));
    EXPECT_EQ (t.inspector().pitchBox->getY(), 23);
}

TEST (RiffPage, ToolButtonsChooseTheGridsToolAndLightTheChosenOne)
{
    RiffPage t;
    // Writes the buttons as a row of 0 and 1, so one comparison shows both that the right one is
    // lit and that the others are dark.
    auto lit = [&]
    {
        juce::String on;
        for (int i = 0; i < KVRiffPanelV3::numToolButtons; ++i)
            on << (t.page->getToolButton (i).getToggleState() ? "1" : "0");
        return on;
    };
    EXPECT_EQ (lit(), "100000");
    const char* const expected[] = { "100000", "010000", "001000", "000100", "000010", "000001" };
    for (int i = 0; i < KVRiffPanelV3::numToolButtons; ++i)
    {
        t.page->getToolButton (i).triggerClick();
        kittest::runMessages (20);
        EXPECT_EQ (t.grid().getChosenTool(), KVRiffPanelV3::toolOfButton[i]) << i;
        EXPECT_EQ (lit(), expected[i]) << i;
    }
    // Key 3 on the grid chooses Split, the fifth button.
    t.grid().keyPressed (juce::KeyPress ('3'));
    kittest::runMessages (50);
    EXPECT_EQ (t.grid().getChosenTool(), KVRiffMapV2::splitTool);
    EXPECT_EQ (lit(), "000010");
}

// Resizing the grid at each value of a drag would fill the history, so the riff keeps its 2
// measures until the release and then takes the final count. How far 30 pixels move the value is
// left open; the test reads the result and compares the riff with it.
TEST (RiffPage, DraggingTheMeasureCountChangesTheRiffOnceWhenReleased)
{
    RiffPage t;
    auto& field = t.page->getMeasuresSlider();
    const juce::Point<float> down (15.0f, 7.0f);
    field.mouseDown (kittest::mouse (field, down, juce::ModifierKeys::leftButtonModifier, down));
    for (float dy : { 10.0f, 20.0f, 30.0f })
    {
        const auto at = down.translated (0.0f, -dy);
        field.mouseDrag (kittest::mouse (field, at, juce::ModifierKeys::leftButtonModifier, down, true));
        EXPECT_EQ (t.riffer().editedRiff->measures, 2) << dy;   // the grid keeps its length while dragging
    }
    EXPECT_GT (field.getValue(), 2.0);
    const int dragged = (int) field.getValue();
    field.mouseUp (kittest::mouse (field, down.translated (0.0f, -30.0f), {}, down, true));
    EXPECT_EQ (t.riffer().editedRiff->measures, dragged);
    EXPECT_EQ (t.grid().getStepCount(), 16 * dragged);
    t.grid().editOperation (KVRiffMapV2::undoOp);   // one undo step for the whole drag
    EXPECT_EQ (t.riffer().editedRiff->measures, 2);
}

namespace
{
/** The centre of a cell in any lane of the grid (six strings, with the strum lane). */
juce::Point<float> anyCell (int step, int lane)
{
    // Uses the layout with the strum lane shown. The FX and strum lanes get their own lines, 122
    // and 134, which are their tops of 117 and 129 plus the same 5 pixels as for a string.
    const int y = lane == KVRiffer::fxLane ? 122 : lane == KVRiffer::strumLane ? 134 : KVRiffMapV2::noteTopY (lane, 6, true) + 5;
    return { (float) (34 * step + 17), (float) y };
}

// Adds a strum without committing it. The root counts semitones from C, so 9 is A, and -1 stands
// for an unknown chord; type 0 is major and 1 is minor. The end step is included.
KVRiffNote& strumNote (KVRiffer& riffer, int begin, int end, int root, int type, bool down)
{
    auto* n = riffer.addNote (begin, KVRiffer::strumLane, -1, 90, false);
    n->end = end;
    n->chordRoot = root;
    n->chordType = type;
    n->downStroke = down;
    return *n;
}

/** One press, the drag events in order, and the release, as the mouse gives them. */
void gesture (KVRiffMapV2& grid, juce::Point<float> from, std::vector<juce::Point<float>> through,
              juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    grid.mouseMove (kittest::mouse (grid, from, {}, from));
    grid.mouseDown (kittest::mouse (grid, from, mods, from));
    // Remembers the last drag position, so the release happens where the drag ended. With no drag
    // events the release falls on the place of the press and counts as a click.
    auto at = from;
    for (auto p : through)
    {
        grid.mouseDrag (kittest::mouse (grid, p, mods, from, true));
        at = p;
    }
    grid.mouseUp (kittest::mouse (grid, at, {}, from, ! through.empty()));
}
} // namespace

// Each marker belongs to one row above the lanes: bends and vibrato at y 7, articulations and
// legato at y 21. Articulation and bend markers start at the left of their step, such as 34 * 9 =
// 306. Legato and vibrato markers start in the middle, such as 34 * 11 + 17 = 391.
TEST (RiffGrid, MarkersAboveTheLanesShowArticulationsLegatoBendsAndVibrato)
{
    RiffPage t;
    auto& r = t.riffer();
    auto note = [&] (int step, int lane) -> KVRiffNote& { return *r.addNote (step, lane, 3, 90, false); };
    // Palm mutes at steps 1, 3 and 5 run on over the empty steps between them
    // and end where a plain note follows at 7.
    note (1, 0).articulation = 2;
    note (3, 1).articulation = 2;
    note (5, 0).articulation = 2;
    note (7, 0);
    note (9, 2).articulation = 1;   // a lone natural harmonic: no run
    note (11, 2).legato = 2;        // hammer-on
    note (13, 3).articulation = 3;
    note (15, 3).legato = 1;        // slide
    note (17, 3).legato = 3;        // slide out
    note (19, 4).setBendType (1);
    note (21, 4).setBendType (2);
    note (23, 4).setBendType (3);
    note (25, 5).vibratoPercentage = 40;
    // A vibrato of 0 counts as none, so this note must not add a marker. The count of pictures
    // below would show it.
    note (27, 5).vibratoPercentage = 0;
    strumNote (r, 29, 29, 0, 0, true).articulation = 2;   // a palm-muted strum marks its step too
    t.grid().setSize (1088, 165);

    const auto list = kittest::DrawList::of (t.grid());
    using P = juce::Point<float>;
    using Places = std::vector<P>;
    const std::pair<const char*, Places> expected[] = {
        { "riffMarkerPM", { P (34, 21), P (986, 21) } },   // one marker per run
        { "riffMarkerNH", { P (306, 21) } },
        { "riffMarkerSI", { P (442, 21) } },
        { "riffMarkerHammerOn", { P (391, 21) } },
        { "riffMarkerLegatoSlide", { P (527, 21) } },
        { "riffMarkerSlideOut", { P (595, 21) } },
        { "riffMarkerBend", { P (646, 7) } },
        { "riffMarkerBendRelease", { P (714, 7) } },
        { "riffMarkerRelease", { P (782, 7) } },
        { "riffMarkerVibrato", { P (867, 7) } },
    };
    for (auto& [symbol, places] : expected)
    {
        const auto picture = KVPictures::get (symbol);
        ASSERT_TRUE (picture.isValid()) << symbol;
        EXPECT_EQ (list.placesOf (picture), places) << symbol;
    }
    // Beside the markers only the FX and strum lane lines are pictures.
    const size_t laneLines = list.placesOf (KVPictures::get ("riffFxLaneLine")).size()
                           + list.placesOf (KVPictures::get ("riffStrumLaneLine")).size();
    EXPECT_EQ (laneLines, 2u);
    // Two palm-mute markers and nine single ones. A count above 11 would mean a marker for each
    // note of the run or for a plain note.
    EXPECT_EQ (list.pictures.size() - laneLines, 11u) << "no other pictures";

    // The palm-mute run: dashes along y 27 from step 1 to step 5, closed by a bar after step 5.
    const juce::Colour runColour (0xFFD2D2D2);
    // The closing bar stands at 34 * 5 + 30 = 200, near the end of step 5, the last muted step. It
    // does not reach the plain note on step 7.
    const auto runBars = list.fillsIn ({ 34 * 5 + 30, 23, 1, 8 }, runColour);
    ASSERT_EQ (runBars.size(), 1u);
    EXPECT_EQ (runBars.front().bounds, juce::Rectangle<float> (200, 23, 1, 8));
    const auto dashes = list.fillsIn ({ 0, 26, 34 * 5 + 29, 2 }, runColour);
    ASSERT_FALSE (dashes.empty());
    float left = 1e9f, right = -1e9f;
    for (auto& d : dashes)
    {
        left = juce::jmin (left, d.bounds.getX());
        right = juce::jmax (right, d.bounds.getRight());
        EXPECT_LT (d.bounds.getWidth(), 6.0f) << "dashed, not one line";
    }
    // The dashes begin at about 54, which is 20 pixels after the start of step 1 and leaves room
    // for the marker. They must stop before the bar at 200.
    EXPECT_NEAR (left, 54.0f, 0.5f);
    EXPECT_GT (right, 189.0f);   // the last dash ends where the pattern runs out before step 5's end
    EXPECT_LE (right, 198.5f);
    // Searches the full width for the colour of the run. Finding just the dashes and one bar
    // proves that the lone harmonic and the muted strum at step 29 draw no run of their own.
    EXPECT_EQ (list.fillsIn ({ 0, 23, 1088, 8 }, runColour).size(), dashes.size() + 1) << "only the one run";
}

// A strum is labelled with its chord only if strings sound under it; otherwise it shows "X". The
// strings' texts are staggered to show the direction of the stroke.
TEST (RiffGrid, StrumNotesShowTheirChordAndStaggerTheirStringsTexts)
{
    RiffPage t;
    auto& r = t.riffer();
    t.grid().noteDisplayType = 0;      // frets
    strumNote (r, 4, 6, 9, 1, true);   // A minor, down
    for (auto [lane, fret] : { std::pair { 1, 0 }, { 2, 2 }, { 3, 2 }, { 4, 1 }, { 5, 0 } })
        r.addNote (4, lane, fret, 90, false);
    strumNote (r, 12, 14, 0, 0, false);   // C major, up
    for (auto [lane, fret] : { std::pair { 1, 3 }, { 2, 2 }, { 3, 0 }, { 4, 1 } })
        r.addNote (12, lane, fret, 90, false);
    strumNote (r, 20, 21, 7, 0, true);   // nothing under it
    strumNote (r, 26, 28, 9, 12, true);  // A minor add 9
    r.addNote (26, 0, 5, 90, false);
    t.grid().setSize (1088, 165);

    const auto list = kittest::DrawList::of (t.grid());
    auto strumText = [&] (int step, int steps) { return list.textIn ({ 34.0f * step, 129, 34.0f * steps, 12 }); };
    EXPECT_EQ (strumText (4, 3), "Am");
    EXPECT_EQ (strumText (12, 3), "C");
    EXPECT_EQ (strumText (20, 2), "X");
    EXPECT_EQ (strumText (26, 3), "Am(9)");

    // A down strum shifts each higher string's text one pixel further right, an up strum the other way.
    struct Case { int step, lane; const char* text; int offset; };
    // The text starts 4 pixels into the cell plus the offset. For a down strum the offset is lane
    // - 1, for an up strum 5 - lane, so lane 4 stands at 3 going down and at 1 going up.
    for (auto c : { Case { 4, 1, "0", 0 }, Case { 4, 2, "2", 1 }, Case { 4, 3, "2", 2 }, Case { 4, 4, "1", 3 },
                    Case { 4, 5, "0", 4 }, Case { 12, 1, "3", 4 }, Case { 12, 2, "2", 3 }, Case { 12, 3, "0", 2 },
                    Case { 12, 4, "1", 1 } })
    {
        const juce::Rectangle<float> area (34.0f * c.step, (float) KVRiffMapV2::noteTopY (c.lane, 6, true), 34, 12);
        EXPECT_EQ (list.textIn (area), c.text) << c.step << "/" << c.lane;
        EXPECT_FLOAT_EQ (list.textXIn (area), 34.0f * c.step + 4 + c.offset) << c.step << "/" << c.lane;
    }
}

// One table checks the bargain between gestures and history. A gesture that changes something adds
// a single undo step and clears the saved flag, however many mouse events it took. One that ends
// where it began, or only selects, adds none and leaves the riff saved.
TEST (RiffGrid, EveryGestureThatChangesTheRiffIsOneUndoStepAndMarksItUnsaved)
{
    using G = KVRiffMapV2;
    using P = juce::Point<float>;
    struct Case
    {
        const char* name;
        int tool;
        std::function<void (KVRiffer&)> riff;
        std::function<void (RiffPage&)> act;
        int steps;
        std::function<bool (RiffPage&)> after;
    };
    // The note covers steps 4 to 6 on lane 2, and the point called inside is the middle of step 5,
    // clear of the zones at its ends.
    const auto plainNote = [] (KVRiffer& r) { r.addNote (4, 2, 5, 90, false)->end = 6; };
    const auto twoNotes = [] (KVRiffer& r)
    {
        r.addNote (4, 2, 5, 90, false)->end = 6;
        r.addNote (8, 2, 7, 90, false)->end = 9;
    };
    const auto inside = anyCell (5, 2);
    // Vertical drags change a value by one for each 20 pixels, so 40 pixels up turn fret 5 into 7
    // and a wiggle of 10 changes nothing. The move tool puts the note's begin on the step under
    // the mouse: grabbed at step 5 and dropped at step 9, it begins at 9. The rubber band ends at
    // x 330, inside the second note, so touching a note is enough to select it.
    const Case cases[] = {
        { "draw, dragged level", G::drawTool, {}, [] (RiffPage& t) { gesture (t.grid(), anyCell (1, 5), { anyCell (4, 5) }); }, 1,
          [] (RiffPage& t) { return t.lane (5).size() == 1 && t.lane (5).front().end == 4; } },
        { "draw, pressed only", G::drawTool, {}, [] (RiffPage& t) { gesture (t.grid(), anyCell (2, 5), {}); }, 1,
          [] (RiffPage& t) { return t.lane (5).size() == 1; } },
        { "draw, dragged up", G::drawTool, {}, [] (RiffPage& t) { gesture (t.grid(), anyCell (2, 5), { anyCell (2, 5) - P (0, 40) }); }, 1,
          [] (RiffPage& t) { return t.lane (5).size() == 1 && t.lane (5).front().fret == 2; } },
        { "double click", G::selectTool, {}, [] (RiffPage& t) { t.click (anyCell (3, 1), 2); }, 1,
          [] (RiffPage& t) { return t.lane (1).size() == 1; } },
        { "select click", G::selectTool, plainNote, [&] (RiffPage& t) { gesture (t.grid(), inside, {}); }, 0,
          [] (RiffPage& t) { return t.grid().getSelection().size() == 1; } },
        { "select, a small wiggle", G::selectTool, plainNote, [&] (RiffPage& t) { gesture (t.grid(), inside, { inside - P (0, 10) }); }, 0,
          [] (RiffPage& t) { return t.lane (2).front().fret == 5; } },
        { "select, fret dragged up", G::selectTool, plainNote, [&] (RiffPage& t) { gesture (t.grid(), inside, { inside - P (0, 40) }); }, 1,
          [] (RiffPage& t) { return t.lane (2).front().fret == 7; } },
        { "select, fret up and back", G::selectTool, plainNote,
          [&] (RiffPage& t) { gesture (t.grid(), inside, { inside - P (0, 40), inside }); }, 0,
          [] (RiffPage& t) { return t.lane (2).front().fret == 5; } },
        { "move", G::moveTool, plainNote, [&] (RiffPage& t) { gesture (t.grid(), inside, { anyCell (9, 2) }); }, 1,
          [] (RiffPage& t) { return t.lane (2).front().begin == 9 && t.lane (2).front().end == 11; } },
        { "move and back", G::moveTool, plainNote, [&] (RiffPage& t) { gesture (t.grid(), inside, { anyCell (9, 3), anyCell (4, 2) }); }, 0,
          [] (RiffPage& t) { return t.lane (2).size() == 1 && t.lane (2).front().begin == 4 && t.lane (3).empty(); } },
        { "copy move", G::selectTool, plainNote,
          [&] (RiffPage& t)
          {
              // The grid has to know about the held key before the press, because the helper's
              // first move carries no modifiers. It is released again afterwards, so the key does
              // not stay in force.
              t.grid().modifierKeysChanged (juce::ModifierKeys::altModifier);
              gesture (t.grid(), inside, { anyCell (13, 2) }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
              t.grid().modifierKeysChanged ({});
          },
          1, [] (RiffPage& t) { return t.lane (2).size() == 2; } },
        { "right edge dragged", G::selectTool, plainNote, [] (RiffPage& t) { gesture (t.grid(), P (34 * 6 + 28, 86), { P (34 * 9 + 20, 86) }); }, 1,
          [] (RiffPage& t) { return t.lane (2).front().end == 9; } },
        { "left edge dragged", G::selectTool, plainNote, [] (RiffPage& t) { gesture (t.grid(), P (34 * 4 + 5, 86), { P (34 * 2 + 5, 86) }); }, 1,
          [] (RiffPage& t) { return t.lane (2).front().begin == 2; } },
        { "split", G::splitTool, plainNote, [&] (RiffPage& t) { gesture (t.grid(), inside, {}); }, 1,
          [] (RiffPage& t) { return t.lane (2).size() == 2; } },
        { "glue", G::glueTool, twoNotes, [&] (RiffPage& t) { gesture (t.grid(), inside, {}); }, 1,
          [] (RiffPage& t) { return t.lane (2).size() == 1 && t.lane (2).front().end == 9; } },
        { "erase", G::eraseTool, plainNote, [&] (RiffPage& t) { gesture (t.grid(), inside, { inside + P (3, 0) }); }, 1,
          [] (RiffPage& t) { return t.lane (2).empty(); } },
        { "rubber band", G::selectTool, twoNotes, [] (RiffPage& t) { gesture (t.grid(), P (100, 50), { P (330, 100) }); }, 0,
          [] (RiffPage& t) { return t.grid().getSelection().size() == 2; } },
        { "FX sound dragged", G::selectTool, [] (KVRiffer& r)
          {
              auto* fx = r.addNote (4, KVRiffer::fxLane, -1, 90, false);
              fx->end = 6;
              fx->articulation = 0;
          },
          [] (RiffPage& t) { gesture (t.grid(), anyCell (5, KVRiffer::fxLane), { anyCell (5, KVRiffer::fxLane) - P (0, 20) }); }, 1,
          [] (RiffPage& t) { return t.lane (KVRiffer::fxLane).front().articulation == 1; } },
        { "chord root dragged", G::selectTool, [] (KVRiffer& r) { strumNote (r, 4, 6, 9, 1, true); },
          [] (RiffPage& t) { gesture (t.grid(), anyCell (5, KVRiffer::strumLane), { anyCell (5, KVRiffer::strumLane) - P (0, 20) }); }, 1,
          [] (RiffPage& t) { return t.lane (KVRiffer::strumLane).front().chordRoot == 10; } },
    };
    for (const auto& c : cases)
    {
        RiffPage t;
        if (c.riff)
            c.riff (t.riffer());
        // Starts the history anew with the prepared notes and leaves the riff marked as saved.
        // Without this, the undo would go back past them and the saved flag would tell nothing
        // about the gesture.
        t.riffer().riffInital (true);
        t.grid().setChosenTool (c.tool);
        // A full copy of the lanes, compared note by note after the undo, so a field that is not
        // restored shows up as well.
        const auto before = t.riffer().editedRiff->lanes;
        const int position = t.riffer().historyPosition;
        c.act (t);
        EXPECT_TRUE (c.after (t)) << c.name;
        EXPECT_EQ (t.riffer().historyPosition, position + c.steps) << c.name;
        EXPECT_EQ (t.riffer().editedRiff->saved, c.steps == 0) << c.name;
        if (c.steps == 1)
        {
            t.grid().editOperation (G::undoOp);
            EXPECT_EQ (t.riffer().editedRiff->lanes, before) << c.name << ": one undo step takes the whole gesture back";
        }
        else
            EXPECT_EQ (t.riffer().editedRiff->lanes, before) << c.name;
    }
}

// Each 20 pixels change the value by one, and with ctrl held it moves five times as fast: 40
// pixels turn fret 5 into 7, or into 15 with ctrl. Values stop at their limits: 21 + 3 ends at
// fret 22, sound 7 + 3 at 8, and 1 - 2 at 0.
TEST (RiffGrid, DraggingInsideANoteChangesItsFretSoundOrChord)
{
    using P = juce::Point<float>;
    struct Case { int lane; int start; float dy; bool ctrl; int expected; };
    const Case cases[] = {
        { 2, 5, -40, false, 7 },   { 2, 5, -40, true, 15 },  { 2, 5, 40, false, 3 },   { 2, 1, 60, false, 0 },
        { 2, 21, -60, false, 22 }, { KVRiffer::fxLane, 2, -20, false, 3 }, { KVRiffer::fxLane, 7, -60, false, 8 },
        { KVRiffer::strumLane, 9, -40, false, 11 }, { KVRiffer::strumLane, 1, 40, false, 0 },
    };
    for (const auto& c : cases)
    {
        RiffPage t;
        auto* n = c.lane == KVRiffer::strumLane ? &strumNote (t.riffer(), 4, 6, c.start, 1, true)
                                                : t.riffer().addNote (4, c.lane, c.start, 90, false);
        n->end = 6;
        // The dragged value lives in a different field for each kind of lane: the articulation for
        // FX notes, the chord root for strums and the fret for strings.
        if (c.lane == KVRiffer::fxLane)
            n->articulation = c.start;
        t.riffer().riffInital (true);
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | (c.ctrl ? juce::ModifierKeys::ctrlModifier : 0));
        const auto at = anyCell (5, c.lane);
        gesture (t.grid(), at, { at + P (0, c.dy) }, mods);
        const auto& moved = t.lane (c.lane).front();
        const int value = c.lane == KVRiffer::fxLane ? moved.articulation : c.lane == KVRiffer::strumLane ? moved.chordRoot : moved.fret;
        EXPECT_EQ (value, c.expected) << c.lane << " from " << c.start << " by " << c.dy;
    }

    // A new chord root rewrites the strings under the strum: A minor dragged up a tone is B minor.
    RiffPage t;
    auto& strum = strumNote (t.riffer(), 4, 6, 9, 1, true);
    // Writes the strings of the A minor chord under the strum first, so the drag has something to
    // rewrite.
    t.riffer().setChord (&strum, true);
    t.riffer().riffInital (true);
    const auto at = anyCell (5, KVRiffer::strumLane);
    gesture (t.grid(), at, { at - P (0, 40) });
    // Compares pitch classes and not frets, so it does not matter how the chord is laid out on the
    // strings. B minor consists of B, D and F sharp, which are 11, 2 and 6. A silent string gives
    // no note and is skipped.
    std::set<int> pitchClasses;
    for (int lane = 0; lane < 6; ++lane)
        if (auto* s = t.riffer().findCovering (lane, 4))
            pitchClasses.insert ((t.riffer().openNote (lane) + s->fret) % 12);
    EXPECT_EQ (pitchClasses, (std::set<int> { 11, 2, 6 }));
    // Only the strum itself stays selected, not the strings that were rewritten under it.
    EXPECT_EQ (t.grid().getSelection().size(), 1u);
}

// The FX and strum lanes lie below the strings, and a string note dropped there must not change
// its kind. It is held on the lowest string at the same pitch: 50 + 5 = 55 on the open 40 is fret
// 15.
TEST (RiffGrid, ANoteMovedBelowTheLowestStringStaysOnIt)
{
    struct Case { int lane, fret; int y; int expectedFret; };
    // G2 on the lowest string stays G2; G3 on the D string goes down to the lowest string at its pitch.
    const Case cases[] = { { 0, 3, 122, 3 }, { 0, 3, 134, 3 }, { 2, 5, 122, 15 }, { 1, 4, 140, 9 } };
    for (const auto& c : cases)
    {
        RiffPage t;
        t.riffer().addNote (4, c.lane, c.fret, 90, false)->end = 5;
        t.riffer().riffInital (true);
        const int pitch = t.riffer().openNote (c.lane) + c.fret;
        t.grid().setChosenTool (KVRiffMapV2::moveTool);
        gesture (t.grid(), anyCell (4, c.lane), { juce::Point<float> (34 * 8 + 17, (float) c.y) });
        ASSERT_EQ (t.lane (0).size(), 1u) << c.lane << " to y " << c.y;
        for (int lane = 1; lane < 6; ++lane)
            EXPECT_TRUE (t.lane (lane).empty()) << lane;
        EXPECT_EQ (t.lane (0).front().begin, 8);
        EXPECT_EQ (t.lane (0).front().fret, c.expectedFret);
        EXPECT_EQ (t.riffer().openNote (0) + t.lane (0).front().fret, pitch);
    }
}

// A copied strum without a chord takes its name from the notes that lie under it at the new place.
// The frets 3, 2, 0, 1, 0 from lane 1 upwards give C, E, G, C and E, so C major.
TEST (RiffGrid, PastingAStrumOfUnknownChordOntoAStrumReadsTheChordFromItsStrings)
{
    RiffPage t;
    strumNote (t.riffer(), 0, 1, -1, 0, true);
    // This strum is labelled A minor, unlike the strings under it. The root of 0 found after the
    // paste can therefore not have been left over from it.
    strumNote (t.riffer(), 8, 11, 9, 1, true);
    for (auto [lane, fret] : { std::pair { 1, 3 }, { 2, 2 }, { 3, 0 }, { 4, 1 }, { 5, 0 } })   // C major
        t.riffer().addNote (8, lane, fret, 90, false);
    t.riffer().riffInital (true);
    t.click (anyCell (0, KVRiffer::strumLane));
    t.grid().editOperation (KVRiffMapV2::copyOp);
    t.grid().mouseMove (kittest::mouse (t.grid(), anyCell (8, KVRiffer::strumLane), {}, anyCell (8, KVRiffer::strumLane)));
    t.grid().editOperation (KVRiffMapV2::pasteOp);
    auto* pasted = t.riffer().findCovering (KVRiffer::strumLane, 8);
    ASSERT_NE (pasted, nullptr);
    EXPECT_EQ (pasted->begin, 8);
    EXPECT_EQ (pasted->chordRoot, 0);
    EXPECT_EQ (pasted->chordType, 0);
}

// The time signature is not part of the undo history: changing it adds no step and the riff still
// counts as saved. 6/8 has six eighths, which makes 12 steps at 1/16.
TEST (RiffPage, TimeSignatureAndQuantizeKeepTheRiffSavedAndTheSelection)
{
    RiffPage t;
    t.riffer().addNote (4, 2, 5, 90, false)->end = 5;
    t.riffer().riffInital (true);
    const int position = t.riffer().historyPosition;

    t.page->getTimeSignatureBox().setSelectedId (4, juce::sendNotificationSync);   // 6/8
    EXPECT_EQ (t.riffer().timeSignature, 3);
    EXPECT_EQ (t.riffer().stepsPerMeasure, 12);
    EXPECT_EQ (t.riffer().historyPosition, position) << "no undo step";
    EXPECT_TRUE (t.riffer().editedRiff->saved);

    // Choosing the quantize in force again rewinds the clock and nothing more.
    t.select (4, 2);
    ASSERT_EQ (t.grid().getSelection().size(), 1u);
    ASSERT_EQ (t.page->getQuantizeBox().getSelectedId(), t.riffer().quantize + 1);
    // A combo box does not report the choice of the item it already shows, so the handler is
    // called directly. It must keep the selection, which a real change of quantize would have
    // reason to drop.
    t.page->getQuantizeBox().onChange();
    EXPECT_EQ (t.grid().getSelection().size(), 1u);
    EXPECT_EQ (t.riffer().historyPosition, position);
    EXPECT_TRUE (t.riffer().editedRiff->saved);
}

// The field reports many values during a drag, but only the release commits, and only if the tempo
// differs from the one before the press. The test compares the tempos by size, because the values
// depend on how the field turns pixels into steps.
TEST (RiffPage, ARiffTempoDragIsOneUndoStepAndMarksTheRiffUnsaved)
{
    RiffPage t;
    auto& field = *t.commands().riffTempoSlider;
    const int start = t.riffer().editedRiff->tempo;
    const int position = t.riffer().historyPosition;
    auto dragUp = [&] (std::initializer_list<float> steps)
    {
        const juce::Point<float> down (30.0f, 13.0f);
        const int committed = t.riffer().historyPosition;
        field.mouseDown (kittest::mouse (field, down, juce::ModifierKeys::leftButtonModifier, down));
        float last = 0.0f;
        for (float dy : steps)
        {
            field.mouseDrag (kittest::mouse (field, down.translated (0.0f, -dy), juce::ModifierKeys::leftButtonModifier, down, true));
            last = dy;
        }
        EXPECT_EQ (t.riffer().historyPosition, committed) << "nothing is committed while dragging";
        field.mouseUp (kittest::mouse (field, down.translated (0.0f, -last), {}, down, true));
    };
    dragUp ({ 2.0f, 5.0f, 8.0f });
    const int first = t.riffer().editedRiff->tempo;
    EXPECT_GT (first, start);
    EXPECT_EQ (t.riffer().historyPosition, position + 1);
    EXPECT_FALSE (t.riffer().editedRiff->saved);

    dragUp ({ 3.0f, 6.0f });
    const int second = t.riffer().editedRiff->tempo;
    EXPECT_GT (second, first);
    EXPECT_EQ (t.riffer().historyPosition, position + 2);

    // The drag passes through higher values and returns, so there is nothing to undo and the
    // position stays at two steps.
    dragUp ({ 3.0f, 0.0f });   // up and back: the tempo is where it was
    EXPECT_EQ (t.riffer().editedRiff->tempo, second);
    EXPECT_EQ (t.riffer().historyPosition, position + 2);

    t.grid().editOperation (KVRiffMapV2::undoOp);
    EXPECT_EQ (t.riffer().editedRiff->tempo, first);
    t.grid().editOperation (KVRiffMapV2::undoOp);
    EXPECT_EQ (t.riffer().editedRiff->tempo, start);
}

// The line picture is 1090 pixels wide and is repeated every 1088. Two measures need it once. Four
// measures make a grid of 64 * 34 + 1 = 2177 pixels, so a third picture at 2176 is needed for the
// last pixel.
TEST (RiffGrid, LaneLinePicturesBoundTheFxAndStrumLanesAcrossTheWholeGrid)
{
    RiffPage t;
    const auto fxLine = KVPictures::get ("riffFxLaneLine"), strumLine = KVPictures::get ("riffStrumLaneLine");
    ASSERT_TRUE (fxLine.isValid() && strumLine.isValid());
    EXPECT_EQ (fxLine.getBounds(), juce::Rectangle<int> (0, 0, 1090, 1));
    using P = juce::Point<float>;
    struct Case { int measures; std::vector<P> fx, strum; };
    for (const auto& c : std::vector<Case> {
             { 2, { P (0, 122) }, { P (0, 134) } },   // 32 steps fit the view
             { 4, { P (0, 122), P (1088, 122), P (2176, 122) }, { P (0, 134), P (1088, 134), P (2176, 134) } } })
    {
        t.page->changeMeasures (c.measures);
        const auto list = kittest::DrawList::of (t.grid());
        EXPECT_EQ (list.placesOf (fxLine), c.fx) << c.measures << " measures";
        EXPECT_EQ (list.placesOf (strumLine), c.strum) << c.measures << " measures";
    }
}

// The page relies on its background picture, so a flat fill would point to something painted over
// or under it. The drawing is recorded as a list of calls, which lets the test count pictures and
// find texts without comparing pixels.
TEST (RiffPage, PaintsItsBackgroundPictureAndReadableMeasureButtons)
{
    RiffPage t;
    auto& p = *t.page;
    const auto list = kittest::DrawList::of (p);
    const std::vector<juce::Point<float>> atTopLeft { { 0.0f, 0.0f } };
    EXPECT_EQ (list.placesOf (KVPictures::get ("riffPageBackground")), atTopLeft);
    EXPECT_EQ (list.placesOf (KVPictures::get ("riffSeparator")).size(), 5u);
    EXPECT_TRUE (list.fills.empty()) << "no flat fills under the picture";

    // An eight-measure riff shows buttons "1" and "5", readable on the dark measure row.
    p.changeMeasures (8);
    for (int i = 0; i < 2; ++i)
    {
        auto& button = p.getMeasureButton (i);
        ASSERT_TRUE (button.isVisible());
        EXPECT_EQ (button.getBounds().getWidth(), 29);
        const auto drawn = kittest::DrawList::of (button);
        EXPECT_EQ (drawn.textIn (button.getLocalBounds().toFloat().expanded (4.0f)), juce::String (4 * i + 1));
        EXPECT_NEAR (drawn.textXIn (button.getLocalBounds().toFloat()), 2.0f, 1.0f) << "text starts 2 pixels in";
        std::vector<legibility::Finding> findings;
        // The button is checked as it appears on the page, because whether its text can be read
        // depends on the row behind it.
        legibility::check (p, button, button.getBounds(), findings);
        EXPECT_TRUE (findings.empty()) << legibility::report (findings);
    }
    // Choosing one lights it from its strip's third frame; the others stay dark.
    p.getMeasureButton (1).setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (p.getMeasureButton (1).getToggleState());
    EXPECT_FALSE (p.getMeasureButton (0).getToggleState());
    // Frames count from 0, so 2 is the third.
    EXPECT_EQ (dynamic_cast<KVRadioButton&> (p.getMeasureButton (1)).currentFrame(), 2);
}

// Leaving and returning alone must not cost the user the selection. If the riff was rewritten in
// between, the selected notes may no longer exist, so the page has to drop them and read the notes
// and measure count again.
TEST (RiffPage, ComingBackToThePageKeepsTheSelectionUnlessTheRiffChangedMeanwhile)
{
    RiffPage t;
    auto& p = *t.page;
    p.setVisible (true);
    t.riffer().addNote (3, 2, 5, 90, false);
    t.select (3, 2);
    ASSERT_EQ (t.grid().getSelection().size(), 1u);

    p.setVisible (false);   // another page is chosen, then this one again
    p.setVisible (true);
    EXPECT_EQ (t.grid().getSelection().size(), 1u) << "nothing changed: the selection stays";

    // Meanwhile another page (a conversion) rewrote the riff: the page re-reads it.
    p.setVisible (false);
    t.riffer().editedRiff->clear();
    t.riffer().addNote (0, 1, 2, 80, false);
    t.riffer().editedRiff->measures = 8;
    // Tells the riffer that the riff was changed, as another page would do; the page finds out
    // when it is shown again.
    t.riffer().riffModified();
    p.setVisible (true);
    EXPECT_TRUE (t.grid().getSelection().empty());
    EXPECT_EQ ((int) p.getMeasuresSlider().getValue(), 8);
    EXPECT_TRUE (p.getMeasureButton (1).isVisible());
}

// Points between the widgets belong to nobody, so clicks there pass through the page. The points
// on widgets are the middle of the first tool button and of the quantize box.
TEST (RiffPage, ClicksOnThePageBackgroundReachNothingButItsWidgetsTakeTheirs)
{
    RiffPage t;
    auto& p = *t.page;
    p.setVisible (true);
    EXPECT_EQ (p.getComponentAt (juce::Point<int> (10, 150)), nullptr);
    EXPECT_EQ (p.getComponentAt (juce::Point<int> (1230, 270)), nullptr);
    EXPECT_EQ (p.getComponentAt (juce::Point<int> (263 + 13, 255 + 13)), &p.getToolButton (0));
    auto* hit = p.getComponentAt (juce::Point<int> (1047 + 30, 255 + 13));
    // A combo box may contain a child that covers its text, so a hit on that child counts as the
    // box.
    EXPECT_TRUE (hit == &p.getQuantizeBox() || p.getQuantizeBox().isParentOf (hit));
}

// The steps in the table are totals, not steps of each case. Typing the same tempo again adds
// none. 999 is cut to 300 and 0 raised to 1, and each counts as one step, so three undos lead back
// to the start.
TEST (RiffPage, ATypedRiffTempoIsOneUndoStepAndMarksTheRiffUnsaved)
{
    RiffPage t;
    auto& field = *t.commands().riffTempoSlider;
    ASSERT_TRUE (field.isVisible()) << "the riff's own tempo shows while not synced";
    const int start = t.riffer().editedRiff->tempo;
    const int position = t.riffer().historyPosition;
    const juce::Point<float> at (30.0f, 13.0f);
    struct Case { const char* typed; int tempo; int steps; };
    for (const auto& c : std::vector<Case> { { "150", 150, 1 }, { "150", 150, 1 },   // the same tempo again: no step
                                             { "999", 300, 2 }, { "0", 1, 3 } })
    {
        field.mouseDown (kittest::press (field, juce::ModifierKeys::leftButtonModifier, at));
        field.mouseUp (kittest::mouse (field, at, {}, at));
        auto* editor = field.entry.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr) << "a click opens the field for typing";
        editor->setText (c.typed);
        // Passing false keeps the typed text, as the return key would; true would throw it away.
        field.entry.hideEditor (false);
        EXPECT_EQ (t.riffer().editedRiff->tempo, c.tempo) << c.typed;
        EXPECT_EQ (t.riffer().historyPosition, position + c.steps) << c.typed;
        EXPECT_FALSE (t.riffer().editedRiff->saved) << c.typed;
    }
    t.grid().editOperation (KVRiffMapV2::undoOp);
    t.grid().editOperation (KVRiffMapV2::undoOp);
    t.grid().editOperation (KVRiffMapV2::undoOp);
    EXPECT_EQ (t.riffer().editedRiff->tempo, start);
}

// Each command that changes the riff must be undone by one undo, and commands that only read or
// select must leave history and saved flag alone. The riff starts with two notes, so a count of 3
// means one was added and 1 means one was removed.
TEST (RiffGrid, EditCommandsThatChangeTheRiffAreOneUndoStepEach)
{
    using G = KVRiffMapV2;
    struct Case { const char* what; int op; bool selectFirst; bool copyFirst; int notesAfter; int steps; };
    const Case cases[] = {
        { "cut", G::cutOp, true, false, 1, 1 },
        { "delete", G::deleteOp, true, false, 1, 1 },
        { "clear all", G::clearAllOp, false, false, 0, 1 },
        { "duplicate", G::duplicateOp, true, false, 3, 1 },
        { "paste", G::pasteOp, true, true, 3, 1 },
        { "copy", G::copyOp, true, false, 2, 0 },
        { "select all", G::selectAllOp, false, false, 2, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RiffPage t;
        t.riffer().addNote (2, 1, 5, 90, false);
        t.riffer().addNote (6, 3, 7, 90, false);
        // Commits the two notes as the start of the history, so the undo at the end comes back to
        // them.
        t.riffer().riffInital (true);
        if (c.selectFirst)
            t.select (2, 1);
        if (c.copyFirst)
        {
            t.grid().editOperation (G::copyOp);
            t.grid().mouseMove (kittest::mouse (t.grid(), t.cell (12, 4), {}, t.cell (12, 4)));   // pasted where the mouse is
        }
        const int position = t.riffer().historyPosition;
        t.grid().editOperation (c.op);
        // Adds up all the lanes, FX and strum included, so a note that ends up in the wrong lane
        // is counted too.
        auto count = [&t] {
            size_t n = 0;
            for (const auto& lane : t.riffer().editedRiff->lanes)
                n += lane.size();
            return (int) n;
        };
        EXPECT_EQ (count(), c.notesAfter);
        EXPECT_EQ (t.riffer().historyPosition, position + c.steps);
        EXPECT_EQ (t.riffer().editedRiff->saved, c.steps == 0);
        if (c.steps > 0)
        {
            t.grid().editOperation (G::undoOp);
            EXPECT_EQ (count(), 2) << "undo brings the riff back";
        }
    }
}

// The measure under the mouse decides where the notes go: x 584 lies in the second measure, which
// starts at 16 * 34 = 544, so the note begins at step 16. A drop above the lanes or of another
// kind of file changes nothing.
TEST (RiffGrid, AMidiFileDroppedOnAMeasureRebuildsTheRiffFromThere)
{
    juce::TemporaryFile folderFile { "" };
    const auto folder = folderFile.getFile();
    ASSERT_TRUE (folder.createDirectory());
    const auto song = writeOneNoteSong (folder);
    ASSERT_TRUE (song.existsAsFile());
    const auto text = folder.getChildFile ("song.mid.txt");
    ASSERT_TRUE (song.copyFileTo (text));

    struct Case { const char* what; juce::File file; int x, y; int begin; };
    const Case cases[] = {
        { "on the first measure", song, 40, 80, 0 },
        { "on the second measure", song, 34 * 16 + 40, 80, 16 },
        { "not a MIDI file", text, 40, 80, -1 },
        { "above the lanes", song, 40, 20, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RiffPage t;
        t.riffer().addNote (9, 4, 1, 90, false);
        t.riffer().riffModified();
        const juce::StringArray files { c.file.getFullPathName() };
        auto& grid = t.grid();
        // The window system asks this question first and sends the other two calls only after a
        // yes, so the test does the same.
        if (grid.isInterestedInFileDrag (files))
        {
            grid.fileDragMove (files, c.x, c.y);
            grid.filesDropped (files, c.x, c.y);
        }
        std::vector<int> begins;
        for (int l = 0; l < 6; ++l)
            for (const auto& n : t.lane (l))
                begins.push_back (n.begin);
        if (c.begin < 0)
        {
            // The note at step 9 was committed but never saved, so an ignored drop must leave both
            // the note and the unsaved mark.
            EXPECT_EQ (begins, std::vector<int> { 9 }) << "the riff is left as it was";
            EXPECT_FALSE (t.riffer().editedRiff->saved);
            continue;
        }
        EXPECT_EQ (begins, std::vector<int> { c.begin });
        EXPECT_TRUE (t.riffer().editedRiff->saved) << "a dropped file counts as saved";
        const int position = t.riffer().historyPosition;
        // The drop replaces the history, so there is no older state to return to and the undo must
        // not move the position.
        grid.editOperation (KVRiffMapV2::undoOp);
        EXPECT_EQ (t.riffer().historyPosition, position) << "the history starts again with the dropped riff";
    }
    folder.deleteRecursively();
}
