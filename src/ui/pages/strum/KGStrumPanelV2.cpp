/*
 * Builds the strum page and keeps its widgets, the shared parameter list and the sequencer's
 * pattern in agreement. User input arrives in buttonClicked, comboBoxChanged and
 * sliderValueChanged, which send values out mostly through setFromGUI; changes made elsewhere
 * arrive in changeListenerCallback. Both paths end in the same refresh methods, such as
 * chordModeChanged, patternChanged and seqSyncChanged, which work out afresh what is shown. Chord
 * and pattern widgets have separate handlers, tried in that order. Library and save windows are
 * separate objects that report back through change messages or modal callbacks.
 */
#include "ui/pages/strum/KGStrumPanelV2.h"

#include "generators/KVChordV1.h"
#include "generators/KVRiffer.h"
#include "generators/KVSequencer.h"
#include "generators/KVVocabulary.h"
#include "params/LocalParameters.h"
#include "plugin/KVPluginController.h"
#include "plugin/KVPluginExtAPI.h"
#include "shared/KVSharedTables.h"
#include "ui/foundation/KVAlertWindow.h"
#include "ui/foundation/KVAlertWindowComponentWhite.h"
#include "ui/foundation/KVLookAndFeelV1.h"
#include "ui/foundation/KVPictures.h"
#include "ui/pages/strum/KVChordFileLoadWindowV1.h"
#include "ui/pages/strum/KVChordFileSaveWindowV1.h"
#include "ui/pages/strum/KVChordMap.h"
#include "ui/pages/strum/KVSEQPatternLoadWindowV1.h"
#include "ui/pages/strum/KVSEQPatternSaveWindowV1.h"
#include "ui/pages/strum/KVStrumSEQMap.h"

namespace
{
// Parameters of the page.
constexpr int strumToggleId = 18, strumTimeModeId = 19, strumTimeId = 20, adsrSwitchId = 21, bodyResId = 22,
              muteDepthId = 23, strokeVolId = 24, humAllId = 25, humEachId = 26, humVelId = 27, chordModeId = 28,
              transposeId = 29, seqSyncId = 30, swingId = 31, quantizeId = 32, timeSignatureId = 33,
              capoId = 15, firstRootId = 327, firstTypeId = 352, firstPositionId = 377, bassId = 402,
              trebleId = 403, chordIndexId = 404, chordPageId = 405, patternIndexId = 406, seqPlayId = 408,
              tempoModeId = 407;
// The entry after the 24 numbered slots, which holds the detected chord. The same index is used in
// the three field arrays, in chordSlots and in the ids: its root is parameter 327 + 24 = 351, just
// below the first type id, 352.
constexpr int detectEntry = 24;
// The index of the user fingering among the position names, so it has to match that entry's place
// in CHORD_POS_NAMES.
constexpr int userPosition = 3;

// One picture for each grid row, top to bottom. The index is also used for strumSEQNotes_ and the
// row tooltips, so the order must match theirs.
const char* const rowPictures[14] = { "seqRowUp1",     "seqRowDownT1",  "seqRowDownB1",  "seqRowMute2",
                                      "seqRowMute1",   "seqRowUp2",     "seqRowDownT2",  "seqRowDownB2",
                                      "seqRowString1", "seqRowString2", "seqRowString3", "seqRowString4",
                                      "seqRowString5", "seqRowString6" };

juce::Image picture (const char* symbol)
{
    return KVPictures::get (symbol);
}

juce::StringArray toArray (const juce::String* items, int count)
{
    juce::StringArray out;
    for (int i = 0; i < count; ++i)
        out.add (items[i]);
    return out;
}

juce::Font widgetFont (float height)
{
    return KVLookAndFeelV1::widgetFontInfo_.getFont().withHeight (height);
}

/** Captions over the page's controls (the background carries none). */
struct Caption
{
    const char* text;
    int x, y, w;
};
// The texts double as translation keys, because paint passes them through juce::translate. The
// boxes are placed by hand and have to move together with the bounds in resized.
const Caption captions[] = {
    { "Strum Time", 30, 40, 72 },   { "Body / Mute", 126, 40, 72 },  { "Noise", 222, 40, 72 },
    { "Time Hum All", 30, 149, 72 }, { "Time Hum Each", 120, 149, 86 }, { "Vel Hum", 222, 149, 72 },
    { "Strum", 60, 262, 60 },        { "Detect", 342, 262, 60 },       { "Swing", 956, 149, 70 },
    { "Quantize", 1052, 149, 70 },   { "Signature", 1148, 149, 70 },
};
} // namespace

// The index of a name is the page number, and slot index i belongs to page i / 12: the thirteenth
// slot, index 12, is the first on page 1.
const juce::StringArray KGStrumPanelV2::chordPageNames_ { "1 - 12", "13 - 24" };
const juce::StringArray KGStrumPanelV2::patternTips_ {
    "Switch to SEQ 1(Strum Mode Note C3)",  "Switch to SEQ 2(Strum Mode Note C#3)",
    "Switch to SEQ 3(Strum Mode Note D#3)", "Switch to SEQ 4(Strum Mode Note F#3)",
    "Switch to SEQ 5(Strum Mode Note G#3)", "Switch to SEQ 6(Strum Mode Note A#3)",
    "Switch to SEQ 7(Strum Mode Note C#4)", "Switch to SEQ 8(Strum Mode Note D#4)"
};

// The order of the build steps is a chain of dependencies. buildPatternSection reads the strum
// mode button that buildStrummer makes; patternChanged needs the labels, grid and tempo field of
// the pattern section; seqSyncChanged needs the quantize and signature controls of
// buildPatternSettings. Moving a refresh ahead of its build step would dereference a null pointer.
KGStrumPanelV2::KGStrumPanelV2 (juce::Image bg, KVPluginExtAPI* api, KNGParameterList* list, KVPluginController* c,
                                Kgrt3AudioProcessorEditor* e, std::atomic<KVChordV1*>& currentChord,
                                KVSequencer& s, const int* openStringNotes)
    : background (bg), extAPI (api), paramList (list), controller (c), editor (e), sequencer (s)
{
    setLookAndFeel (&KVLookAndFeelV1::getDefault());
    chordSlotGroup = std::make_unique<KVRadioButtonManager>();
    chordMapPageGroup = std::make_unique<KVRadioButtonManager>();
    patternGroup = std::make_unique<KVRadioButtonManager>();

    // The answer comes later through the callback, not as a return value. The last argument of
    // enterModalState lets the box delete itself when it closes, hence the bare new. If the page
    // has gone by then, the SafePointer is null and the answer is dropped; a result other than 1
    // counts as no.
    askQuestion = [this] (const juce::String& question, std::function<void (bool)> answer) {
        auto* box = new KVAlertWindow ({}, question, true, &KVAlertWindowComponentWhite::getDefault());
        box->okButton().setButtonText (juce::translate ("Yes"));
        box->cancelButton().setButtonText (juce::translate ("No"));
        juce::Component::SafePointer<KGStrumPanelV2> self (this);
        box->enterModalState (true, juce::ModalCallbackFunction::create ([self, answer] (int result) {
                                  if (self != nullptr && answer)
                                      answer (result == 1);
                              }),
                              true);
    };

    buildStrummer();
    buildChordSection (currentChord, openStringNotes);
    chordModeChanged();
    buildPatternSection();
    patternChanged();
    buildPatternSettings();
    seqSyncChanged();
    // A page that shows a pair from the start: the ADSR switch's own choice.
    adsrStateChanged();
    // Copying and clearing rewrite the pattern, so both are off while it plays.
    // handlePatternChange applies the same rule when the play button reports a change.
    copyPatternButton->setEnabled (! seqPlayButton->getToggleState());
    newPatternButton->setEnabled (! seqPlayButton->getToggleState());
    // Last, because a change of size calls resized, which touches widgets from all the build
    // steps.
    setSize (pageWidth, pageHeight);
}

KGStrumPanelV2::~KGStrumPanelV2()
{
    // Windows on the desktop go first: none may outlive the page it reports to.
    chordSaveWindow.reset();
    patternSaveWindow.reset();
    chordLoadWindow.reset();
    patternLoadWindow.reset();
    // The viewport owns chordMap, so this deletes the map too, and the raw pointer must not be
    // used after this line.
    chordMapViewport.reset();
    // The look-and-feel is shared and not owned by the page, so the page lets go of it before its
    // own base class is destroyed.
    setLookAndFeel (nullptr);
}

// --- Construction -----------------------------------------------------------

KVKnob* KGStrumPanelV2::addKnob (std::unique_ptr<KVKnob>& knob, int id, double interval, const juce::String& tip,
                                 bool shown)
{
    // The caller passes the member that will own the knob; the pointer returned is only a view of
    // it. addChildComponent adds the knob unseen and shown then decides, so a knob that shares its
    // place with another can start hidden.
    knob = std::make_unique<KVKnob> (this, picture ("strumKnob"), paramList, id, interval);
    knob->setTooltip (juce::translate (tip));
    addChildComponent (*knob);
    knob->setVisible (shown);
    return knob.get();
}

KVTextSlider* KGStrumPanelV2::addValueField (std::unique_ptr<KVTextSlider>& field, int id, double interval,
                                             const juce::String& tip, const juce::String& label,
                                             const juce::String& unit, bool shown)
{
    // Giving the field the same id as a knob ties both to one parameter. label is set as the plain
    // name, while tip is a key that goes through translation.
    field = std::make_unique<KVTextSlider> (this, picture ("strumValueField"), paramList, id, interval, unit);
    field->setName (label);
    field->setTooltip (juce::translate (tip));
    // The font and its flag are set as a pair, here and for the two fields in buildPatternSection
    // that are not made by this helper.
    field->fontOverride = widgetFont (14.0f);
    field->hasFontOverride = true;
    addChildComponent (*field);
    field->setVisible (shown);
    return field.get();
}

FXStateButton* KGStrumPanelV2::addToggle (std::unique_ptr<FXStateButton>& button, int id, const juce::String& pic,
                                          const juce::String& tip)
{
    button = std::make_unique<FXStateButton> (this, KVPictures::get (pic), paramList, id);
    button->setTooltip (juce::translate (tip));
    addAndMakeVisible (*button);
    return button.get();
}

FXClickButton* KGStrumPanelV2::addClickButton (std::unique_ptr<FXClickButton>& button, const juce::String& pic,
                                               const juce::String& tip)
{
    // Unlike addToggle, this passes no parameter list or id: such a button starts an action in one
    // of the handlers and has no value to store.
    button = std::make_unique<FXClickButton> (this, KVPictures::get (pic), picture ("hoverVeil"));
    button->setTooltip (juce::translate (tip));
    addAndMakeVisible (*button);
    return button.get();
}

FXComboBox* KGStrumPanelV2::addCombo (std::unique_ptr<FXComboBox>& box, int id, const juce::String* items, int count,
                                      const juce::String& tip)
{
    box = std::make_unique<FXComboBox> (this, picture ("strumCombo"), paramList, id);
    // Item ids are the index plus 1, because juce::ComboBox uses 0 for no selection. A parameter
    // value of 3 thus selects id 4, and comboBoxChanged takes the 1 off again.
    for (int i = 0; i < count; ++i)
        box->addItem (items[i], i + 1);
    box->setSelectedId ((int) paramList->getParameter (id) + 1, juce::dontSendNotification);
    box->setTooltip (juce::translate (tip));
    addAndMakeVisible (*box);
    return box.get();
}

void KGStrumPanelV2::buildStrummer()
{
    addToggle (strumModeButton, strumToggleId, "strumModeToggle", "StrumModeToggleC");
    addToggle (strumTimeModeButton, strumTimeModeId, "strumTimeModeToggle", "StrumTimeModeC");
    addKnob (strumTimeKnob, strumTimeId, 1.0, "StrumTimeC", true);
    addValueField (strumTimeText, strumTimeId, 1.0, "StrumTimeC", "Strum Time", "ms", true);
    addToggle (adsrModeButton, adsrSwitchId, "adsrModeToggle", "StrumADSRModeC");
    // Body resonance and mute depth, with their fields, are both made hidden. The adsrStateChanged
    // call at the end of the constructor shows the pair that fits the switch.
    addKnob (bodyResKnob, bodyResId, 0.1, "BodyResC", false);
    addValueField (bodyResText, bodyResId, 0.1, "BodyResC", "Body Resonance", "s", false);
    addKnob (muteDepthKnob, muteDepthId, 1.0, "MuteDepthC", false);
    addValueField (muteDepthText, muteDepthId, 1.0, "MuteDepthC", "Mute Depth", "ms", false);
    addKnob (strokeVolKnob, strokeVolId, 0.1, "StrokeVolC", true);
    addValueField (strokeVolText, strokeVolId, 0.1, "StrokeVolC", "Strum Noise Volume", {}, true);
    addKnob (humStrumTimeAllKnob, humAllId, 1.0, "HumStrumTimeAllC", true);
    addValueField (humStrumTimeAllText, humAllId, 1.0, "HumStrumTimeAllC", "Strum Time Hum All", "ms", true);
    addKnob (humStrumTimeEachKnob, humEachId, 1.0, "HumStrumTimeEachC", true);
    addValueField (humStrumTimeEachText, humEachId, 1.0, "HumStrumTimeEachC", "Strum Time Hum Each", "%", true);
    addKnob (humStrumVelKnob, humVelId, 1.0, "HumStrumVelC", true);
    addValueField (humStrumVelText, humVelId, 1.0, "HumStrumVelC", "Strum Vel Hum", {}, true);
}

void KGStrumPanelV2::buildChordSection (std::atomic<KVChordV1*>& currentChord, const int* openStringNotes)
{
    chordMapViewport = std::make_unique<juce::Viewport>();
    // The last two arguments also rule out scrolling without bars, so the two page buttons are
    // what moves the view.
    chordMapViewport->setScrollBarsShown (false, false, false, false);
    addAndMakeVisible (*chordMapViewport);
    // Made with new because setViewedComponent, given true, hands ownership to the viewport.
    // Registering as a listener brings edits on the map to handleChordChange.
    chordMap = new KVChordMap (currentChord, openStringNotes, 6);
    chordMap->addChangeListener (this);
    chordMapViewport->setViewedComponent (chordMap, true);

    for (int i = 0; i < 2; ++i)
    {
        // A null list and id -1 leave these buttons without a parameter. Which half of the map is
        // in view is a matter of this page alone, so the first button is switched on by hand
        // below.
        auto* b = chordMapPageButtons.add (
            new KVRadioButton (this, picture ("chordMapPageButton"), nullptr, -1, *chordMapPageGroup, i));
        b->setTooltip (juce::translate ("chordMapPageBtn" + juce::String (i) + "C"));
        addAndMakeVisible (b);
    }
    chordMapPageButtons[0]->setToggleState (true, juce::dontSendNotification);

    detectBackground = std::make_unique<juce::ImageComponent>();
    detectBackground->setImage (picture ("detectBackground"));
    detectBackground->setInterceptsMouseClicks (false, false);
    addChildComponent (*detectBackground);

    const auto slotFont = widgetFont (13.0f);
    const auto rootNames = NOTE_NAMES;
    const auto typeNames = CHORD_TYPE_NAMES;
    const auto positionNames = toArray (CHORD_POS_NAMES, numChordPositions);
    auto addPopUp = [this, &slotFont] (juce::OwnedArray<KVFieldPopUpButton>& array, int id,
                                       const juce::StringArray& names) {
        auto* b = array.add (new KVFieldPopUpButton (this, picture ("chordSlotPopup"), paramList, id, names));
        b->font = slotFont;
        b->setTooltip ({});
        addChildComponent (b);
    };
    // Slot i keeps its fields at index i of the three arrays and at three ids with the same
    // offset: the fifth slot, i = 4, uses 331, 356 and 381. The handlers rely on that shared
    // index. The widgets start hidden, and chordModeChanged shows those of the current page.
    for (int i = 0; i < numChordSlots; ++i)
    {
        auto* slot = chordSlotButtons.add (
            new KVRadioButton (this, picture ("chordSlotButton"), paramList, chordIndexId, *chordSlotGroup, i));
        slot->setButtonText (juce::String (i + 1));
        slot->font = slotFont;
        slot->setTooltip (slotTooltip (i));
        addChildComponent (slot);
        addPopUp (chordRootButtons, firstRootId + i, rootNames);
        addPopUp (chordTypeButtons, firstTypeId + i, typeNames);
        addPopUp (chordPosButtons, firstPositionId + i, positionNames);
    }

    // The detected chord: shown in detect mode only, never clicked.
    const auto detectFont = widgetFont (19.0f);
    auto addDetected = [this, &detectFont] (KVPopUpIndexButton* b) {
        b->font = detectFont;
        b->setEnabled (false);
        b->setMouseCursor (juce::MouseCursor::NormalCursor);
        addChildComponent (b);
    };
    // These must be added after the loop so that they land at index detectEntry. Added earlier,
    // they would shift the fields of the slots away from their buttons and ids.
    chordRootButtons.add (new KVFieldPopUpButton (this, {}, paramList, firstRootId + detectEntry, rootNames));
    chordTypeButtons.add (new KVFieldPopUpButton (this, {}, paramList, firstTypeId + detectEntry, typeNames));
    chordPosButtons.add (new KVFieldPopUpButton (this, {}, paramList, firstPositionId + detectEntry, positionNames));
    for (auto* b : { chordRootButtons[detectEntry], chordTypeButtons[detectEntry], chordPosButtons[detectEntry] })
    {
        addDetected (b);
        b->setTooltip ({});
    }
    const auto detectNames = toArray (NOTE_NAMES_DETECT, 13);
    detectBassButton = std::make_unique<KVPopUpIndexButton> (this, juce::Image(), paramList, bassId, detectNames);
    detectTrebleButton = std::make_unique<KVPopUpIndexButton> (this, juce::Image(), paramList, trebleId, detectNames);
    detectBassButton->setTooltip (juce::translate ("ChordBassNoteC"));
    detectTrebleButton->setTooltip (juce::translate ("ChordTrebleNoteC"));
    addDetected (detectBassButton.get());
    addDetected (detectTrebleButton.get());
    // A chord field changed elsewhere (the detected chord as keys are held, a
    // host, a load) tells the page, which redraws the map from the chord in use.
    for (auto* fields : { &chordRootButtons, &chordTypeButtons, &chordPosButtons })
        for (auto* field : *fields)
            field->addChangeListener (this);

    addToggle (chordModeButton, chordModeId, "chordModeToggle", "ChordModeC");
    // The box is created empty, with a null pointer that is not read because the count is 0, and
    // filled from TRANSPOSE_NAMES, which brings its own size. The selection is set again after the
    // loop, since addCombo made its choice before there were items.
    addCombo (transposeBox, transposeId, nullptr, 0, "TransposeC");
    for (int i = 0; i < TRANSPOSE_NAMES.size(); ++i)
        transposeBox->addItem (TRANSPOSE_NAMES[i], i + 1);
    transposeBox->setSelectedId ((int) paramList->getParameter (transposeId) + 1, juce::dontSendNotification);
    // addCombo and addClickButton show what they make, so these are hidden again here until
    // chordModeChanged decides.
    transposeBox->setVisible (false);
    addClickButton (chordLoadButton, "loadButton", "ChordLoadC")->setVisible (false);
    addClickButton (chordSaveButton, "saveButton", "ChordSaveC")->setVisible (false);
    chordPageButton = std::make_unique<KVIndexButton> (this, picture ("chordPageField"), paramList, chordPageId,
                                                       chordPageNames_);
    chordPageButton->textColour = juce::Colour (0xff00b0ec);
    chordPageButton->font = KVLookAndFeelV1::widgetFontInfo_.getFont();
    chordPageButton->setTooltip (juce::translate ("ChordPageC"));
    addChildComponent (*chordPageButton);
}

void KGStrumPanelV2::buildPatternSection()
{
    // These labels are for display: they cannot be edited and let mouse clicks through.
    // patternChanged writes the number, name and settings, while the note label is handed to the
    // grid.
    for (auto* label : { &patternNumberLabel, &noteInfoLabel, &patternNameLabel, &patternInfoLabel })
    {
        *label = std::make_unique<FXLabel> (juce::Image());
        (*label)->setJustificationType (juce::Justification::centredLeft);
        (*label)->setFont ((*label)->getFont().withHeight (13.0f));
        (*label)->setEditable (false);
        (*label)->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (**label);
    }

    for (int k = 0; k < KVStrumSEQMap::numRows; ++k)
    {
        // The listener is null, so a click on one of these does not come to buttonClicked; the
        // button has the controller and its row's note instead. They are enabled while strum mode
        // is on, and both the click path and the change path keep that up.
        auto* b = strumNoteButtons.add (new KVMIDIClickButton (nullptr, picture (rowPictures[k]), *controller,
                                                                KVStrumSEQMap::strumSEQNotes_[(size_t) k]));
        b->setTooltip (juce::translate ("SeqIconC" + juce::String (k + 1)));
        b->setEnabled (strumModeButton->getToggleState());
        addAndMakeVisible (b);
    }

    // The grid gets the address of strumNoteVelocity, the same value that defaultVelocityText
    // writes, so a new default needs no further call. The parameter list must outlive the grid,
    // and the labels must be made before it.
    patternGrid = std::make_unique<KVStrumSEQMap> (sequencer, &paramList->strumNoteVelocity, picture ("seqDivider"),
                                                   noteInfoLabel.get());
    patternGrid->addChangeListener (this);
    addAndMakeVisible (*patternGrid);

    copyPatternButton = std::make_unique<KVPopUpClickButtonV1> (this, picture ("seqCopyButton"), juce::StringArray(),
                                                                numPatterns);
    copyPatternButton->setTooltip (juce::translate ("SeqCopyC"));
    addAndMakeVisible (*copyPatternButton);
    addClickButton (newPatternButton, "seqNewButton", "SeqNewC");

    // Bound to no parameter (null list, id -1), so the range and first value are set by hand and
    // sliderValueChanged stores its value separately. The limits are those of a MIDI velocity.
    defaultVelocityText = std::make_unique<KVTextSlider> (this, picture ("seqVelocityField"), nullptr, -1, 1.0);
    defaultVelocityText->setName ("SEQ Default Vel");
    defaultVelocityText->fontOverride = widgetFont (14.0f);
    defaultVelocityText->hasFontOverride = true;
    defaultVelocityText->setValueRange (0.0, 127.0, 1.0);
    defaultVelocityText->setValue (paramList->strumNoteVelocity, juce::dontSendNotification);
    defaultVelocityText->setTooltip (juce::translate ("SeqDefaultVelC"));
    addAndMakeVisible (*defaultVelocityText);

    addClickButton (loadPatternButton, "loadButton", "LoadPatternC");
    addClickButton (savePatternButton, "saveButton", "SavePatternC");
    addToggle (seqSyncButton, seqSyncId, "seqSyncToggle", "SeqSyncC");
    addClickButton (seqToRiffButton, "seqToRiffButton", "Seq2RiffC");

    tempoIcon = std::make_unique<juce::ImageComponent>();
    tempoIcon->setImage (picture ("seqTempoIcon"));
    tempoIcon->setEnabled (false);
    addAndMakeVisible (*tempoIcon);

    // Also free of a parameter: it shows the host's tempo or the pattern's, depending on sync.
    // sliderValueChanged clamps to the same 1 to 300 before storing a tempo.
    bpmText = std::make_unique<KVTextSlider> (this, picture ("seqBpmField"), nullptr, -1, 1.0);
    bpmText->setValueRange (1.0, 300.0, 1.0);
    bpmText->alwaysShowValue = true;
    bpmText->fontOverride = widgetFont (14.0f);
    bpmText->hasFontOverride = true;
    bpmText->setTooltip (juce::translate ("HostBpmC"));
    addAndMakeVisible (*bpmText);

    exportButton = std::make_unique<KVExportClickButton> (&sequencer, picture ("seqExportButton"), juce::String());
    exportButton->hoverImage = picture ("hoverVeil");
    exportButton->setTooltip (juce::translate ("ExportC"));
    addAndMakeVisible (*exportButton);

    addClickButton (prevPatternButton, "seqPrevButton", "SeqPrevC");
    addToggle (seqPlayButton, seqPlayId, "seqPlayToggle", "SeqPlayC");
    addClickButton (nextPatternButton, "seqNextButton", "SeqNextC");

    for (int p = 0; p < numPatterns; ++p)
    {
        // The buttons share one parameter and one radio group. Button p stands for value p, while
        // its picture and tooltip count from 1.
        auto* b = patternButtons.add (new KVRadioButton (
            this, KVPictures::get ("patternButton" + juce::String (p + 1)), paramList, patternIndexId, *patternGroup, p));
        b->setTooltip (juce::translate ("PatternSwitchC" + juce::String (p + 1)));
        addAndMakeVisible (b);
    }
}

// Quantize and time signature each get a knob and a combo box on the same id, so either can edit
// the parameter. seqSyncChanged enables or disables these four as a group.
void KGStrumPanelV2::buildPatternSettings()
{
    addKnob (swingKnob, swingId, 1.0, "SeqSwingC", true);
    addKnob (quantizeKnob, quantizeId, 1.0, "SeqQuanC", true);
    addKnob (timeSignatureKnob, timeSignatureId, 1.0, "SeqTimeSignC", true);

    defaultVelocityIcon = std::make_unique<juce::ImageComponent>();
    defaultVelocityIcon->setImage (picture ("seqVelocityIcon"));
    addAndMakeVisible (*defaultVelocityIcon);

    addValueField (swingText, swingId, 1.0, "SeqSwingC", "SEQ Swing", "ticks", true);
    addCombo (quantizeBox, quantizeId, QUANTIZES, numQuantizes, "SeqQuanC")->setName ("seqQuantizeBox");
    addCombo (timeSignatureBox, timeSignatureId, TIME_SIGNATURES, numPatternTimeSignatures, "SeqTimeSignC")
        ->setName ("seqTimeSignatureBox");
}

// --- Layout -----------------------------------------------------------------

juce::Point<int> KGStrumPanelV2::slotPosition (int slot)
{
    // Slots fill two columns, left to right and then down, and the remainder puts both pages in
    // the same places. Index 15 gives j = 3, so x is 312 + 154 = 466 and y is 110 + 23 = 133.
    const int j = slot % 12;
    return { 312 + 154 * (j % 2), 110 + 23 * (j / 2) };
}

juce::String KGStrumPanelV2::slotTooltip (int slot)
{
    // One note for each slot, with a new octave every twelve: index 14 is chord 15, with the name
    // at NOTE_NAMES[2] and octave number 2.
    return "Switch to Chord " + juce::String (slot + 1) + "(Strum Mode Note " + NOTE_NAMES[slot % 12]
           + juce::String (slot / 12 + 1) + ")";
}

void KGStrumPanelV2::paint (juce::Graphics& g)
{
    g.drawImageAt (background, 0, 0);
    g.setColour (juce::Colour (0xff9aa1a9));
    g.setFont (widgetFont (12.0f));
    for (const auto& c : captions)
        g.drawText (juce::translate (c.text), c.x, c.y, c.w, 16, juce::Justification::centred, false);
}

void KGStrumPanelV2::resized()
{
    strumModeButton->setBounds (30, 257, 26, 26);
    strumTimeModeButton->setBounds (102, 72, 26, 26);
    adsrModeButton->setBounds (198, 72, 26, 26);
    strumTimeKnob->setBounds (40, 59, 54, 58);
    // Body resonance and mute depth get the same bounds, as do their fields below. That works
    // because adsrStateChanged shows one pair at a time.
    bodyResKnob->setBounds (136, 59, 54, 58);
    muteDepthKnob->setBounds (136, 59, 54, 58);
    strokeVolKnob->setBounds (232, 59, 54, 58);
    humStrumTimeAllKnob->setBounds (40, 168, 54, 58);
    humStrumTimeEachKnob->setBounds (136, 168, 54, 58);
    humStrumVelKnob->setBounds (232, 168, 54, 58);
    strumTimeText->setBounds (38, 111, 60, 20);
    bodyResText->setBounds (134, 111, 60, 20);
    muteDepthText->setBounds (134, 111, 60, 20);
    strokeVolText->setBounds (230, 111, 60, 20);
    humStrumTimeAllText->setBounds (38, 220, 60, 20);
    humStrumTimeEachText->setBounds (134, 220, 60, 20);
    humStrumVelText->setBounds (230, 220, 60, 20);

    chordMapViewport->setBounds (312, 16, 303, 78);
    chordMapPageButtons[0]->setBounds (369, 95, 90, 9);
    chordMapPageButtons[1]->setBounds (469, 95, 90, 9);
    for (int i = 0; i < numChordSlots; ++i)
    {
        // A slot's row is a 20-pixel button and three 40-pixel fields with gaps of 3, hence the
        // offsets 23, 66 and 109. It ends at 149, inside the 154-pixel column step of
        // slotPosition.
        const auto at = slotPosition (i);
        chordSlotButtons[i]->setBounds (at.x, at.y, 20, 20);
        chordRootButtons[i]->setBounds (at.x + 23, at.y, 40, 20);
        chordTypeButtons[i]->setBounds (at.x + 66, at.y, 40, 20);
        chordPosButtons[i]->setBounds (at.x + 109, at.y, 40, 20);
    }
    detectBackground->setBounds (312, 110, 303, 127);
    chordRootButtons[detectEntry]->setBounds (317, 150, 56, 65);
    chordTypeButtons[detectEntry]->setBounds (376, 150, 56, 65);
    detectBassButton->setBounds (435, 150, 56, 65);
    detectTrebleButton->setBounds (494, 150, 56, 65);
    chordPosButtons[detectEntry]->setBounds (553, 150, 56, 65);
    chordModeButton->setBounds (312, 257, 26, 26);
    transposeBox->setBounds (413, 257, 60, 26);
    chordLoadButton->setBounds (483, 257, 26, 26);
    chordSaveButton->setBounds (519, 257, 26, 26);
    chordPageButton->setBounds (555, 257, 60, 26);

    for (int k = 0; k < strumNoteButtons.size(); ++k)
        strumNoteButtons[k]->setBounds (635, 26 + 16 * k, 15, 15);
    // Only the position is set here. The size depends on the pattern's steps and comes from
    // resizeGrid.
    patternGrid->setTopLeftPosition (652, 26);
    // The array order is the order on screen, one button every 36 pixels: play, at k = 4, starts
    // at 635 + 144 = 779. The loop's limit of 8 must match the number of entries.
    juce::Component* transport[] = { exportButton.get(),     loadPatternButton.get(), savePatternButton.get(),
                                     prevPatternButton.get(), seqPlayButton.get(),     nextPatternButton.get(),
                                     seqSyncButton.get(),     seqToRiffButton.get() };
    for (int k = 0; k < 8; ++k)
        transport[k]->setBounds (635 + 36 * k, 257, 26, 26);
    tempoIcon->setBounds (958, 257, 26, 26);
    bpmText->setBounds (1000, 257, 35, 26);
    newPatternButton->setBounds (1055, 257, 26, 26);
    copyPatternButton->setBounds (1091, 257, 26, 26);
    defaultVelocityIcon->setBounds (1127, 257, 26, 26);
    defaultVelocityText->setBounds (1154, 257, 60, 26);
    FXLabel* labels[] = { patternNumberLabel.get(), noteInfoLabel.get(), patternNameLabel.get(),
                          patternInfoLabel.get() };
    const int labelY[] = { 29, 50, 83, 102 };
    for (int k = 0; k < 4; ++k)
        labels[k]->setBounds (964, labelY[k], 130, 26);
    for (int p = 0; p < numPatterns; ++p)
        patternButtons[p]->setBounds (1101 + 31 * (p % 4), p < 4 ? 48 : 84, 26, 26);
    swingKnob->setBounds (964, 168, 54, 58);
    quantizeKnob->setBounds (1060, 168, 54, 58);
    timeSignatureKnob->setBounds (1156, 168, 54, 58);
    swingText->setBounds (962, 220, 60, 20);
    quantizeBox->setBounds (1068, 218, 60, 26);
    timeSignatureBox->setBounds (1164, 218, 60, 26);
}

// --- Shared helpers ---------------------------------------------------------

void KGStrumPanelV2::setFromGUI (int id, float value, juce::Component* source)
{
    // The cast yields null for a source that is not a KVAutomationControl, and the value is then
    // sent without naming a control.
    extAPI->setParameterFromGUI (id, value, dynamic_cast<KVAutomationControl*> (source));
}

int KGStrumPanelV2::currentSlot() const
{
    // Clamped because callers use the result as an array index: a parameter value of 30 would give
    // 23. The detected chord's entry, 24, cannot come out of here and has to be chosen separately.
    return juce::jlimit (0, numChordSlots - 1, (int) paramList->getParameter (chordIndexId));
}

int KGStrumPanelV2::currentPatternIndex() const
{
    // The same clamp guards the index into strumPatterns.
    return juce::jlimit (0, numPatterns - 1, (int) paramList->getParameter (patternIndexId));
}

bool KGStrumPanelV2::isDetectMode() const
{
    return chordModeButton->getToggleState();
}

void KGStrumPanelV2::refreshChordMap()
{
    chordMap->refresh();
}

void KGStrumPanelV2::resizeGrid()
{
    // Keeps the grid's top left corner and asks the grid for the size that fits there. Needed
    // whenever the number of steps may have changed: after a new pattern, time signature or sync
    // state.
    patternGrid->setBounds (patternGrid->gridBoundsAt (patternGrid->getPosition()));
    patternGrid->repaint();
}

void KGStrumPanelV2::postCtrlMsg (int type)
{
    KVCtrlMsg msg;
    msg.type = type;
    controller->postCtrlMsg (msg);
}

void KGStrumPanelV2::askBeforeLosing (bool unsaved, const juce::String& question, std::function<void()> proceed)
{
    // With nothing to lose, proceed runs before this method returns; otherwise it runs later, from
    // the answer, and only on yes. Code placed after the call must not count on it having run. A
    // proceed that captures the page relies on askQuestion dropping the answer once the page is
    // gone.
    if (! unsaved)
    {
        proceed();
        return;
    }
    askQuestion (question, [proceed] (bool yes) {
        if (yes)
            proceed();
    });
}

// --- Handlers ---------------------------------------------------------------

void KGStrumPanelV2::buttonClicked (juce::Button* b)
{
    // The chord handler returns false for a button it does not know, and only then is the pattern
    // handler asked.
    if (! handleChordButton (b))
        handlePatternButton (b);
}

bool KGStrumPanelV2::handleChordButton (juce::Button* b)
{
    // The loop goes one past the slots to reach the detected chord's fields. That entry has no
    // slot button, hence the i < numChordSlots test before chordSlotButtons is indexed.
    for (int i = 0; i <= detectEntry; ++i)
    {
        if (i < numChordSlots && b == chordSlotButtons[i])
        {
            setFromGUI (chordIndexId, (float) i, b);
            // In detect mode the map is not tied to the chosen slot, so the choice is sent but the
            // map is left alone.
            if (! isDetectMode())
                refreshChordMap();
            return true;
        }
        const bool root = b == chordRootButtons[i], type = b == chordTypeButtons[i];
        // The bass and treble buttons belong to no slot, so they are tested once, on the first
        // pass.
        const bool detected = i == 0 && (b == detectBassButton.get() || b == detectTrebleButton.get());
        if (root || type || b == chordPosButtons[i] || detected)
        {
            auto* popUp = static_cast<KVPopUpIndexButton*> (b);
            auto* position = chordPosButtons[i];
            // A new root or type turns a user fingering back into the first preset fingering.
            if ((root || type) && position->state == userPosition && popUp->choiceMade)
            {
                // The position is reset before the new root or type goes out, for the same reason
                // as in applyChordMapEdit: the chord must not be rebuilt from the old fingering.
                // choiceMade limits the reset to clicks in which a choice was made.
                setFromGUI (position->paramId, 0.0f, popUp);
                position->state = 0;
                position->repaint();
            }
            setFromGUI (popUp->paramId, (float) popUp->state, popUp);
            if (i == detectEntry || i == currentSlot())
                refreshChordMap();
            return true;
        }
    }
    if (b == chordModeButton.get())
    {
        setFromGUI (chordModeId, b->getToggleState() ? 1.0f : 0.0f, b);
        chordModeChanged();
    }
    else if (b == chordPageButton.get())
    {
        setFromGUI (chordPageId, (float) chordPageButton->state, b);
        chordPageChanged();
    }
    else if (b == chordSaveButton.get())
        openChordSaveDialog();
    else if (b == chordLoadButton.get())
        askBeforeLosing (! paramList->currentChordFile.unmodified,
                         juce::translate ("You have unsaved chords. Do you want to proceed?"),
                         [this] { showChordLibrary(); });
    else if (b == chordMapPageButtons[0] || b == chordMapPageButtons[1])
    {
        const int page = b == chordMapPageButtons[0] ? 0 : 1;
        // The pair is kept exclusive by hand, and dontSendNotification stops these changes from
        // being reported back as further clicks. The second page starts 200 pixels further right
        // in the map.
        chordMapPageButtons[page]->setToggleState (true, juce::dontSendNotification);
        chordMapPageButtons[1 - page]->setToggleState (false, juce::dontSendNotification);
        chordMapViewport->setViewPosition (page * 200, 0);
    }
    else
        return false;
    return true;
}

bool KGStrumPanelV2::handlePatternButton (juce::Button* b)
{
    // indexOf gives -1 for a button that is not a pattern button, and the tests below then take
    // over.
    const int pattern = patternButtons.indexOf (static_cast<KVRadioButton*> (b));
    if (pattern >= 0)
    {
        // patternChanged reads the index back from the parameter list, so the value has to be sent
        // first.
        setFromGUI (patternIndexId, (float) pattern, b);
        patternChanged();
    }
    else if (b == strumModeButton.get() || b == strumTimeModeButton.get() || b == adsrModeButton.get()
             || b == seqSyncButton.get())
    {
        // The four switches share the sending of 0 or 1 and differ in what follows. The strum time
        // mode needs no refresh on this page and so has no branch below.
        auto* toggle = static_cast<FXStateButton*> (b);
        setFromGUI (toggle->paramId, toggle->getToggleState() ? 1.0f : 0.0f, b);
        if (b == strumModeButton.get())
            for (auto* note : strumNoteButtons)
                note->setEnabled (toggle->getToggleState());
        else if (b == adsrModeButton.get())
            adsrStateChanged();
        else if (b == seqSyncButton.get())
        {
            seqSyncChanged();
            resizeGrid();
        }
    }
    else if (b == seqPlayButton.get())
        postCtrlMsg (seqPlayButton->getToggleState() ? KVCtrlMsg::SequencerOn : KVCtrlMsg::SequencerOff);
    else if (b == copyPatternButton.get())
        copyPattern (copyPatternButton->chosenItem);
    else if (b == newPatternButton.get())
        clearPattern();
    else if (b == savePatternButton.get())
        openPatternSaveDialog();
    else if (b == loadPatternButton.get())
        askBeforeLosing (sequencer.pattern != nullptr && ! sequencer.pattern->saved,
                         juce::translate ("You have not saved current pattern. Do you want to proceed?"),
                         [this] { showPatternLibrary(); });
    else if (b == prevPatternButton.get() || b == nextPatternButton.get())
        stepPatternFile (b == nextPatternButton.get());
    else if (b == seqToRiffButton.get())
        convertPatternToRiff();
    else
        return false;
    return true;
}

void KGStrumPanelV2::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The handlers return true for the map, the grid and the load windows, whose changes are then
    // complete. For the page's own switches they return false even after a refresh, and control
    // goes on to the checks below.
    if (handleChordChange (source) || handlePatternChange (source))
        return;

    for (auto* p : patternButtons)
        if (source == p)
            patternChanged();
    if (source == timeSignatureBox.get())
        resizeGrid();

    // Whatever can alter the chord in use ends in a single map refresh. The loop stops as soon as
    // a match is found.
    bool chordWidget = source == transposeBox.get() || source == detectBassButton.get()
                       || source == detectTrebleButton.get();
    for (int i = 0; i <= detectEntry && ! chordWidget; ++i)
        chordWidget = (i < numChordSlots && source == chordSlotButtons[i]) || source == chordRootButtons[i]
                      || source == chordTypeButtons[i] || source == chordPosButtons[i];
    if (chordWidget)
        refreshChordMap();
}

bool KGStrumPanelV2::handleChordChange (juce::ChangeBroadcaster* source)
{
    if (source == chordMap)
    {
        applyChordMapEdit();
        return true;
    }
    if (chordLoadWindow != nullptr && source == chordLoadWindow.get())
    {
        // The loaded bank's key becomes the transposition shown: key 4 selects item id 5, and the
        // clamp keeps the id within 1 to 12. The notification is asynchronous, so it comes after
        // this handler and its map refresh are done.
        transposeBox->setSelectedId (juce::jlimit (0, 11, (int) paramList->currentChordFile.key) + 1,
                                     juce::sendNotificationAsync);
        refreshChordMap();
        return true;
    }
    if (source == chordModeButton.get())
        chordModeChanged();
    else if (source == chordPageButton.get())
        chordPageChanged();
    return false;
}

bool KGStrumPanelV2::handlePatternChange (juce::ChangeBroadcaster* source)
{
    if (source == patternGrid.get())
    {
        // An edit in the grid touches the notes of the current pattern, so marking it unsaved is
        // enough and the other labels need no update.
        markPatternUnsaved();
        return true;
    }
    if (patternLoadWindow != nullptr && source == patternLoadWindow.get())
    {
        // The window has read the file into the slot already (only a read file names the slot).
        patternGrid->dropGrab();
        patternChanged();
        return true;
    }
    if (source == strumModeButton.get())
        for (auto* note : strumNoteButtons)
            note->setEnabled (strumModeButton->getToggleState());
    else if (source == adsrModeButton.get())
        adsrStateChanged();
    else if (source == seqSyncButton.get())
    {
        seqSyncChanged();
        resizeGrid();
    }
    else if (source == seqPlayButton.get())
    {
        copyPatternButton->setEnabled (! seqPlayButton->getToggleState());
        newPatternButton->setEnabled (! seqPlayButton->getToggleState());
    }
    return false;
}

void KGStrumPanelV2::applyChordMapEdit()
{
    // The map has already changed the chord entry, and this carries the result into the fields and
    // their parameters. Which entry was edited follows from the mode, since currentSlot cannot
    // name the detected one.
    const int entry = isDetectMode() ? detectEntry : currentSlot();
    const KVChordV1& chord = paramList->chordSlots[entry];
    // All three values are read into locals before the first is sent. chord refers to the live
    // entry, which may change as soon as one of its parameters does.
    const int root = indexOfName (NOTE_NAMES, chord.rootName);
    const int type = indexOfName (CHORD_TYPE_NAMES, chord.typeName);
    const int position = chord.position;
    // Position first: a root or type set while the position still says "User"
    // would otherwise be rebuilt from the old fingering.
    const std::pair<KVPopUpIndexButton*, int> fields[] = { { chordPosButtons[entry], position },
                                                           { chordRootButtons[entry], root },
                                                           { chordTypeButtons[entry], type } };
    for (const auto& [button, value] : fields)
    {
        if (value < 0)
            continue;   // a name outside the tables: leave that field as it is
        button->state = value;
        button->repaint();
        // The source is null because the edit came from the map and not from the button whose
        // field is written.
        extAPI->setParameterFromGUI (button->paramId, (float) value, nullptr);
    }
}

void KGStrumPanelV2::comboBoxChanged (juce::ComboBox* box)
{
    // Relies on each box that reports here being also a KVAutomationControl, as those made by
    // addCombo are. The selected id counts from 1, so the first item sends 0.
    setFromGUI (dynamic_cast<KVAutomationControl*> (box)->paramId, (float) (box->getSelectedId() - 1), box);
    if (box == transposeBox.get())
        refreshChordMap();
    else if (box == timeSignatureBox.get())
        resizeGrid();
}

void KGStrumPanelV2::sliderValueChanged (juce::Slider* s)
{
    if (s == defaultVelocityText.get())
    {
        paramList->strumNoteVelocity = (int) s->getValue();
        return;
    }
    if (s == bpmText.get())
    {
        if (sequencer.pattern == nullptr)
            return;
        // The new tempo goes into the pattern before the step is computed. stepFor receives the
        // host's tempo as an argument but not the pattern's, so a later store would come too late
        // for this call.
        sequencer.pattern->bpm = juce::jlimit (1, 300, (int) s->getValue());
        sequencer.setStepAndRewind (sequencer.stepFor (seqSyncButton->getToggleState(),
                                                       (int) paramList->getParameter (tempoModeId), paramList->bpm));
        return;
    }
    if (auto* bound = dynamic_cast<KVAutomationControl*> (s))
    {
        setFromGUI (bound->paramId, (float) s->getValue(), s);
        if (s == timeSignatureKnob.get())
            resizeGrid();
    }
}

void KGStrumPanelV2::sliderDragStarted (juce::Slider* s)
{
    // These two fields have no parameter id, so there is no gesture to open. sliderDragEnded makes
    // the same exception, which keeps starts and ends paired.
    if (s == defaultVelocityText.get() || s == bpmText.get())
        return;
    if (auto* bound = dynamic_cast<KVAutomationControl*> (s))
        paramList->beginParameterChangeGesture (bound->paramId);
}

void KGStrumPanelV2::sliderDragEnded (juce::Slider* s)
{
    if (s == defaultVelocityText.get() || s == bpmText.get())
        return;
    if (auto* bound = dynamic_cast<KVAutomationControl*> (s))
        paramList->endParameterChangeGesture (bound->paramId);
}

// --- Refreshes --------------------------------------------------------------

void KGStrumPanelV2::chordModeChanged()
{
    const bool detect = isDetectMode();
    chordMap->setEnabled (! detect);
    // The page comes from the parameter here, while chordPageChanged goes by the button's own
    // state.
    const int page = (int) paramList->getParameter (chordPageId);
    for (int i = 0; i < numChordSlots; ++i)
    {
        // With page 1, the indices 12 to 23 pass the test. In detect mode none does, whatever the
        // page.
        const bool shown = ! detect && i / 12 == page;
        for (juce::Component* c : { (juce::Component*) chordSlotButtons[i], (juce::Component*) chordRootButtons[i],
                                    (juce::Component*) chordTypeButtons[i], (juce::Component*) chordPosButtons[i] })
            c->setVisible (shown);
    }
    for (juce::Component* c : { (juce::Component*) transposeBox.get(), (juce::Component*) chordLoadButton.get(),
                                (juce::Component*) chordSaveButton.get(), (juce::Component*) chordPageButton.get() })
        c->setVisible (! detect);
    for (juce::Component* c : { (juce::Component*) detectBackground.get(), (juce::Component*) chordRootButtons[24],
                                (juce::Component*) chordTypeButtons[24], (juce::Component*) chordPosButtons[24],
                                (juce::Component*) detectBassButton.get(), (juce::Component*) detectTrebleButton.get() })
        c->setVisible (detect);
    // The window is hidden and not destroyed, so showChordLibrary can present the same one again.
    if (detect && chordLoadWindow != nullptr)
        chordLoadWindow->setVisible (false);
    refreshChordMap();
}

void KGStrumPanelV2::chordPageChanged()
{
    // The slots are hidden in detect mode. Without this return, a page change arriving then would
    // bring them up over the detected chord.
    if (isDetectMode())
        return;
    const int page = chordPageButton->state;
    for (int i = 0; i < numChordSlots; ++i)
    {
        const bool shown = i / 12 == page;
        chordSlotButtons[i]->setVisible (shown);
        chordRootButtons[i]->setVisible (shown);
        chordTypeButtons[i]->setVisible (shown);
        chordPosButtons[i]->setVisible (shown);
    }
}

void KGStrumPanelV2::adsrStateChanged()
{
    // Knob and field change together: off shows body resonance, on shows mute depth.
    const bool on = adsrModeButton->getToggleState();
    bodyResKnob->setVisible (! on);
    bodyResText->setVisible (! on);
    muteDepthKnob->setVisible (on);
    muteDepthText->setVisible (on);
}

void KGStrumPanelV2::patternChanged()
{
    patternNumberLabel->setText ("SEQ#" + juce::String (currentPatternIndex() + 1), juce::dontSendNotification);
    patternGrid->repaint();
    // Taken from the list by index and not through sequencer.pattern, which can be null, so this
    // refresh works without a pattern in the sequencer.
    const auto& p = paramList->strumPatterns[(size_t) currentPatternIndex()];
    patternNameLabel->setText ((p.saved ? "" : "*") + p.name, juce::dontSendNotification);
    // Both values index name tables, so they are clamped before use; a stored value beyond the
    // table shows its last name.
    const int ts = juce::jlimit (0, numTimeSignatures - 1, (int) p.timeSignature);
    const int q = juce::jlimit (0, numQuantizes - 1, (int) p.quantize);
    patternInfoLabel->setText (TIME_SIGNATURES[ts] + " | " + QUANTIZES[q] + " | " + juce::String (p.bpm),
                               juce::dontSendNotification);
    // While the groove follows the host, the field shows the host's tempo, which is what plays.
    const bool sync = seqSyncButton->getToggleState();
    // Sent without notification, or the value would come back through sliderValueChanged and the
    // host's tempo would be written into the pattern. The cast to int drops the fraction, so a
    // host tempo of 119.7 shows as 119.
    bpmText->setValue (sync ? (double) (int) paramList->bpm : (double) p.bpm, juce::dontSendNotification);
    // The new pattern may have a different number of steps, so the grid is measured again.
    resizeGrid();
}

void KGStrumPanelV2::markPatternUnsaved()
{
    auto& p = paramList->strumPatterns[(size_t) currentPatternIndex()];
    // This mark is what makes the load button ask before the pattern is replaced. patternChanged
    // later derives the same star from it.
    p.saved = false;
    patternNameLabel->setText ("*" + p.name, juce::dontSendNotification);
}

void KGStrumPanelV2::seqSyncChanged()
{
    const bool sync = seqSyncButton->getToggleState();
    bpmText->setTooltip (juce::translate (sync ? "HostBpmC" : "UserBpmC"));
    const auto& p = paramList->strumPatterns[(size_t) currentPatternIndex()];
    bpmText->setValue (sync ? (double) (int) paramList->bpm : (double) p.bpm, juce::dontSendNotification);
    bpmText->applicable = ! sync;   // the host's tempo is shown, never dragged
    bpmText->repaint();
    // With sync off, the pattern's own signature and quantize are used, as adoptPatternSettings
    // does, so the controls of the shared parameters are disabled. The label with the pattern's
    // settings turns from white to orange at the same time.
    for (juce::Component* c : { (juce::Component*) quantizeKnob.get(), (juce::Component*) quantizeBox.get(),
                                (juce::Component*) timeSignatureKnob.get(), (juce::Component*) timeSignatureBox.get() })
        c->setEnabled (sync);
    patternInfoLabel->setColour (juce::Label::textColourId, juce::Colour (sync ? 0xffffffff : 0xffeb9b0f));
}

void KGStrumPanelV2::applyGuiFlag (int flag)
{
    // The tempo is refreshed only under sync, since otherwise the field shows the pattern's own.
    // Flag 5 needs just a redraw, while 19 rereads the whole pattern. Other flags have no effect
    // here.
    if (flag == 0 && seqSyncButton->getToggleState())
        bpmText->setValue ((double) (int) paramList->bpm, juce::dontSendNotification);
    else if (flag == 5)
        patternGrid->repaint();
    else if (flag == 19)
    {
        patternGrid->dropGrab();
        patternChanged();
    }
}

// --- Pattern actions --------------------------------------------------------

void KGStrumPanelV2::copyPattern (int from)
{
    // from counts from 1, so 3 reads strumPatterns[2] and 0 is refused.
    if (from < 1 || from > numPatterns || sequencer.pattern == nullptr)
        return;
    const auto& source = paramList->strumPatterns[(size_t) (from - 1)];
    // Choosing the current pattern as its own source skips the assignment, but the refresh below
    // still runs.
    if (&source != sequencer.pattern)
        *sequencer.pattern = source;
    patternGrid->dropGrab();
    // The sequencer is told of the new contents before the page rereads them for its labels, tempo
    // and grid size.
    sequencer.notifyPatternChanged();
    patternChanged();
}

void KGStrumPanelV2::clearPattern()
{
    // A pattern that is already empty is left alone, so it does not become unsaved without a
    // change.
    if (sequencer.pattern == nullptr || sequencer.pattern->notes.empty())
        return;
    patternGrid->dropGrab();
    // Only the notes go; name, tempo, signature and quantize stay. That is why a redraw and the
    // unsaved mark are enough and patternChanged is not called.
    sequencer.pattern->notes.clear();
    sequencer.notifyPatternChanged();
    patternGrid->repaint();
    markPatternUnsaved();
}

void KGStrumPanelV2::stepPatternFile (bool forwards)
{
    auto* manager = paramList->getPresetManager (strumPatternPreset);
    if (manager == nullptr)
        return;
    const auto [index, path] = forwards ? manager->getNextPreset() : manager->getPrevPreset();
    // A negative index or an empty path means there is no file to step to, and the current pattern
    // stays.
    if (index < 0 || path.isEmpty())
        return;
    const juce::File file (path);
    // Folder and name alone identify the file to loadPattern: "/a/b/groove.x" is split into "/a/b"
    // and "groove".
    KVSEQPattern wanted;
    wanted.folder = file.getParentDirectory().getFullPathName();
    wanted.name = file.getFileNameWithoutExtension();
    patternGrid->dropGrab();
    // The manager is told to use the new index only after the file has been read, so a failed read
    // leaves it at the old entry. The display is refreshed in both cases.
    if (paramList->loadPattern (wanted))
        manager->usePreset (index);
    patternChanged();
}

void KGStrumPanelV2::convertPatternToRiff()
{
    auto* riffer = paramList->riffer;
    if (riffer == nullptr || riffer->editedRiff == nullptr)
        return;
    // The edited riff is about to be rewritten, so a riffer that is on is first sent a message to
    // switch off.
    if (riffer->isOn())
        postCtrlMsg (KVCtrlMsg::RiffOff);
    auto& riff = *riffer->editedRiff;
    // Quantize and time signature are kept both in the riff and in the riffer, so each is written
    // twice. This comes before the conversion, so that the notes are read in under the new
    // settings.
    riff.quantize = sequencer.quantize;
    riffer->quantize = sequencer.quantize;
    riff.timeSignature = sequencer.timeSignature;
    riffer->setTimeSignature (sequencer.timeSignature);
    riffer->swing = (int) paramList->getParameter (swingId);
    riff.tempo = (int) paramList->bpm;
    riff.measures = 1;
    // The notes travel through a MIDI file that the sequencer writes. An empty path means there is
    // no file, and the conversion is then skipped.
    const auto path = sequencer.generateFile();
    if (path.isNotEmpty())
        riffer->convertMidiToRiff (path, 0, true, (int) paramList->getParameter (capoId), true);
    riffer->riffInital (true);
    // An optional callback: if none is set, the page simply stays in view.
    if (showRiffPage)
        showRiffPage();
}

void KGStrumPanelV2::adoptPatternSettings()
{
    if (sequencer.pattern == nullptr)
        return;
    // The signature and quantize are set before the step is computed. The false asks for the step
    // without sync, which fits the one caller, patternSaved, as it returns early when sync is on.
    sequencer.configure (sequencer.pattern->timeSignature, sequencer.pattern->quantize);
    sequencer.setStepAndRewind (
        sequencer.stepFor (false, (int) paramList->getParameter (tempoModeId), paramList->bpm));
}

void KGStrumPanelV2::chordSaved (int result, KGStrumPanelV2* page)
{
    // A result of 0 or less means nothing was saved. The page pointer is null when the page was
    // deleted while the dialog was open, which is why this is a static function and tests for it.
    if (result <= 0 || page == nullptr)
        return;
    const int key = juce::jlimit (0, 11, (int) page->paramList->currentChordFile.key);
    // The saved key becomes the transposition as a label only: the slots are
    // already as the file holds them and must not move again.
    page->paramList->applyPostedChange (transposeId, (float) key, true);
    // Key 7 selects item id 8. The notification is asynchronous, so the parameter has already been
    // set by the line above when it arrives.
    page->transposeBox->setSelectedId (key + 1, juce::sendNotificationAsync);
}

void KGStrumPanelV2::patternSaved (int result, KGStrumPanelV2* page)
{
    if (result <= 0 || page == nullptr)
        return;
    page->patternChanged();
    // Under sync the sequencer does not take its settings from the pattern, so refreshing the
    // display is enough.
    if (page->seqSyncButton->getToggleState())
        return;
    page->adoptPatternSettings();
    page->resizeGrid();   // the grid follows the steps the sequencer now has
}

// --- Libraries ----------------------------------------------------------------

void KGStrumPanelV2::showChordLibrary()
{
    auto* manager = paramList->getPresetManager (chordBankPreset);
    if (manager == nullptr)
        return;
    // The window is made on first use and then kept. The listener is added only at that moment;
    // adding it at each call is not needed, as the window stays the same object.
    if (chordLoadWindow == nullptr)
    {
        chordLoadWindow = std::make_unique<KVChordFileLoadWindowV1> (*paramList, *manager, paramList->dialogsOnTop);
        chordLoadWindow->addChangeListener (this);
    }
    chordLoadWindow->present();
}

void KGStrumPanelV2::showPatternLibrary()
{
    auto* manager = paramList->getPresetManager (strumPatternPreset);
    if (manager == nullptr)
        return;
    // Made once and reused like the chord library. When it reports a load, the file is already in
    // the slot, and handlePatternChange refreshes the page.
    if (patternLoadWindow == nullptr)
    {
        patternLoadWindow = std::make_unique<KVSEQPatternLoadWindowV1> (*paramList, *manager, paramList->dialogsOnTop);
        patternLoadWindow->addChangeListener (this);
    }
    patternLoadWindow->present();
}

void KGStrumPanelV2::openChordSaveDialog()
{
    auto* manager = paramList->getPresetManager (chordBankPreset);
    if (manager == nullptr)
        return;
    // A save window is built anew each time. The explicit reset destroys the old one first;
    // assignment alone would construct the new window while the old one still existed.
    chordSaveWindow.reset();
    chordSaveWindow = std::make_unique<KVChordFileSaveWindowV1> (*paramList, *manager);
    // forComponent watches the page and hands chordSaved a null pointer if it has been deleted by
    // the time the window closes.
    chordSaveWindow->presentModally (juce::ModalCallbackFunction::forComponent (chordSaved, this));
}

void KGStrumPanelV2::openPatternSaveDialog()
{
    auto* manager = paramList->getPresetManager (strumPatternPreset);
    if (manager == nullptr || sequencer.pattern == nullptr)
        return;
    const bool sync = seqSyncButton->getToggleState();
    // The tempo offered for saving is the one that plays: the host's under sync, with its fraction
    // dropped, and the pattern's own otherwise. Signature and quantize likewise come from the
    // sequencer, which has the values in use.
    const int bpm = sync ? (int) paramList->bpm : sequencer.pattern->bpm;
    patternSaveWindow.reset();
    patternSaveWindow = std::make_unique<KVSEQPatternSaveWindowV1> (*paramList, *manager, currentPatternIndex(), bpm,
                                                                    sequencer.timeSignature, sequencer.quantize);
    patternSaveWindow->presentModally (juce::ModalCallbackFunction::forComponent (patternSaved, this));
}
