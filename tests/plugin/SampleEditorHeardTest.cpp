// The sample editor on the generated library, heard through the processor:
// the library records a take a few frets from the note it plays and tunes it
// there by whole semitones, so the editor must show and keep those tunes and
// an edit must move the pitch that sounds by the edit alone.

#include "e2e/PitchMeasure.h"
#include "support/ListeningRig.h"
#include "ui/pages/settings/KVSampleEditor.h"
#include "ui/pages/settings/RowTextSlider.h"

#include <gtest/gtest.h>

namespace
{
/** The pitch in cents above the open low E of a note held for a second. */
double centsAboveLowE (ListeningRig& rig)
{
    rig.noteOn ({ 40 });
    const auto played = rig.render (1.0);
    rig.noteOff ({ 40 });
    rig.render (0.5);
    const size_t from = (size_t) (0.3 * rig.rate), n = (size_t) (0.4 * rig.rate);
    const double hz = measureFundamental (played.data() + from, (int) n, rig.rate, 60.0, 160.0);
    return 1200.0 * std::log2 (hz / KVLibraryWriter::noteFrequency (40));
}

int tuneOf (KVSampleEditor& editor, int row) { return editor.getShownRows()[(size_t) row].second->info.tune; }

/** A mouse event on the cell itself, with its own time: no window's peer and no real pointer take part. */
juce::MouseEvent mouseOn (juce::Component& cell, juce::Point<float> at, juce::Point<float> downAt, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    const auto mods = juce::ModifierKeys (dragged || at == downAt ? juce::ModifierKeys::leftButtonModifier : 0);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &cell, &cell, now, downAt,
                             now, 1, dragged);
}
} // namespace

TEST (SampleEditorHeard, EveryTakeShowsItsTuneAndANudgeOverAllRowsMovesThePitchByTheNudge)
{
    ListeningRig rig (48000.0);
    ASSERT_TRUE (rig.installed);
    rig.render (0.1);   // the bounce waits for the library
    EXPECT_NEAR (centsAboveLowE (rig), 0.0, 15.0) << "the open low E before any edit";

    KVSampleEditor editor (nullptr, &rig.processor().getParameterList(), &rig.processor().getInstrument());
    const int rows = editor.getNumRows();
    ASSERT_GT (rows, 100);

    // Each row's cell shows the take's own tune, also where it lies semitones away.
    std::vector<int> before;
    int farFromNote = 0;
    for (int r = 0; r < rows; ++r)
    {
        before.push_back (tuneOf (editor, r));
        farFromNote += std::abs (before.back()) > 100 ? 1 : 0;
        std::unique_ptr<juce::Component> cell (editor.refreshComponentForCell (r, KVSampleEditor::tuneColumn, false, nullptr));
        EXPECT_EQ (dynamic_cast<RowTextSlider&> (*cell).getValue(), before.back()) << "row " << r;
    }
    EXPECT_GT (farFromNote, 0) << "the library tunes some takes by semitones";

    // Every row selected, a +1 cent nudge on one of them: each row moves by one cent.
    editor.buttonClicked (&editor.getSelectAllButton());
    editor.editRow (rows / 2, KVSampleEditor::tuneColumn, before[(size_t) rows / 2] + 1.0);
    for (int r = 0; r < rows; ++r)
        ASSERT_EQ (tuneOf (editor, r), before[(size_t) r] + 1) << "row " << r;
    EXPECT_NEAR (centsAboveLowE (rig), 1.0, 15.0) << "the open low E a cent higher, not a semitone";

    // A nudge of a semitone down: the low E sounds a semitone lower.
    editor.editRow (rows / 2, KVSampleEditor::tuneColumn, before[(size_t) rows / 2] + 1.0 - 100.0);
    for (int r = 0; r < rows; ++r)
        ASSERT_EQ (tuneOf (editor, r), before[(size_t) r] - 99) << "row " << r;
    EXPECT_NEAR (centsAboveLowE (rig), -99.0, 15.0);
}

TEST (SampleEditorHeard, ATuneCellDraggedOrWheeledOverEveryRowMovesTwoCentsAPixelAndOneANotch)
{
    ListeningRig rig (48000.0);
    ASSERT_TRUE (rig.installed);
    rig.render (0.1);   // the bounce waits for the library

    KVSampleEditor editor (nullptr, &rig.processor().getParameterList(), &rig.processor().getInstrument());
    const int rows = editor.getNumRows();
    ASSERT_GT (rows, 100);
    std::vector<int> before;
    for (int r = 0; r < rows; ++r)
        before.push_back (tuneOf (editor, r));
    editor.buttonClicked (&editor.getSelectAllButton());

    // The first row's tune cell as the table makes it.
    std::unique_ptr<juce::Component> tuneCell (editor.refreshComponentForCell (0, KVSampleEditor::tuneColumn, true, nullptr));
    auto* cell = dynamic_cast<RowTextSlider*> (tuneCell.get());
    ASSERT_NE (cell, nullptr);
    cell->setSize (96, 25);

    auto expectEveryRowMovedBy = [&] (int cents, const char* what) {
        EXPECT_EQ ((int) cell->getValue(), before[0] + cents) << what << ": the cell shows its take's tune";
        int wrong = 0;
        for (int r = 0; r < rows; ++r)
        {
            const int expected = juce::jlimit (-1200, 1200, before[(size_t) r] + cents);
            if (tuneOf (editor, r) != expected && ++wrong <= 3)
                ADD_FAILURE() << what << ": row " << r << " is " << tuneOf (editor, r) << ", expected " << expected;
        }
        EXPECT_EQ (wrong, 0) << what;
    };

    // A drag up: two cents a pixel on every take, followed pixel by pixel, also back down.
    const juce::Point<float> down { 12.0f, 6.0f };
    cell->mouseDown (mouseOn (*cell, down, down, false));
    for (int pixels : { 1, 2, 25, 24 })
    {
        cell->mouseDrag (mouseOn (*cell, down.translated (0.0f, (float) -pixels), down, true));
        expectEveryRowMovedBy (2 * pixels, ("a drag of " + std::to_string (pixels) + " px").c_str());
    }
    cell->mouseUp (mouseOn (*cell, down.translated (0.0f, -24.0f), down, true));
    expectEveryRowMovedBy (48, "after the drag");

    // The wheel: one cent a notch, either way.
    const juce::MouseWheelDetails notchUp { 0.0f, 50.0f / 256.0f, false, false, false };
    auto notchDown = notchUp;
    notchDown.deltaY = -notchUp.deltaY;
    for (int i = 0; i < 4; ++i)
        cell->mouseWheelMove (mouseOn (*cell, down, down, false), notchUp);
    expectEveryRowMovedBy (52, "four notches up");
    cell->mouseWheelMove (mouseOn (*cell, down, down, false), notchDown);
    expectEveryRowMovedBy (51, "a notch down");

    // Heard: the open low E sounds half a semitone higher, not semitones.
    EXPECT_NEAR (centsAboveLowE (rig), 51.0, 15.0) << "the open low E after the drag and the wheel";

    // The gain cells keep the plain drag: their range (0 to 2) in 100 pixels.
    std::unique_ptr<juce::Component> gainCell (editor.refreshComponentForCell (0, KVSampleEditor::gainColumn, true, nullptr));
    auto* gain = dynamic_cast<RowTextSlider*> (gainCell.get());
    ASSERT_NE (gain, nullptr);
    std::vector<float> gains;
    for (int r = 0; r < rows; ++r)
        gains.push_back (editor.getShownRows()[(size_t) r].second->info.gain);
    gain->mouseDown (mouseOn (*gain, down, down, false));
    gain->mouseDrag (mouseOn (*gain, down.translated (0.0f, 10.0f), down, true));
    gain->mouseUp (mouseOn (*gain, down.translated (0.0f, 10.0f), down, true));
    for (int r = 0; r < rows; ++r)
        ASSERT_NEAR (editor.getShownRows()[(size_t) r].second->info.gain, juce::jmax (0.0f, gains[(size_t) r] - 0.2f), 1e-4)
            << "row " << r;
}
