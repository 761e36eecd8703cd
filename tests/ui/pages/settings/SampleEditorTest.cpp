// The sample editor and its tuning-file bar: what each sample stands for on
// the guitar, filters and sorting, edits of several rows at once, complement
// databases, and tuning files that cannot be read or written.

#include "engine/KVInstrument.h"
#include "engine/KVSample.h"
#include "params/LocalParameters.h"
#include "presets/KVPresetManager.h"
#include "presets/KVProperty.h"
#include "presets/KVTuneFileManager.h"
#include "support/ProcessorFixture.h"
#include "ui/KitTestSupport.h"
#include "ui/pages/settings/KVSampleEditor.h"
#include "ui/pages/settings/KVSampleEditorWindowV1.h"
#include "ui/pages/settings/RowTextSlider.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
/** A small database of takes in the pool's order, and complement databases. */
struct Takes
{
    // Values are given as the take stores them, so layer and cycle count from 0 although the table
    // shows them from 1.
    struct Spec { int group; int root; int layer; int cycle; int tune; float gain; };

    // The store owns the take and the caller keeps the raw pointer. That pointer stays valid when
    // the vector grows, because only the unique_ptr moves, not the take it points to.
    KVSample* add (std::vector<std::unique_ptr<KVSample>>& store, const Spec& s, const char* groupName)
    {
        auto take = std::make_unique<KVSample>();
        take->info.groupId = s.group;
        take->info.groupName = groupName;
        take->info.rootNote = s.root;
        take->info.velLayer = s.layer;
        take->info.cycleIndex = s.cycle;
        take->info.tune = s.tune;
        take->info.gain = s.gain;
        take->info.isTuningEnabled = true;
        store.push_back (std::move (take));
        return store.back().get();
    }

    // These lists only point at takes owned by the store. Entry i of the complement list is the
    // copy of entry i of the main list, and the complement list may be shorter.
    std::vector<KVSample*> main, complement;
    std::vector<std::unique_ptr<KVSample>> store;
    // The map holds the addresses of the two lists above, so a Takes must stay where it was built;
    // in a moved one the map would still point into the old object.
    std::map<std::string, std::vector<KVSample*>*> byName { { "KGRTFg", &main }, { "KGRTFgCom1", &complement } };

    // The returned function captures this object and reads the lists at each call, so it must not
    // be called after the Takes is gone.
    SamplesComponent::SampleSource source()
    {
        return [this] (const std::vector<std::string>& names) {
            std::vector<KVSample*> result;
            // Takes are joined in the order of the names asked for, and a name that is not in the
            // map adds nothing.
            for (const auto& n : names)
                if (auto it = byName.find (n); it != byName.end())
                    result.insert (result.end(), it->second->begin(), it->second->end());
            return result;
        };
    }
};

// Builds a sample editor over made-up takes and replaces its question and failure dialogs with
// counters, so a test can drive it without a user. The saved flag, the tuning path and the
// database name are set before the editor is made, because the editor is built on that state.
struct SampleEditorRig
{
    explicit SampleEditorRig (const std::vector<Takes::Spec>& specs, int complementCount = 0)
    {
        list().tuneSaved = true;
        list().tuningFilePath = {};
        fixture.processor->getInstrument().dbName = "KGRTFg";
        for (const auto& s : specs)
            takes.main.push_back (takes.add (takes.store, s, groupNameOf (s.group)));
        // Complement takes are separate objects made from the first specs, so a test can tell
        // whether an edit reached the copy or just the main take. The second condition stops at
        // the end of the specs when more copies are asked for.
        for (int i = 0; i < complementCount && i < (int) specs.size(); ++i)
            takes.complement.push_back (takes.add (takes.store, specs[(size_t) i], groupNameOf (specs[(size_t) i].group)));
        editor = std::make_unique<KVSampleEditor> (nullptr, &list(), &fixture.processor->getInstrument(), takes.source());
        // The answer is given inside the call, so the step that asked has finished by the time the
        // test checks its result. The value of answerYes is read at each question, which lets a
        // test change its mind between steps.
        editor->getTuningBar().askQuestion = [this] (const juce::String&, std::function<void (bool)> answer) {
            ++questions;
            answer (answerYes);
        };
        editor->getTuningBar().reportFailure = [this] (const juce::String& m) { failures.add (m); };
    }

    static const char* groupNameOf (int group)
    {
        // Any group outside the two ranges is named Palm Mute, even one the editor does not know,
        // such as 13. The filter test can thus show that such a row is dropped for its number and
        // not for its name.
        return group >= 79 && group <= 84 ? "Sustain" : group >= 50 && group <= 55 ? "Harmonic" : "Palm Mute";
    }

    KNGParameterList& list() { return fixture.processor->getParameterList(); }
    // The row counts the rows shown after filtering and sorting, so it matches the index in
    // takes.main only while neither has changed the order.
    double tune (int row) { return editor->getShownRows()[(size_t) row].second->info.tune; }

    // Members are destroyed in reverse order: the editor goes first, while the takes and the
    // processor it points to are still alive.
    ProcessorFixture fixture;
    Takes takes;
    std::unique_ptr<KVSampleEditor> editor;
    int questions = 0;
    bool answerYes = true;
    juce::StringArray failures;
};

/** The cell the user sees at a row's column: the component at that place in the row on screen. */
RowTextSlider* cellOnScreen (KVSampleEditor& e, int row, int columnId)
{
    auto& table = e.getTable();
    auto* rowComponent = table.getComponentForRowNumber (row);
    // The table has no component for a row that is scrolled out of view.
    if (rowComponent == nullptr)
        return nullptr;
    // The header gives positions by index among the visible columns, hence the true, which leaves
    // hidden columns out of the count.
    const auto column = table.getHeader().getColumnPosition (table.getHeader().getIndexOfColumnId (columnId, true));
    // The cast gives null when the place holds something other than a slider cell, so callers test
    // the result before using it.
    return dynamic_cast<RowTextSlider*> (rowComponent->getComponentAt (column.getCentreX(), rowComponent->getHeight() / 2));
}

/** What a cell made afresh for the row shows: what the row shows once the table is scrolled. */
juce::String shownAfterScrolling (KVSampleEditor& e, int row, int columnId)
{
    // Passing no existing component makes the editor create a new cell, which the caller then
    // owns; the unique_ptr frees it on return.
    std::unique_ptr<juce::Component> cell (e.refreshComponentForCell (row, columnId, e.getTable().isRowSelected (row), nullptr));
    return dynamic_cast<RowTextSlider&> (*cell).valueText();
}
} // namespace

TEST (SampleEditor, GroupAndRootNoteGiveArticulationStringAndFret)
{
    // For sustain and palm mute the fret is the root less the open string: 69 - 64 = 5 on string
    // 1, and 38 - 40 = -2 is passed on as it is. Harmonics go by the interval above the open
    // string: 0 gives fret 12, 7 gives 7, 12 gives 5, 16 gives 9 and 19 gives 3, while other
    // intervals, such as 1 or 20, give -1. Groups 13 and 78 lie outside the bands and give an
    // empty articulation with -1 for both numbers.
    const struct { int group, root; const char* articulation; int string, fret; } cases[] = {
        { 84, 40, "Sustain", 6, 0 },   { 79, 69, "Sustain", 1, 5 },   { 84, 38, "Sustain", 6, -2 },
        { 50, 76, "Harmonic", 1, 5 },  { 55, 40, "Harmonic", 6, 12 }, { 55, 47, "Harmonic", 6, 7 },
        { 55, 56, "Harmonic", 6, 9 },  { 55, 59, "Harmonic", 6, 3 },  { 55, 41, "Harmonic", 6, -1 },
        { 55, 60, "Harmonic", 6, -1 }, { 67, 45, "Palm Mute", 6, 5 }, { 62, 64, "Palm Mute", 1, 0 },
        { 13, 40, "", -1, -1 },        { 78, 40, "", -1, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.group) + "/" + juce::String (c.root));
        KVSample take;
        take.info.groupId = c.group;
        take.info.rootNote = c.root;
        EXPECT_EQ (KVSampleEditor::cellText (take, KVSampleEditor::articulationColumn), c.articulation);
        EXPECT_EQ (KVSampleEditor::stringNumber (c.group), c.string);
        EXPECT_EQ (KVSampleEditor::fretOf (c.group, c.root), c.fret);
        EXPECT_EQ (KVSampleEditor::cellText (take, KVSampleEditor::fretColumn), juce::String (c.fret));
    }
    // Layer and cycle are shown one higher than stored: layer 0 reads "1" and cycle 2 reads "3".
    KVSample take;
    take.info.rootNote = 40;
    take.info.velLayer = 0;
    take.info.cycleIndex = 2;
    EXPECT_EQ (KVSampleEditor::cellText (take, KVSampleEditor::pitchColumn), "E1(40)");
    EXPECT_EQ (KVSampleEditor::cellText (take, KVSampleEditor::velLayerColumn), "1");
    EXPECT_EQ (KVSampleEditor::cellText (take, KVSampleEditor::cycleColumn), "3");
}

TEST (SampleEditor, FiltersKeepTheWantedRowsOfTheKnownGroupsOnly)
{
    SampleEditorRig rig ({ { 84, 40, 0, 0, 0, 1.0f }, { 84, 41, 0, 0, 0, 1.0f }, { 13, 40, 0, 0, 0, 1.0f },
                           { 55, 40, 0, 0, 0, 1.0f }, { 62, 64, 0, 0, 0, 1.0f }, { 79, 64, 1, 1, 0, 1.0f } });
    auto& e = *rig.editor;
    // Item ids in the pitch filter are the note less 38, so id 2 is note 40 and id 48 is note 86.
    // Id 1 lets any pitch through.
    auto& pitch = e.getPitchFilter();
    EXPECT_EQ (pitch.getItemText (pitch.indexOfItemId (2)), "E1(40)");
    EXPECT_EQ (pitch.getItemText (pitch.indexOfItemId (48)), "D5(86)");
    auto& articulation = e.getArticulationFilter();
    // Three articulations and the entry for all of them make four. The unknown group 13 adds no
    // entry of its own.
    ASSERT_EQ (articulation.getNumItems(), 4);
    EXPECT_EQ (articulation.getItemText (1), "Sustain");   // in order of first appearance
    EXPECT_EQ (articulation.getItemText (2), "Harmonic");
    EXPECT_EQ (articulation.getItemText (3), "Palm Mute");

    // The first member of a shown row is its place in the unfiltered list, so the numbers stay the
    // same whatever the filters hide; 2 is the take of group 13.
    auto positions = [&e] {
        std::vector<int> p;
        for (const auto& row : e.getShownRows())
            p.push_back (row.first);
        return p;
    };
    EXPECT_EQ (positions(), (std::vector<int> { 0, 1, 3, 4, 5 })) << "group 13 is no known band";

    // The steps build on each other, since each box keeps its choice until a later step changes
    // it. In the string filter the id is the string number plus one, and id 1 means any string.
    // After the fifth step only the articulation still narrows the list, so row 3 stays alone
    // until that is released too.
    const struct { KVSimpleComboBox* box; int id; std::vector<int> rows; } steps[] = {
        { &pitch, 2, { 0, 3 } },                 // E1(40)
        { &e.getStringFilter(), 7, { 0, 3 } },   // and string 6
        { &articulation, 3, { 3 } },             // and harmonics
        { &pitch, 1, { 3 } },                    // any pitch
        { &e.getStringFilter(), 1, { 3 } },
        { &articulation, 1, { 0, 1, 3, 4, 5 } },
        { &e.getStringFilter(), 2, { 4, 5 } },   // string 1
    };
    for (const auto& s : steps)
    {
        // The synchronous notification makes the editor filter again before the next line reads
        // the rows.
        s.box->setSelectedId (s.id, juce::sendNotificationSync);
        EXPECT_EQ (positions(), s.rows) << s.box->getText();
    }
}

TEST (SampleEditor, SortingByFretPutsUnknownHarmonicsFirstAndKeepsTheSelection)
{
    // In this order the frets are 5, -1, 0 and 7; root 41 in group 55 is a harmonic with no known
    // fret.
    SampleEditorRig rig ({ { 84, 45, 0, 0, 0, 1.0f }, { 55, 41, 0, 0, 0, 1.0f }, { 84, 40, 0, 0, 0, 1.0f },
                           { 55, 47, 0, 0, 0, 1.0f } });
    auto& e = *rig.editor;
    e.getTable().selectRow (2, false, true);   // fret 0
    e.sortOrderChanged (KVSampleEditor::fretColumn, true);
    std::vector<int> frets;
    for (const auto& row : e.getShownRows())
        frets.push_back (KVSampleEditor::fretOf (row.second->info.groupId, row.second->info.rootNote));
    EXPECT_EQ (frets, (std::vector<int> { -1, 0, 5, 7 }));
    // The selected take had row number 2 before the sort and has row number 1 after it. The table
    // selects by row number, so the selection has to be moved along with the take.
    EXPECT_TRUE (e.getTable().isRowSelected (1));
    EXPECT_EQ (e.getTable().getNumSelectedRows(), 1);
}

TEST (SampleEditor, AnEditOnASelectedRowMovesEverySelectedRowFromWhereItStarted)
{
    // The outer rows start 5 short of the ends at -1200 and 1200, so a change of 10 clamps one of
    // them while the others still move.
    SampleEditorRig rig ({ { 84, 40, 0, 0, -1195, 1.0f }, { 84, 41, 0, 0, 0, 1.0f }, { 84, 42, 0, 0, 1195, 1.0f },
                           { 84, 43, 0, 0, 7, 1.0f } });
    auto& e = *rig.editor;
    e.getTable().selectRangeOfRows (0, 2);
    std::unique_ptr<juce::Component> cell (e.refreshComponentForCell (1, KVSampleEditor::tuneColumn, true, nullptr));
    auto& slider = dynamic_cast<RowTextSlider&> (*cell);

    // Each expected value is the tune at the start of the drag plus the change, then clamped. Row
    // 2 goes to 1195 + 10 = 1205, held at 1200, and the next step gives 1195 + 3 = 1198; adding to
    // the clamped value instead would lose the true start.
    const struct { double value; int expected[3]; } drag[] = {
        { 10.0, { -1185, 10, 1200 } },
        { 3.0, { -1192, 3, 1198 } },
        { 0.0, { -1195, 0, 1195 } },   // back to the start restores every row, the clamped one too
        { -10.0, { -1200, -10, 1185 } },
    };
    // The start must be announced before the first change, since all later changes are measured
    // from the tunes held at this moment.
    e.sliderDragStarted (&slider);
    for (const auto& step : drag)
    {
        // Row 1 starts at 0, so the change asked for and the new value are the same number here.
        slider.dragDelta = step.value;   // the change asked for since the start at 0
        // No notification is sent, so the editor hears of each step once, through the direct call
        // below.
        slider.setValue (step.value, juce::dontSendNotification);
        e.sliderValueChanged (&slider);
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ (rig.tune (r), step.expected[r]) << "value " << step.value << " row " << r;
    }
    e.sliderDragEnded (&slider);
    EXPECT_EQ (rig.tune (3), 7) << "an unselected row stays";

    // An edit on an unselected row changes that row alone.
    e.editRow (3, KVSampleEditor::tuneColumn, 20.0);
    EXPECT_EQ (rig.tune (3), 20);
    // Row 0 is still selected and keeps the -1200 of the last drag step, which shows that the edit
    // on row 3 did not reach the selection.
    EXPECT_EQ (rig.tune (0), -1200);

    // Typed values snap to the cell's step and stop at its range.
    e.getTable().deselectAllRows();
    // Gain moves in steps of 0.1 up to 2, so 1.27 becomes 1.3 and 5.0 becomes 2.0. Tune takes
    // whole numbers within 1200 either way, so -37.6 becomes -38.
    const struct { int column; double typed; double stored; } typed[] = {
        { KVSampleEditor::gainColumn, 1.27, 1.3 }, { KVSampleEditor::gainColumn, 5.0, 2.0 },
        { KVSampleEditor::tuneColumn, 1250.0, 1200.0 }, { KVSampleEditor::tuneColumn, -37.6, -38.0 },
    };
    for (const auto& t : typed)
    {
        e.editRow (3, t.column, t.typed);
        const auto& info = e.getShownRows()[3].second->info;
        const double stored = t.column == KVSampleEditor::gainColumn ? (double) info.gain : (double) info.tune;
        // Gain is stored as a float, and 1.3 as a float is not quite 1.3 as a double, hence the
        // tolerance.
        EXPECT_NEAR (stored, t.stored, 1e-6) << t.typed;
    }
}

TEST (SampleEditor, AnEditOnOneSelectedRowShowsAtOnceInEveryVisibleSelectedRow)
{
    // The starting values differ from row to row and lie away from the ends of their ranges, so a
    // gesture can visibly move every selected row without one being stopped.
    SampleEditorRig rig ({ { 84, 40, 0, 0, 10, 1.0f }, { 84, 41, 0, 0, 20, 0.5f }, { 84, 42, 0, 0, 30, 1.5f },
                           { 84, 43, 0, 0, 40, 1.2f } });
    auto& e = *rig.editor;
    auto& table = e.getTable();
    table.selectRangeOfRows (0, 2);
    const int edited = 1, unselected = 3;

    const juce::Point<float> at (20.0f, 12.0f);
    const auto left = juce::ModifierKeys::leftButtonModifier;
    const juce::MouseWheelDetails notch { 0.0f, 50.0f / 256.0f, false, false, false };
    // The gestures run one after another on the same takes, so each starts from the values the one
    // before it left.
    const struct { const char* what; std::function<void (RowTextSlider&)> gesture; } gestures[] = {
        { "a drag of 5 pixels up", [&] (RowTextSlider& cell) {
              cell.mouseDown (kittest::press (cell, left, at));
              cell.mouseDrag (kittest::mouse (cell, at.translated (0.0f, -5.0f), left, at, true));
              cell.mouseUp (kittest::mouse (cell, at.translated (0.0f, -5.0f), {}, at, true));
          } },
        { "a wheel notch up", [&] (RowTextSlider& cell) { cell.mouseWheelMove (kittest::mouse (cell, at, {}, at), notch); } },
        { "a typed value", [&] (RowTextSlider& cell) {
              // A press and release at the same place, with no drag between them, opens the text
              // field of the cell.
              cell.mouseDown (kittest::press (cell, left, at));
              cell.mouseUp (kittest::mouse (cell, at, {}, at));
              auto* field = cell.entry.getCurrentTextEditor();
              // A failed assertion leaves only this lambda, not the whole test.
              ASSERT_NE (field, nullptr);
              field->setText (cell.columnId == KVSampleEditor::tuneColumn ? "-5" : "0.9");
              // False means the typed text is kept and not discarded, so hiding the field commits
              // the value.
              cell.entry.hideEditor (false);
          } },
        { "an edit through the editor's own call", [&] (RowTextSlider& cell) {
              // The call takes the new value of the edited row, not a change, so the current value
              // is added first. The other selected rows are expected to shift as well.
              e.editRow (edited, cell.columnId, cell.getValue() + (cell.columnId == KVSampleEditor::tuneColumn ? 7.0 : 0.3));
          } },
    };
    for (const int column : { KVSampleEditor::tuneColumn, KVSampleEditor::gainColumn })
        for (const auto& g : gestures)
        {
            SCOPED_TRACE (juce::String (g.what) + (column == KVSampleEditor::tuneColumn ? " on a tune cell" : " on a gain cell"));
            std::vector<juce::String> before;
            for (int r = 0; r < 4; ++r)
            {
                auto* cell = cellOnScreen (e, r, column);
                ASSERT_NE (cell, nullptr) << "row " << r << " is on screen with its cell";
                before.push_back (cell->valueText());
            }
            g.gesture (*cellOnScreen (e, edited, column));

            for (int r = 0; r < 4; ++r)
            {
                // The cell is looked up again after the gesture, so the check reads whatever
                // component is on screen now.
                const auto shown = cellOnScreen (e, r, column)->valueText();
                EXPECT_EQ (shown, shownAfterScrolling (e, r, column)) << "row " << r << " shows its take's value";
                if (r == unselected)
                    EXPECT_EQ (shown, before[(size_t) r]) << "the unselected row stays";
                else
                    EXPECT_NE (shown, before[(size_t) r]) << "selected row " << r << " moved and shows it";
            }
            // The picture equals the one the table paints once its rows are made again, as a scroll makes them.
            const auto painted = kittest::paint (table);
            // The picture above has to be taken before this call: the update refreshes the rows
            // and would hide a cell that had been left stale.
            table.updateContent();
            EXPECT_TRUE (kittest::samePixels (painted, kittest::paint (table)));
        }
}

TEST (SampleEditor, ARowStoppedAtItsEndDoesNotHoldBackTheOtherSelectedRows)
{
    // Gains run from 0 to 2 over 100 pixels of drag: 10 pixels up ask for +0.2.
    SampleEditorRig rig ({ { 84, 40, 0, 0, 0, 1.9f }, { 84, 41, 0, 0, 0, 1.0f }, { 84, 42, 0, 0, 0, 0.5f } });
    auto& e = *rig.editor;
    e.getTable().selectRangeOfRows (0, 1);
    std::unique_ptr<juce::Component> cell (e.refreshComponentForCell (0, KVSampleEditor::gainColumn, true, nullptr));
    auto& slider = dynamic_cast<RowTextSlider&> (*cell);
    // This cell is not placed in the table, so it gets its size by hand; the mouse point below is
    // its centre.
    slider.setSize (60, 20);
    const juce::Point<float> at (30.0f, 10.0f);
    const auto left = juce::ModifierKeys::leftButtonModifier;
    slider.mouseDown (kittest::press (slider, left, at));
    // The second move asks for more than the dragged row can take: 1.9 + 0.2 = 2.1 is held at 2.0,
    // a real change of just 0.1. The other selected row must still get the full 0.2 and end at
    // 1.2, not 1.1.
    for (float dy : { -4.0f, -10.0f })
        slider.mouseDrag (kittest::mouse (slider, at.translated (0.0f, dy), left, at, true));
    slider.mouseUp (kittest::mouse (slider, at.translated (0.0f, -10.0f), {}, at, true));
    auto gain = [&e] (int row) { return (double) e.getShownRows()[(size_t) row].second->info.gain; };
    EXPECT_NEAR (gain (0), 2.0, 1e-6) << "the dragged row stops at its end";
    EXPECT_NEAR (gain (1), 1.2, 1e-6) << "the other selected row moves the whole way asked for";
    EXPECT_NEAR (gain (2), 0.5, 1e-6) << "an unselected row stays";
}

TEST (SampleEditor, TheFirstEditMarksTheTuningUnsaved)
{
    SampleEditorRig rig ({ { 84, 40, 0, 0, 0, 1.0f } });
    auto& bar = rig.editor->getTuningBar();
    // With an empty tuning path the bar shows this name, and unsaved edits put an asterisk in
    // front of it.
    EXPECT_EQ (bar.getShownName(), "Default");
    rig.editor->editRow (0, KVSampleEditor::gainColumn, 0.5);
    EXPECT_FALSE (rig.list().tuneSaved);
    EXPECT_EQ (bar.getShownName(), "*Default");
    // A second edit finds the tuning already marked unsaved and must not add another asterisk.
    rig.editor->editRow (0, KVSampleEditor::gainColumn, 0.7);
    EXPECT_EQ (bar.getShownName(), "*Default");
}

TEST (SampleEditor, EditsReachTheComplementDatabasesThatHoldTheSample)
{
    // A complement database announced by the settings, holding fewer samples
    // than the main one: the samples past its end have no copy there.
    { ProcessorFixture firstStart; }   // writes the settings files, so the key below is not overwritten by them
    // The number has to be set before the rig is built, because the editor takes its complements
    // from it during construction.
    KVProperty::setKey ("info", "KGRT", "NumComs", "1");
    SampleEditorRig rig ({ { 84, 40, 0, 0, 0, 1.0f }, { 84, 41, 0, 0, 0, 1.0f }, { 84, 42, 0, 0, 0, 1.0f } }, 2);
    // Setting it back here does not affect the editor already built, which still counts one
    // complement, but the second rig below finds none.
    KVProperty::setKey ("info", "KGRT", "NumComs", "0");
    ASSERT_EQ (rig.editor->getNumComplements(), 1);
    rig.editor->editRow (0, KVSampleEditor::tuneColumn, 12.0);
    // Row 2 has no counterpart in the complement list of two takes, so just the main take changes
    // and complement[1] keeps its 0.
    rig.editor->editRow (2, KVSampleEditor::tuneColumn, -30.0);
    EXPECT_EQ (rig.takes.main[0]->info.tune, 12);
    EXPECT_EQ (rig.takes.complement[0]->info.tune, 12);
    EXPECT_EQ (rig.takes.complement[1]->info.tune, 0);
    EXPECT_EQ (rig.takes.main[2]->info.tune, -30);

    // A complement take exists here as well, so its unchanged tune shows that the setting decides
    // and not the presence of the samples.
    SampleEditorRig alone ({ { 84, 40, 0, 0, 0, 1.0f } }, 1);
    alone.editor->editRow (0, KVSampleEditor::tuneColumn, 12.0);
    EXPECT_EQ (alone.takes.complement[0]->info.tune, 0) << "no complements without the setting";
}

TEST (TuneFileManager, FollowsTheDatabaseNameExactly)
{
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    auto& instrument = fixture.processor->getInstrument();
    // A manager of -1 stands for no manager. The match is on the whole name and its case, so
    // "kgrtfg" finds nothing.
    const struct { const char* name; int manager; } cases[] = {
        { "KGRTFg", 0 }, { "KGRTPk", 1 }, { "kgrtfg", -1 }, { "KGRTCm", -1 }, { "unnamed", -1 },
    };
    for (const auto& c : cases)
    {
        instrument.dbName = c.name;
        EXPECT_EQ (getTuneFileManager (&list, &instrument), c.manager < 0 ? nullptr : list.getTuningManager (c.manager))
            << c.name;
    }
    EXPECT_EQ (getTuneFileManager (nullptr, &instrument), nullptr);
    EXPECT_EQ (getTuneFileManager (&list, nullptr), nullptr);
}

TEST (TuningBar, WithoutALibraryForTheDatabaseTheStepsDoNothing)
{
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    fixture.processor->getInstrument().dbName = "unnamed";
    list.tuneSaved = true;
    SamplesComponent bar (&list, &fixture.processor->getInstrument(), [] (const std::vector<std::string>&) {
        return std::vector<KVSample*>();
    });
    EXPECT_EQ (bar.getManager(), nullptr);
    // There is no manager to step through, so neither direction may fail or touch the saved flag.
    bar.step (1);
    bar.step (-1);
    EXPECT_TRUE (list.tuneSaved);
    EXPECT_EQ (bar.getShownName(), "Default");
}

TEST (TuningBar, SavesAndStepsThroughFilesAndReportsFilesItCannotUse)
{
    SampleEditorRig rig ({ { 84, 40, 0, 0, 0, 1.0f }, { 84, 41, 0, 0, 0, 1.0f } });
    auto& bar = rig.editor->getTuningBar();
    auto& list = rig.list();
    ASSERT_NE (bar.getManager(), nullptr);
    const juce::File folder (bar.getManager()->root.path);
    folder.createDirectory();
    const auto first = folder.getChildFile ("Bright.KGRTFg"), second = folder.getChildFile ("Warm.KGRTFg");
    // Files left by an earlier run are removed first; otherwise the check that the file exists
    // could pass without a save.
    first.deleteFile();
    second.deleteFile();

    // Save writes every tunable sample and marks the edits saved.
    rig.editor->editRow (0, KVSampleEditor::tuneColumn, 25.0);
    // This replaces the file dialog and answers at once. The flag tells whether the bar asks for a
    // file to save or to load.
    bar.chooseFile = [&] (bool forSaving, std::function<void (const juce::String&)> chosen) {
        EXPECT_TRUE (forSaving);
        chosen (first.getFullPathName());
    };
    bar.buttonClicked (&bar.getSaveButton());
    EXPECT_TRUE (first.existsAsFile());
    EXPECT_TRUE (list.tuneSaved);
    EXPECT_EQ (bar.getShownName(), "Bright");
    EXPECT_EQ (list.tuningFilePath, first.getFullPathName());
    EXPECT_TRUE (first.loadFileAsString().contains ("Tune=\"25\""));

    // A save that cannot be written is reported and leaves the edits unsaved.
    rig.editor->editRow (0, KVSampleEditor::tuneColumn, 40.0);
    bar.chooseFile = [&] (bool, std::function<void (const juce::String&)> chosen) {
        // The parent folder does not exist, so the file cannot be created. The bar must then keep
        // the path and name of the last good save.
        chosen (folder.getChildFile ("no such folder/Lost.KGRTFg").getFullPathName());
    };
    bar.buttonClicked (&bar.getSaveButton());
    EXPECT_EQ (rig.failures.size(), 1);
    EXPECT_FALSE (list.tuneSaved);
    EXPECT_EQ (bar.getShownName(), "*Bright");
    EXPECT_EQ (list.tuningFilePath, first.getFullPathName());

    // A file that is not a tuning file: asked, reported, nothing changed.
    second.replaceWithText ("not a tuning file");
    bar.chooseFile = [&] (bool forSaving, std::function<void (const juce::String&)> chosen) {
        EXPECT_FALSE (forSaving);
        chosen (second.getFullPathName());
    };
    bar.buttonClicked (&bar.getLoadButton());
    // The edits are unsaved, so loading asks first; the rig answers yes, and the load goes on to
    // fail on the file's content.
    EXPECT_EQ (rig.questions, 1);
    EXPECT_EQ (rig.failures.size(), 2);
    EXPECT_FALSE (list.tuneSaved) << "a failed load keeps the edits marked unsaved";
    EXPECT_EQ (bar.getShownName(), "*Bright");
    EXPECT_EQ (rig.takes.main[0]->info.tune, 40);

    // "No" to the question changes nothing; "yes" steps on (one file: it is read again).
    second.deleteFile();
    // The manager lists the folder again, so the deleted file is gone and a step has only the
    // first file to land on.
    bar.getManager()->refreshContent();
    rig.answerYes = false;
    bar.step (1);
    EXPECT_EQ (rig.questions, 2);
    EXPECT_EQ (bar.getShownName(), "*Bright");
    EXPECT_FALSE (list.tuneSaved);
    rig.answerYes = true;
    bar.step (1);
    EXPECT_EQ (rig.questions, 3);
    // The count is still 2, so this read succeeded, and the tuning is marked saved again.
    EXPECT_EQ (rig.failures.size(), 2);
    EXPECT_EQ (list.tuningFilePath, first.getFullPathName());
    EXPECT_TRUE (list.tuneSaved);
    EXPECT_EQ (bar.getShownName(), "Bright");
    first.deleteFile();
    second.deleteFile();
}

TEST (SampleEditorWindow, ClosingAsksWhileTheEditsAreUnsaved)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "no display";
    SampleEditorRig rig ({ { 84, 40, 0, 0, 0, 1.0f } });
    KVSampleEditorWindowV1 window (&rig.list(), &rig.fixture.processor->getInstrument(), rig.takes.source());
    int questions = 0;
    bool yes = false;
    auto& bar = window.getEditor().getTuningBar();
    bar.askQuestion = [&] (const juce::String&, std::function<void (bool)> answer) { ++questions; answer (yes); };
    // Counts the change messages the window sends when it may close.
    struct Listener : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++messages; }
        int messages = 0;
    } listener;
    window.addChangeListener (&listener);

    window.getEditor().editRow (0, KVSampleEditor::tuneColumn, 5.0);
    window.closeButtonPressed();
    // Change messages are delivered through the message loop, so it has to run before the count
    // means anything. After a "No" this also gives an unwanted message time to arrive.
    kittest::runMessages (50);
    EXPECT_EQ (questions, 1);
    EXPECT_EQ (listener.messages, 0) << "\"No\" keeps the window";
    EXPECT_FALSE (rig.list().tuneSaved);

    yes = true;
    window.closeButtonPressed();
    kittest::runMessages (50);
    EXPECT_EQ (listener.messages, 1);
    EXPECT_TRUE (rig.list().tuneSaved);
    EXPECT_EQ (window.getEditor().getShownRows()[0].second->info.tune, 5) << "the edit keeps sounding";
    // The listener is declared after the window and destroyed before it, so it is removed while
    // both exist and the window keeps no dangling pointer.
    window.removeChangeListener (&listener);
}
