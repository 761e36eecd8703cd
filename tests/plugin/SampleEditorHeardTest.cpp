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
