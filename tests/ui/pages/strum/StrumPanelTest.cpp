/*
 * Drives the strum page against a real processor and checks that widgets, parameters, patterns,
 * chords and the sequencer agree. Tests built on PageFixture change a parameter or call a widget
 * handler directly, then read back the parameter list, the pattern, the sequencer or the widget. A
 * change made outside the page shows only once pending changes are applied, flagged widgets
 * refreshed and the message queue run, in that order, while timing set on the page reaches the
 * sequencer's clock with the next processed block. The chord detection test at the end opens the
 * whole editor instead and compares painted pictures of the chord map.
 */
#include "shared/KVSharedTables.h"
#include "generators/KVChordV1.h"
#include "support/ProcessorFixture.h"
#include "ui/KitTestSupport.h"
#include "ui/foundation/KVPictures.h"
#include "ui/pages/editor/Kgrt3AudioProcessorEditor.h"
#include "ui/pages/strum/KGStrumPanelV2.h"
#include "ui/pages/strum/KVChordMap.h"
#include "ui/pages/strum/KVStrumSEQMap.h"

#include <gtest/gtest.h>

namespace
{
/** The strum page on a real processor, as the editor builds it. */
struct PageFixture
{
    // The member initialisers have already made the processor and bound the list and module
    // references when this body runs, so the page can be handed pointers into them.
    PageFixture()
    {
        fixture.prepare (48000.0);
        page = std::make_unique<KGStrumPanelV2> (KVPictures::get ("strumPageBackground"), fixture.processor.get(), &list,
                                                 &fixture.processor->getPluginController(), nullptr,
                                                 module.getStrummer().chord, module.getSequencer(),
                                                 module.getOpenStrings().data());
        // The question is answered within the call, so a test can check the outcome on the line
        // after the click. The text is kept in the order asked.
        page->askQuestion = [this] (const juce::String& question, std::function<void (bool)> answer) {
            questions.add (question);
            answer (answerYes);
        };
    }

    /** A parameter changed elsewhere (host, key switch): widgets refresh as at the controller's tick. */
    void setFromElsewhere (int id, float value)
    {
        fixture.processor->setParameterFromGUI (id, value, nullptr);
        list.applyPendingChanges();   // as the end of the next block would
        // Comes after the pending changes are applied, so the widgets read the new value and not
        // the one before it.
        list.refreshFlaggedWidgets();
        kittest::runMessages (5);   // the widgets' change messages reach the page
    }
    float param (int id) const { return list.getParameter (id); }
    // Parameter 406 is read at the time of the call. A reference kept by a test stays on that slot
    // even if 406 changes afterwards.
    KVSEQPattern& currentPattern() { return list.strumPatterns[(size_t) (int) param (406)]; }

    // Declaration order matters here: the list and module references are taken from the processor,
    // and the page is destroyed before the processor whose data it points to.
    ProcessorFixture fixture;
    KNGParameterList& list = fixture.processor->getParameterList();
    KNGLocalCtrlModule& module = fixture.processor->getCtrlModule();
    std::unique_ptr<KGStrumPanelV2> page;
    juce::StringArray questions;
    bool answerYes = false;
};
/** The product's control module with every MIDI event it receives written down. */
class NoteTap final : public KVControlModule
{
public:
    // The base class gets the instrument, while the work stays with the wrapped module. Only a
    // reference is held, so that module must outlive the tap.
    NoteTap (KVInstrument* inst, KVControlModule& real) : KVControlModule (inst), module (real) {}

    void processMidi (KVMidiEvent& event, KVCtrlMsg& msg) override
    {
        // Noted before it is passed on, with its frame counted from the start of the current
        // block. A reader wanting an absolute frame has to add the start of that block.
        midiCalls.push_back ({ event, instrument->getBlockFrame() });
        module.processMidi (event, msg);
    }
    // This and the overrides below pass straight through, so the state in use, such as the list of
    // sounding notes, is the wrapped module's and not this object's own base part.
    void processCtrlMsg (KVCtrlMsg& msg) override { module.processCtrlMsg (msg); }
    void postProcess (KVCtrlMsg& msg, bool b) override { module.postProcess (msg, b); }
    void checkAndUpdateRiff() override { module.checkAndUpdateRiff(); }
    void checkAndUpdatePattern() override { module.checkAndUpdatePattern(); }
    std::list<KVCtrlExt>& getStandardOnNotes() override { return module.getStandardOnNotes(); }
    void delayedAction() override { module.delayedAction(); }
    void reset() override { module.reset(); }

    // Grows with each event until the caller empties it; the playing test does so before each
    // block so that no event is counted twice.
    std::vector<RecordingControlModule::MidiCall> midiCalls;

private:
    KVControlModule& module;
};
} // namespace

// Pins the layout by numbers. Each rectangle is x, y, width, height within the widget's parent, so
// moving a container does not change the figures of what sits inside it.
TEST (StrumPanel, widgetsStandWhereThePageLaysThemOut)
{
    PageFixture f;
    auto& p = *f.page;
    EXPECT_EQ (p.getBounds(), juce::Rectangle<int> (0, 0, 1250, 290));
    const std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> cases {
        { p.strumModeButton.get(), { 30, 257, 26, 26 } },     { p.strumTimeKnob.get(), { 40, 59, 54, 58 } },
        { p.muteDepthText.get(), { 134, 111, 60, 20 } },      { p.humStrumVelText.get(), { 230, 220, 60, 20 } },
        { p.chordMapViewport.get(), { 312, 16, 303, 78 } },   { p.chordMapPageButtons[1], { 469, 95, 90, 9 } },
        { p.chordRootButtons[24], { 317, 150, 56, 65 } },     { p.detectTrebleButton.get(), { 494, 150, 56, 65 } },
        { p.chordPosButtons[24], { 553, 150, 56, 65 } },      { p.transposeBox.get(), { 413, 257, 60, 26 } },
        { p.chordSaveButton.get(), { 519, 257, 26, 26 } },    { p.chordPageButton.get(), { 555, 257, 60, 26 } },
        { p.strumNoteButtons[13], { 635, 234, 15, 15 } },     { p.exportButton.get(), { 635, 257, 26, 26 } },
        { p.seqPlayButton.get(), { 779, 257, 26, 26 } },      { p.seqToRiffButton.get(), { 887, 257, 26, 26 } },
        { p.bpmText.get(), { 1000, 257, 35, 26 } },           { p.copyPatternButton.get(), { 1091, 257, 26, 26 } },
        { p.defaultVelocityText.get(), { 1154, 257, 60, 26 } }, { p.patternInfoLabel.get(), { 964, 102, 130, 26 } },
        { p.patternButtons[3], { 1194, 48, 26, 26 } },        { p.patternButtons[4], { 1101, 84, 26, 26 } },
        { p.timeSignatureKnob.get(), { 1156, 168, 54, 58 } }, { p.timeSignatureBox.get(), { 1164, 218, 60, 26 } },
        { p.patternGrid.get(), { 652, 26, 288, 224 } },
    };
    // The pairs carry no names, so the index in the failure message is what leads back to a row of
    // the table.
    for (size_t k = 0; k < cases.size(); ++k)
        EXPECT_EQ (cases[k].first->getBounds(), cases[k].second) << "case " << k;
    // The map is wider than its viewport: 503 against 303 leaves 200 pixels to scroll, which is
    // the offset the second map page button is expected to set.
    EXPECT_EQ (p.chordMap->getBounds(), juce::Rectangle<int> (0, 0, 503, 78));
}

// Slots 12 to 23 reuse the places of 0 to 11. The expected points fit two columns 154 pixels apart
// and rows 23 pixels apart: slot 5 is column 1 of row 2, so x is 312 + 154 = 466 and y is 110 + 2
// * 23 = 156. Tooltips count slots from 1.
TEST (StrumPanel, chordSlotsShareTheirPlacesAcrossPagesAndNameTheirKey)
{
    PageFixture f;
    struct Case { int slot; juce::Point<int> at; const char* tip; };
    for (const auto& c : std::vector<Case> { { 0, { 312, 110 }, "Switch to Chord 1(Strum Mode Note C1)" },
                                             { 5, { 466, 156 }, "Switch to Chord 6(Strum Mode Note F1)" },
                                             { 11, { 466, 225 }, "Switch to Chord 12(Strum Mode Note B1)" },
                                             { 12, { 312, 110 }, "Switch to Chord 13(Strum Mode Note C2)" },
                                             { 17, { 466, 156 }, "Switch to Chord 18(Strum Mode Note F2)" },
                                             { 23, { 466, 225 }, "Switch to Chord 24(Strum Mode Note B2)" } })
    {
        EXPECT_EQ (KGStrumPanelV2::slotPosition (c.slot), c.at) << c.slot;
        EXPECT_EQ (f.page->chordSlotButtons[c.slot]->getPosition(), c.at) << c.slot;
        EXPECT_EQ (f.page->chordSlotButtons[c.slot]->getTooltip(), c.tip);
        // The type button sits 66 pixels to the right of its slot button, so it shares its place
        // across the two pages as well.
        EXPECT_EQ (f.page->chordTypeButtons[c.slot]->getPosition(), c.at + juce::Point<int> (66, 0));
    }
}

// Item ids are one above the parameter's value, because a JUCE combo box keeps id 0 for "nothing
// selected". Index 6 therefore has id 7, and a parameter value of 2 selects id 3.
TEST (StrumPanel, quantizeAndSignatureBoxesListThePatternChoices)
{
    PageFixture f;
    auto& q = *f.page->quantizeBox;
    auto& ts = *f.page->timeSignatureBox;
    ASSERT_EQ (q.getNumItems(), 7);
    ASSERT_EQ (ts.getNumItems(), 6);
    EXPECT_EQ (q.getItemText (2), "1/16");
    EXPECT_EQ (q.getItemId (6), 7);
    EXPECT_EQ (ts.getItemText (5), "3/4Tri");
    EXPECT_EQ (q.getSelectedId(), (int) f.param (32) + 1);
    EXPECT_EQ (ts.getSelectedId(), (int) f.param (33) + 1);
    EXPECT_EQ (q.getName(), "seqQuantizeBox");
    EXPECT_EQ (ts.getName(), "seqTimeSignatureBox");
    EXPECT_EQ (f.page->transposeBox->getNumItems(), 12);
}

// Parameter 28 chooses between picking a chord and detecting one, 405 chooses the page of twelve
// slots. In detect mode the page makes no difference: both rows with mode 1 expect the same
// widgets. A firstShown of -1 means that no slot is visible.
TEST (StrumPanel, chordModeAndPageDecideWhichChordWidgetsShow)
{
    struct Case { float mode, page; int firstShown; bool detect; };
    for (const auto& c : std::vector<Case> { { 0, 0, 0, false }, { 0, 1, 12, false }, { 1, 0, -1, true },
                                             { 1, 1, -1, true } })
    {
        PageFixture f;
        f.setFromElsewhere (405, c.page);
        f.setFromElsewhere (28, c.mode);
        auto& p = *f.page;
        for (int i = 0; i < 24; ++i)
        {
            // The test for a negative value is needed: -1 / 12 is 0 in C++, so without it slots 0
            // to 11 would be expected to show in detect mode. With firstShown 12, slots 12 to 23
            // match.
            const bool shown = c.firstShown >= 0 && i / 12 == c.firstShown / 12;
            EXPECT_EQ (p.chordSlotButtons[i]->isVisible(), shown) << "slot " << i << " mode " << c.mode;
            EXPECT_EQ (p.chordPosButtons[i]->isVisible(), shown) << "slot " << i;
        }
        // The widgets have different classes, so the casts give the braced list the single element
        // type that the loop needs.
        for (juce::Component* w : { (juce::Component*) p.detectBackground.get(), (juce::Component*) p.chordRootButtons[24],
                                    (juce::Component*) p.detectBassButton.get() })
            EXPECT_EQ (w->isVisible(), c.detect);
        for (juce::Component* w : { (juce::Component*) p.transposeBox.get(), (juce::Component*) p.chordLoadButton.get(),
                                    (juce::Component*) p.chordPageButton.get() })
            EXPECT_EQ (w->isVisible(), ! c.detect);
        EXPECT_EQ (p.chordMap->isEnabled(), ! c.detect);
    }
}

// Position 3 is the user's own fingering, the lower ones are presets. Choosing a root or type
// sends 3 back to 0, but leaves preset 2 alone. Dismissing the menu leaves even position 3 as it
// was.
TEST (StrumPanel, aNewRootOrTypeTurnsAUserFingeringBackToTheFirstPreset)
{
    struct Case { const char* what; bool typeField; int position; bool chosen; float positionAfter; };
    for (const auto& c : std::vector<Case> { { "root on a user fingering", false, 3, true, 0 },
                                             { "type on a user fingering", true, 3, true, 0 },
                                             { "a dismissed menu", false, 3, false, 3 },
                                             { "a preset fingering stays", false, 2, true, 2 } })
    {
        PageFixture f;
        // The ids run in step with the slot index: index 2 has root 329, type 354 and position
        // 379, and index 4, used in the map test, has 331, 356 and 381.
        f.setFromElsewhere (379, (float) c.position);   // slot 3's position
        auto* field = c.typeField ? f.page->chordTypeButtons[2] : f.page->chordRootButtons[2];
        // State and choiceMade are set by hand in place of opening the menu; the handler called
        // below works from these two.
        field->state = 4;
        field->choiceMade = c.chosen;
        f.page->buttonClicked (field);
        EXPECT_EQ (f.param (379), c.positionAfter) << c.what;
        EXPECT_EQ (f.page->chordPosButtons[2]->state, (int) c.positionAfter) << c.what;
        // The field's parameter is expected to hold 4 in each row, the dismissed menu included;
        // the choice only decides what happens to the position.
        EXPECT_EQ (f.param (c.typeField ? 354 : 329), 4.0f) << c.what;
    }
}

TEST (StrumPanel, aFingeringClickedOnTheMapBecomesTheSlotsRootTypeAndPosition)
{
    PageFixture f;
    // The toggle is set first and the handler called by hand, since setting it without
    // notification does not reach the page.
    f.page->chordSlotButtons[4]->setToggleState (true, juce::dontSendNotification);
    f.page->buttonClicked (f.page->chordSlotButtons[4]);
    // The slot choice is still pending after the click. Both parameter 404 and the strummer's
    // chord pointer are checked only once it has been applied.
    f.list.applyPendingChanges();
    ASSERT_EQ (f.param (404), 4.0f);
    ASSERT_EQ (f.module.getStrummer().chord.load(), &f.list.chordSlots[4]);

    // An open A minor shape: x 0 2 2 1 0.
    const int frets[6] = { -1, 0, 2, 2, 1, 0 };
    auto& map = *f.page->chordMap;
    auto& chord = f.list.chordSlots[4];
    // Strings that already match are skipped, because pressing a fret that is already held would
    // take it off again.
    for (int s = 0; s < 6; ++s)
        if (chord.frets[s] != frets[s])
        {
            // A string to be muted is clicked on the fret it holds now, which lets it go. Any
            // other string is clicked on the wanted fret.
            const int fret = frets[s] < 0 ? chord.frets[s] : frets[s];
            // Aims inside one cell. Frets are 20 pixels wide with the open strings at x 5, and
            // string 0 is the lowest line: fret 2 on string 3 gives x 2 * 20 + 10 = 50 and y 13 +
            // 2 * 12 = 37.
            const juce::Point<float> at ((float) (fret == 0 ? 5 : fret * 20 + 10), (float) (13 + (5 - s) * 12));
            map.mouseMove (kittest::mouse (map, at, {}, at));
            map.mouseDown (kittest::press (map, juce::ModifierKeys::leftButtonModifier, at));
        }
    // The map's change message is delivered by hand, so the test does not depend on the message
    // queue here.
    f.page->changeListenerCallback (&map);
    EXPECT_EQ (chord.rootName, "A");
    // Roots count in semitones from C as 0, which puts A at 9.
    EXPECT_EQ (f.param (331), 9.0f) << "root A";
    EXPECT_EQ (f.page->chordRootButtons[4]->state, 9);
    EXPECT_EQ ((int) f.param (356), f.page->chordTypeButtons[4]->state);
    // The type parameter is an index into CHORD_TYPE_NAMES, so the slot's type name and the
    // parameter have to lead to the same entry.
    EXPECT_EQ (CHORD_TYPE_NAMES[(int) f.param (356)], chord.typeName);
    EXPECT_EQ ((int) f.param (381), chord.position);
}

// The starting modes are read from the buttons and then flipped, so the test holds whichever way
// the parameters start out.
TEST (StrumPanel, startStatesFollowTheParameters)
{
    PageFixture f;
    auto& p = *f.page;
    const bool strum = p.strumModeButton->getToggleState();
    for (auto* b : p.strumNoteButtons)
        EXPECT_EQ (b->isEnabled(), strum);
    f.setFromElsewhere (18, strum ? 0.0f : 1.0f);
    for (auto* b : p.strumNoteButtons)
        EXPECT_EQ (b->isEnabled(), ! strum) << "strum mode from elsewhere";

    EXPECT_TRUE (p.copyPatternButton->isEnabled());
    // Parameter 408 is the sequencer's playing state; while it is on, both copying and starting a
    // new pattern are locked.
    f.setFromElsewhere (408, 1.0f);
    EXPECT_FALSE (p.copyPatternButton->isEnabled()) << "no copying into a playing pattern";
    EXPECT_FALSE (p.newPatternButton->isEnabled());

    // Parameter 21 swaps two sets of controls in the same area: with the toggle on the mute depth
    // shows, with it off the bodyResKnob does.
    const bool adsr = p.adsrModeButton->getToggleState();
    EXPECT_EQ (p.bodyResKnob->isVisible(), ! adsr);
    EXPECT_EQ (p.muteDepthKnob->isVisible(), adsr);
    f.setFromElsewhere (21, adsr ? 0.0f : 1.0f);
    EXPECT_EQ (p.muteDepthText->isVisible(), ! adsr);
    EXPECT_EQ (p.chordMapPageButtons[0]->getToggleState(), true);
    EXPECT_EQ (p.chordMapViewport->getViewPositionX(), 0);
    // The page buttons only scroll the viewport and swap their toggles. The offset of 200 is the
    // map's full scroll range, so its right edge meets the viewport's.
    p.buttonClicked (p.chordMapPageButtons[1]);
    EXPECT_EQ (p.chordMapViewport->getViewPositionX(), 200);
    EXPECT_FALSE (p.chordMapPageButtons[0]->getToggleState());
    EXPECT_TRUE (p.chordMapPageButtons[1]->getToggleState());
}

TEST (StrumPanel, patternHeaderNamesNumberNameAndSettings)
{
    PageFixture f;
    // The slot is filled in before it becomes current, so the labels have to pick up its data at
    // the switch itself. Slot index 2 reads as "SEQ#3", and the star before the name marks unsaved
    // work.
    auto& slot = f.list.strumPatterns[2];
    slot.name = "Name";
    slot.saved = false;
    slot.timeSignature = 2;
    slot.quantize = 2;
    slot.bpm = 120;
    f.page->patternButtons[2]->setToggleState (true, juce::dontSendNotification);
    f.page->buttonClicked (f.page->patternButtons[2]);
    EXPECT_EQ (f.param (406), 2.0f);
    EXPECT_EQ (f.page->patternNumberLabel->getText(), "SEQ#3");
    EXPECT_EQ (f.page->patternNameLabel->getText(), "*Name");
    EXPECT_EQ (f.page->patternInfoLabel->getText(), "4/4 | 1/16 | 120");
    slot.saved = true;
    slot.timeSignature = 5;
    slot.quantize = 3;
    slot.bpm = 95;
    // The slot's fields were written directly and no parameter moved, so flag 19 is what makes the
    // page read the current pattern again.
    f.page->applyGuiFlag (19);   // a pattern loaded by a key switch or a state
    EXPECT_EQ (f.page->patternNameLabel->getText(), "Name");
    EXPECT_EQ (f.page->patternInfoLabel->getText(), "3/4Tri | 1/8 | 95");
}

// There are 960 ticks to a quarter note. The first row has 16 steps of 240 ticks, 3840 in all or
// four quarters; the 3/4 triplet row has 9 steps of 320, which is 2880 or three quarters. The step
// factor is the host tempo over the pattern's: 120 / 60 = 2.0. The -1 values of the synced row are
// not read.
TEST (StrumPanel, aSavedPatternsGridAndTempoReachTheSequencerUnlessSynced)
{
    struct Case { int ts, q, bpm; bool sync; int steps, ticks; double step; };
    for (const auto& c : std::vector<Case> { { 2, 2, 120, false, 16, 240, 1.0 },
                                             { 5, 3, 60, false, 9, 320, 2.0 },
                                             { 0, 3, 0, false, 8, 480, 1.0 },     // a tempo of 0 divides nothing
                                             { 5, 3, 60, true, -1, -1, -1.0 } })
    {
        PageFixture f;
        f.list.bpm = 120.0;
        // With 407 at 0 the expected step is the plain tempo ratio; the tempo test further down
        // shows that this parameter otherwise divides it.
        f.setFromElsewhere (407, 0.0f);
        f.setFromElsewhere (30, c.sync ? 1.0f : 0.0f);
        auto& seq = f.module.getSequencer();
        const int stepsBefore = seq.stepsPerCycle;
        auto& p = f.currentPattern();
        p.timeSignature = c.ts;
        p.quantize = c.q;
        p.bpm = c.bpm;
        // The first argument is the save dialog's result: 0 for cancelled, 1 for saved. The page
        // is passed along because the callback is static.
        KGStrumPanelV2::patternSaved (0, f.page.get());
        EXPECT_EQ (seq.stepsPerCycle, stepsBefore) << "a cancelled save changes nothing";
        KGStrumPanelV2::patternSaved (1, f.page.get());
        if (c.sync)
        {
            EXPECT_EQ (seq.stepsPerCycle, stepsBefore) << "synced: the sequencer keeps its settings";
            continue;
        }
        EXPECT_EQ (seq.stepsPerCycle, c.steps) << c.ts;
        EXPECT_EQ (seq.ticksPerStep, c.ticks) << c.ts;
        f.fixture.process (64);   // the clock plays the page's timing from the next block
        // The multiplier is a step's length in quarter notes: 240 / 960 is 0.25 for a sixteenth,
        // 320 / 960 a third of a quarter for the triplet.
        EXPECT_DOUBLE_EQ (seq.multiplier, c.ticks / 960.0);
        EXPECT_DOUBLE_EQ (seq.step, c.step) << c.bpm;
        // A column is 18 pixels wide, so 16 steps give 288, the width in the layout test, and 9
        // steps shrink the grid to 162.
        EXPECT_EQ (f.page->patternGrid->getWidth(), 18 * c.steps);
    }
}

TEST (StrumPanel, syncShowsTheHostTempoAndLocksTheTempoField)
{
    PageFixture f;
    f.list.bpm = 133.7;
    f.currentPattern().bpm = 90;
    f.setFromElsewhere (30, 1.0f);
    // The host's tempo is cut to a whole number and not rounded: 133.7 shows as 133, and 98.6
    // further down as 98. The pattern's own 90 is kept and returns once sync is off.
    EXPECT_EQ (f.page->bpmText->getValue(), 133.0);
    EXPECT_FALSE (f.page->bpmText->applicable);
    EXPECT_TRUE (f.page->quantizeBox->isEnabled());
    EXPECT_EQ (f.page->patternInfoLabel->findColour (juce::Label::textColourId), juce::Colour (0xffffffff));
    f.setFromElsewhere (30, 0.0f);
    EXPECT_EQ (f.page->bpmText->getValue(), 90.0);
    EXPECT_TRUE (f.page->bpmText->applicable);
    EXPECT_FALSE (f.page->timeSignatureKnob->isEnabled());
    // The colour of the info label tells the two modes apart: white while synced, orange while the
    // pattern's own tempo rules.
    EXPECT_EQ (f.page->patternInfoLabel->findColour (juce::Label::textColourId), juce::Colour (0xffeb9b0f));

    f.setFromElsewhere (30, 1.0f);
    f.list.bpm = 98.6;
    // The host's tempo is no parameter, so writing it flags no widget. Flag 0 is what makes the
    // page read it again.
    f.page->applyGuiFlag (0);
    EXPECT_EQ (f.page->bpmText->getValue(), 98.0) << "the host's new tempo shows while synced";
    f.setFromElsewhere (30, 0.0f);
    f.list.bpm = 133.7;

    // The tempo field sets the pattern's tempo and the sequencer's tempo ratio, no parameter.
    f.page->bpmText->setValue (60.0, juce::dontSendNotification);
    // The value above was set without notification, so the handler has to be called by hand.
    f.page->sliderValueChanged (f.page->bpmText.get());
    EXPECT_EQ (f.currentPattern().bpm, 60);
    f.fixture.process (64);   // the clock plays the page's tempo from the next block
    // Host tempo over pattern tempo, here 133.7 / 60 or about 2.23, then divided by the factor
    // that parameter 407 selects.
    EXPECT_DOUBLE_EQ (f.module.getSequencer().step, 133.7 / 60.0 / KVSequencer::tempoFactor ((int) f.param (407)));
}

TEST (StrumPanel, whileSyncedAPatternSwitchOrLoadStillShowsTheHostTempo)
{
    // The groove plays at the host's tempo while synced, whichever pattern
    // is chosen or loaded: the field shows that, not the pattern's own tempo.
    PageFixture f;
    f.list.bpm = 90.0;
    for (size_t slot = 0; slot < 3; ++slot)
    {
        // The slots get 100, 110 and 120, none of them equal to the host's 90, so a field showing
        // the wrong source is noticed.
        f.list.strumPatterns[slot].bpm = 100 + 10 * (int) slot;
        f.list.strumPatterns[slot].timeSignature = 2;
        f.list.strumPatterns[slot].quantize = 2;
    }
    f.setFromElsewhere (30, 1.0f);
    const struct { const char* how; int slot; bool loaded; } steps[] = {
        { "a switch to pattern 2", 1, false }, { "a switch to pattern 3", 2, false }, { "a pattern loaded", 2, true },
    };
    for (const auto& step : steps)
    {
        // The last step stays on slot 2, which the step before it chose; only the flag is raised,
        // as after a load into the current slot.
        if (step.loaded)
            f.page->applyGuiFlag (19);
        else
            f.setFromElsewhere (406, (float) step.slot);
        EXPECT_EQ (f.page->bpmText->getValue(), 90.0) << step.how;
        // The info label goes on naming the pattern's own tempo while the field beside it shows
        // the host's.
        EXPECT_EQ (f.page->patternInfoLabel->getText(), "4/4 | 1/16 | " + juce::String (100 + 10 * step.slot)) << step.how;
    }
    f.setFromElsewhere (30, 0.0f);
    EXPECT_EQ (f.page->bpmText->getValue(), 120.0) << "unsynced, the pattern's own tempo";
}

// Copying goes from the pattern chosen in the menu into the current one. The menu counts from 1,
// and 0 means it was dismissed.
TEST (StrumPanel, editingMarksThePatternUnsavedAndCopyAndNewActOnTheCurrentOne)
{
    PageFixture f;
    auto& p = f.currentPattern();
    p.name = "Groove";
    p.saved = true;
    p.notes.clear();
    f.page->changeListenerCallback (f.page->patternGrid.get());
    EXPECT_FALSE (p.saved);
    EXPECT_EQ (f.page->patternNameLabel->getText(), "*Groove");

    // The braces give the note, its velocity and the column it starts in, followed by a fourth
    // value. One note is enough to tell a pattern left alone from an emptied one.
    p.notes.push_back ({ 72, 90, 0, 1 });
    const int current = (int) f.param (406);
    f.page->copyPatternButton->chosenItem = current + 1;
    f.page->buttonClicked (f.page->copyPatternButton.get());
    ASSERT_EQ (p.notes.size(), 1u) << "copying a pattern onto itself changes nothing";

    // Wraps round at eight patterns: with slot 7 current the other one is slot 0, chosen as menu
    // item 1.
    auto& other = f.list.strumPatterns[(size_t) ((current + 1) % 8)];
    other.notes = { { 83, 50, 2, 2 }, { 62, 40, 4, 6 } };
    other.name = "Other";
    f.page->copyPatternButton->chosenItem = (current + 1) % 8 + 1;
    f.page->buttonClicked (f.page->copyPatternButton.get());
    EXPECT_EQ (p.notes.size(), 2u);
    EXPECT_EQ (p.name, "Other");

    f.page->copyPatternButton->chosenItem = 0;
    f.page->buttonClicked (f.page->copyPatternButton.get());
    EXPECT_EQ (p.notes.size(), 2u) << "a dismissed menu copies nothing";

    // Set back to true first, so that the false expected below can only come from the new pattern
    // button.
    p.saved = true;
    f.page->buttonClicked (f.page->newPatternButton.get());
    EXPECT_TRUE (p.notes.empty());
    EXPECT_FALSE (p.saved);
}

// Both kinds of work are marked unsaved, and each load button has to ask its own question. After a
// no the load windows must not have been created, so their pointers stay null.
TEST (StrumPanel, loadingOverUnsavedWorkAsksFirstAndNoChangesNothing)
{
    PageFixture f;
    f.answerYes = false;
    f.currentPattern().saved = false;
    f.list.currentChordFile.unmodified = false;
    f.page->buttonClicked (f.page->loadPatternButton.get());
    f.page->buttonClicked (f.page->chordLoadButton.get());
    EXPECT_EQ (f.questions, juce::StringArray ({ "You have not saved current pattern. Do you want to proceed?",
                                                 "You have unsaved chords. Do you want to proceed?" }));
    EXPECT_EQ (f.page->patternLoadWindow, nullptr) << "no library over unsaved work";
    EXPECT_EQ (f.page->chordLoadWindow, nullptr);
}

// The click only leaves a request in the queue. The parameter keeps its old value until a block
// has been processed, so code reading 408 straight after the click still sees the former state.
TEST (StrumPanel, thePlayButtonAsksTheSequencerThroughTheQueueWithoutSettingTheParameter)
{
    PageFixture f;
    const float before = f.param (408);
    f.page->seqPlayButton->setToggleState (true, juce::dontSendNotification);
    f.page->buttonClicked (f.page->seqPlayButton.get());
    EXPECT_EQ (f.param (408), before);
    f.fixture.process (256);
    EXPECT_EQ (f.param (408), 1.0f) << "message 6 turns the sequencer on at the end of a block";
}

TEST (StrumPanel, paintsItsAreasInSelectAndDetectMode)
{
    PageFixture f;
    auto& pattern = f.currentPattern();
    pattern.notes = { { 72, 100, 0, 1 }, { 83, 60, 2, 2 }, { 72, 90, 4, 5 }, { 77, 110, 6, 6 }, { 62, 127, 8, 11 },
                      { 69, 40, 12, 12 }, { 64, 80, 12, 13 } };
    f.page->patternChanged();
    // Pictures are written only when this environment variable names a folder; otherwise the test
    // just checks pixels.
    const char* dir = std::getenv ("KGRT_PAGE_SNAPSHOTS");
    for (float mode : { 0.0f, 1.0f })
    {
        f.setFromElsewhere (28, mode);
        const auto image = kittest::paint (*f.page);
        // The background shows; a drawn note takes its velocity colour over the grid lanes.
        EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 255);
        // Aims inside the note with velocity 127. It starts in column 8 and lies in row 13, the
        // last of the 14 rows of 16 pixels, so the point is x 652 + 144 + 10 = 806 and y 26 + 208
        // + 7 = 241.
        const auto note = image.getPixelAt (652 + 8 * 18 + 10, 26 + 13 * 16 + 7);
        EXPECT_GT (note.getRed(), note.getBlue()) << "velocity 127 is drawn red";
        if (dir != nullptr)
        {
            juce::FileOutputStream out (juce::File (dir).getChildFile (mode > 0.5f ? "strum-detect.png"
                                                                                    : "strum-select.png"));
            // A JUCE file stream opens an existing file at its end. Going back to the start and
            // truncating replaces an older picture instead of appending to it.
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
    }
}

// Follows a note all the way from a mouse click through the pattern and the sequencer to the MIDI
// events that reach the control module. At 120 beats a quarter is 24000 frames, so column 8 lies
// 48000 frames after column 0.
TEST (StrumPanel, aPatternDrawnOnTheGridPlaysItsNotesThroughTheSequencer)
{
    PageFixture f;
    f.list.bpm = 120.0;
    f.setFromElsewhere (30, 1.0f);   // host tempo: a sixteenth is 6000 frames at 48 kHz
    auto& pattern = f.currentPattern();
    pattern.notes.clear();
    f.page->patternChanged();

    auto& grid = *f.page->patternGrid;
    auto clickCell = [&grid] (int column, int row) {
        // The middle of a cell: column 8 gives x 8 * 18 + 9 = 153.
        const juce::Point<float> at ((float) (column * 18 + 9), (float) (row * 16 + 8));
        grid.mouseMove (kittest::mouse (grid, at, {}, at));
        grid.mouseDown (kittest::press (grid, juce::ModifierKeys::leftButtonModifier, at));
        grid.mouseUp (kittest::mouse (grid, at, {}, at));
    };
    clickCell (0, KVStrumSEQMap::rowOf (72));   // down stroke on the bass strings
    clickCell (8, KVStrumSEQMap::rowOf (62));   // the low E string alone
    ASSERT_EQ (pattern.notes.size(), 2u);

    auto& instrument = f.fixture.processor->getInstrument();
    NoteTap recorder (&instrument, f.module);
    // The tap takes the module's place while the blocks run. It lives on this function's stack, so
    // the instrument must get its own module back before the function ends.
    instrument.controlModule = &recorder;
    f.page->seqPlayButton->setToggleState (true, juce::dontSendNotification);
    f.page->buttonClicked (f.page->seqPlayButton.get());

    std::vector<std::pair<int, int>> noteOns;   // note, frame
    constexpr int block = 500;
    // 200 blocks of 500 are 100000 frames, a little more than one bar of 16 * 6000 = 96000, which
    // leaves room for both notes.
    for (int b = 0; b < 200; ++b)
    {
        recorder.midiCalls.clear();
        f.fixture.process (block);
        // A note-on with velocity 0 counts as a note-off in MIDI, so those are left out.
        for (const auto& call : recorder.midiCalls)
            if (call.event.status == 0x90 && call.event.data2 > 0)
                noteOns.emplace_back (call.event.data1, b * block + call.blockFrame);
    }
    // Takes the earliest hit, since a repeating pattern can play the same note again. -1 stands
    // for a note that never came, which the checks below turn into a failure.
    auto first = [&noteOns] (int note) {
        for (const auto& [n, frame] : noteOns)
            if (n == note)
                return frame;
        return -1;
    };
    const int bass = first (72), string6 = first (62);
    // Has to come before the assertions: a failing one returns at once and would leave the
    // instrument pointing at the destroyed tap.
    instrument.controlModule = &f.module;
    ASSERT_GE (bass, 0) << "the drawn down stroke plays";
    ASSERT_GE (string6, 0) << "the drawn string note plays";
    // The tolerance is one block of 500 frames around the expected 48000.
    EXPECT_NEAR (string6 - bass, 8 * 6000, block) << "eight sixteenths later";
}

// The question and error texts are themselves the lookup keys. Rewording one in the page means
// changing it here and in both language files too.
TEST (StrumPanel, everyTextKeyOfThePageIsTranslatedInBothLanguages)
{
    juce::StringArray keys { "StrumModeToggleC", "StrumTimeModeC", "StrumTimeC", "StrumADSRModeC", "BodyResC",
                             "MuteDepthC", "StrokeVolC", "HumStrumTimeAllC", "HumStrumTimeEachC", "HumStrumVelC",
                             "chordMapPageBtn0C", "chordMapPageBtn1C", "ChordBassNoteC", "ChordTrebleNoteC",
                             "ChordModeC", "TransposeC", "ChordLoadC", "ChordSaveC", "ChordPageC", "SeqCopyC",
                             "SeqNewC", "SeqDefaultVelC", "LoadPatternC", "SavePatternC", "SeqSyncC", "Seq2RiffC",
                             "HostBpmC", "UserBpmC", "ExportC", "SeqPrevC", "SeqPlayC", "SeqNextC", "SeqSwingC",
                             "SeqQuanC", "SeqTimeSignC", "Yes", "No", "BPM must be a number from 1 to 300.",
                             "You have unsaved chords. Do you want to proceed?",
                             "You have not saved current pattern. Do you want to proceed?" };
    for (int k = 1; k <= 14; ++k)
        keys.add ("SeqIconC" + juce::String (k));
    for (int p = 1; p <= 8; ++p)
        keys.add ("PatternSwitchC" + juce::String (p));
    for (const char* language : { "EN", "CN" })
    {
        const juce::File file (juce::String (KGRT_SOURCE_DIR) + "/resources/Translation_" + language + ".txt");
        // The second argument keeps upper and lower case apart, so a key that differs only in case
        // counts as absent.
        const juce::LocalisedStrings strings (file, false);
        for (const auto& key : keys)
            EXPECT_TRUE (strings.getMappings().containsKey (key)) << language << ": " << key;
    }
}

namespace
{
/** The chord map as the page shows it in its window (viewport at its first page). */
juce::Image chordMapOnThePage (KGStrumPanelV2& page)
{
    // The whole page is painted and then cut to the viewport, so the picture includes the
    // background that shows through the map.
    return kittest::paint (page).getClippedImage (page.chordMapViewport->getBounds());
}

/** What the page shows under its chord map (the map's board leaves the nut's margin clear). */
juce::Image underTheChordMap (KGStrumPanelV2& page)
{
    // The viewport is hidden only while the page is painted and shown again afterwards, so later
    // pictures of the same page still contain the map.
    page.chordMapViewport->setVisible (false);
    auto under = chordMapOnThePage (page).createCopy();
    page.chordMapViewport->setVisible (true);
    return under;
}

/** A chord map of its own over the chord a row names (root, type, position),
    painted over the page's picture as the page shows its map. */
juce::Image chordMapFor (int root, int type, int position, const int* openStrings, const juce::Image& under)
{
    KVChordV1 chord;
    chord.rootName = NOTE_NAMES[root];
    chord.typeName = CHORD_TYPE_NAMES[type];
    chord.position = position;
    // Works out the frets from the root, type and position, so those three have to be set first.
    chord.updatePresetIndexAndFrets();
    std::atomic<KVChordV1*> pointer { &chord };
    // The chord and the pointer are locals declared before the map, so they are still there when
    // the map is destroyed.
    KVChordMap map (pointer, openStrings, 6);
    map.refresh();
    auto shown = under.createCopy();
    juce::Graphics g (shown);
    // The map is painted at its full width, but what lies beyond the viewport-sized picture is cut
    // off, which matches a viewport scrolled to 0.
    g.drawImageAt (kittest::paint (map), 0, 0);
    return shown;
}

/** Pixels unlike in two pictures; a channel within 2 is alike (the open-string
    dots blend over the page once on the page, twice in a picture of their own). */
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int differing = 0;
    // Only the area common to both pictures is compared, so a difference in size adds nothing to
    // the count. Transparency is not looked at either.
    for (int y = 0; y < juce::jmin (a.getHeight(), b.getHeight()); ++y)
        for (int x = 0; x < juce::jmin (a.getWidth(), b.getWidth()); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            differing += std::abs (p.getRed() - q.getRed()) > 2 || std::abs (p.getGreen() - q.getGreen()) > 2
                                 || std::abs (p.getBlue() - q.getBlue()) > 2
                             ? 1
                             : 0;
        }
    return differing;
}
} // namespace

TEST (StrumPage, InDetectModeTheChordMapFollowsTheDetectedChordAsItChanges)
{
    // The open editor on its strum page, as a host shows it: the controller's
    // tick brings what the audio thread detected to the page.
    ProcessorFixture fixture;
    fixture.prepare (48000.0);
    // Declared after the fixture, so the editor is destroyed before the processor it belongs to.
    std::unique_ptr<juce::AudioProcessorEditor> editor (fixture.processor->createEditorIfNeeded());
    auto* view = dynamic_cast<Kgrt3AudioProcessorEditor*> (editor.get());
    ASSERT_NE (view, nullptr);
    view->showPage ("strum");
    auto& page = dynamic_cast<KGStrumPanelV2&> (*view->findPage ("strum"));
    auto& controller = fixture.processor->getPluginController();
    // Does by hand what the controller's timer would do, then runs the messages it caused.
    // Detected values are read from the page only after this.
    const auto tick = [&] {
        controller.timerCallback();
        kittest::runMessages (5);   // the fields' change messages reach the page
    };
    tick();
    fixture.processor->setParameterFromGUI (18, 1.0f, nullptr);   // the strum keys
    fixture.processor->setParameterFromGUI (28, 1.0f, nullptr);   // chord detection
    // The mode switches need a block before the tick, so that the audio side has taken them up
    // when the page refreshes.
    fixture.process (512);
    tick();
    ASSERT_TRUE (page.chordRootButtons[24]->isVisible()) << "the detected row shows";
    const int* open = fixture.processor->getCtrlModule().getOpenStrings().data();
    // Taken once detect mode shows, because the same backdrop goes under each expected picture.
    const auto under = underTheChordMap (page);

    // Held chord keys, as a host sends them: E major (E G# B), then, the keys
    // let go, A minor (A C E).
    struct Played
    {
        std::vector<int> keys;
        int root;
        const char* type;
    };
    // Taken modulo 12 the keys give the roots: 40 is 4 for E, 45 is 9 for A.
    const Played chords[] = { { { 40, 44, 47 }, 4, "Maj" }, { { 45, 48, 52 }, 9, "min" } };
    std::vector<int> held;
    for (const auto& played : chords)
    {
        SCOPED_TRACE (NOTE_NAMES[played.root] + " " + played.type);
        juce::MidiBuffer midi;
        // The old keys are released at sample 0 and the new ones pressed at sample 1, so the
        // detector never has both chords held together. In the first round nothing is held yet.
        for (int key : held)
            midi.addEvent (juce::MidiMessage::noteOff (1, key), 0);
        for (int key : played.keys)
            midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 1);
        held = played.keys;
        fixture.process (512, midi);
        tick();

        // The detected row reads the chord played...
        const int root = page.chordRootButtons[24]->state, type = page.chordTypeButtons[24]->state,
                  position = page.chordPosButtons[24]->state;
        // Stops here if the root is wrong, since the expected picture below is built from the
        // row's own values and would agree with a wrongly detected chord.
        ASSERT_EQ (root, played.root) << "the detected row's root";
        ASSERT_EQ (CHORD_TYPE_NAMES[type], juce::String (played.type)) << "the detected row's type";

        // ...and the map shows that row's fingering, not the one before it.
        const auto shown = chordMapOnThePage (page);
        const auto expected = chordMapFor (root, type, position, open, under);
        EXPECT_EQ (differingPixels (shown, expected), 0) << "the map draws the detected chord";
        // Guards the comparison itself. If the expected chord looked like the first root, type and
        // position, zero differing pixels would prove nothing, so more than 20 have to differ.
        const auto defaultShape = chordMapFor (0, 0, 0, open, under);
        EXPECT_GT (differingPixels (expected, defaultShape), 20) << "the chords look different on the map";
    }
}
