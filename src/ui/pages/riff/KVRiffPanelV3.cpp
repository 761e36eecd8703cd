/*
 * Builds and drives a page for editing one riff on a note grid. The notes and header live in
 * riffer.editedRiff, while the riffer keeps its own quantize and time signature, so a setter
 * writes the riff's field, brings the riffer in line and then resets the grid; edits meant for
 * undo also call riffModified() before that reset. New, load and import replace the riff as a
 * whole and end in riffChanged(), which reads it back into the riffer, the boxes and the grid.
 * Construction order matters: first the grid, then the inspector that works on it, then the
 * command bar that is wired to the inspector.
 */
#include "ui/pages/riff/KVRiffPanelV3.h"

#include "generators/KVRiffer.h"
#include "generators/KVVodivuzi.h"
#include "params/LocalParameters.h"
#include "plugin/LocalPluginController.h"
#include "presets/KVRiffFile.h"
#include "shared/KVSharedTables.h"
#include "plugin/LocalPluginController.h"
#include "ui/foundation/KVAlertWindow.h"
#include "ui/foundation/KVLookAndFeelV1.h"
#include "ui/foundation/KVPictures.h"
#include "ui/pages/riff/KVBendMap.h"
#include "ui/pages/riff/KVRiffDicePanelV3.h"
#include "ui/pages/riff/KVRiffCommandBar.h"
#include "ui/pages/riff/KVRiffLoadWindowV1.h"
#include "ui/pages/riff/KVRiffNoteInspector.h"
#include "ui/pages/riff/KVRiffSaveWindowV1.h"

namespace
{
constexpr int pageWidth = 1250, pageHeight = 290;
constexpr int feedbackParameterId = 34;   // "R-Feedback"
constexpr int syncParameterId = 41;       // "R-Sync Toggle"
// The measure buttons start at this x and share this width evenly; see measureButtonXs().
constexpr int measureRowX = 87, measureRowWidth = 1090;
constexpr int toolRadioGroup = 30, measureRadioGroup = 31;
// The tool buttons' tooltips name the key that chooses the tool, as the grid's menu does.
const char* const toolTips[] = { "Select (1)", "Move (2)(Shift)", "Draw (6)(Alt)", "Erase (5)", "Split (3)(Cmd + Alt)",
                                 "Glue (4)" };
// Same order as toolTips and toolOfButton: the constructor reads all three with one index, so a
// tool added or moved in one must be added or moved in the others.
const char* const toolPictures[] = { "riffToolSelect", "riffToolMove", "riffToolDraw", "riffToolErase", "riffToolSplit",
                                     "riffToolGlue" };
} // namespace

const int KVRiffPanelV3::toolOfButton[numToolButtons] = { KVRiffMapV2::selectTool, KVRiffMapV2::moveTool,
                                                          KVRiffMapV2::drawTool,   KVRiffMapV2::eraseTool,
                                                          KVRiffMapV2::splitTool,  KVRiffMapV2::glueTool };

KVRiffPanelV3::KVRiffPanelV3 (KVRiffer& r, KVPluginExtAPI* api, KNGParameterList* l, KVPluginController* c,
                              Kgrt3AudioProcessorEditor*)
    : riffer (r), pluginApi (api), list (l), controller (c)
{
    // Both hooks are public std::function members, so a caller can replace these message boxes
    // with its own answers.
    reportFailure = [this] (const juce::String& title, const juce::String& message)
    {
        KVAlertWindow::showAsync (title, message, false, this, nullptr);
    };
    confirmDiscard = [this] (std::function<void (bool)> answer)
    {
        // Closing the box answers No: nothing the user wrote is dropped by accident.
        KVAlertWindow::askAsync ("You have not saved current riff. Do you want to proceed?", "Yes", "No", this,
                                 std::move (answer));
    };
    // This already runs resized(), before any tool, measure button or command bar exists. The
    // loops there then cover nothing and the null checks skip the rest; the resized() call at the
    // end of the constructor does the full layout.
    setSize (pageWidth, pageHeight);
    // Sets grid, which updateToolButtons() below dereferences without a check.
    initRiffTools();

    nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xff787878));
    nameLabel.setFont (juce::Font (20.0f));
    nameLabel.setJustificationType (juce::Justification::centred);
    // The label spans the whole page width down to y 51 and so lies over the top two pixels of the
    // viewer, which starts at y 49. Taking clicks, it would steal them from there.
    nameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (nameLabel);

    editButton.setTooltip (TRANS ("Edit"));
    editButton.onClick = [this]
    {
        grid->editMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&editButton),
                                      [safe = juce::Component::SafePointer<KVRiffPanelV3> (this)] (int r)
                                      {
                                          // The menu answers later, when the page may be gone,
                                          // hence the safe pointer. JUCE reports 0 for a menu
                                          // closed without a choice.
                                          if (safe != nullptr && r > 0)
                                              safe->grid->editOperation (r);
                                      });
    };
    legatoButton.onClick = [this] { grid->editOperation (KVRiffMapV2::extendOp); };
    restrictButton.onClick = [this] { grid->editOperation (KVRiffMapV2::restrictOp); };
    legatoButton.setTooltip (TRANS ("Legato"));
    restrictButton.setTooltip (TRANS ("Restrict"));
    for (auto* b : { &editButton, &legatoButton, &restrictButton })
        addAndMakeVisible (b);

    for (int i = 0; i < numToolButtons; ++i)
    {
        auto* b = toolButtons.add (new KVSimpleStateButton (nullptr, KVPictures::get (toolPictures[i])));
        b->setRadioGroupId (toolRadioGroup);
        b->setClickingTogglesState (false);   // the grid's tool in force decides which one is lit
        b->setTooltip (TRANS (toolTips[i]));
        b->onClick = [this, i] { grid->setChosenTool (toolOfButton[i]); updateToolButtons(); };
        addAndMakeVisible (b);
    }
    updateToolButtons();

    // Ids run from 1 because a JUCE combo box keeps 0 for "nothing selected"; code that reads an
    // id subtracts 1 to get the index.
    for (int i = 0; i < numQuantizes; ++i)
        quantizeBox.addItem (QUANTIZES[i], i + 1);
    quantizeBox.setTooltip (TRANS ("Riff Quantize"));
    quantizeBox.onChange = [this] { quantizeChosen(); };
    addAndMakeVisible (quantizeBox);
    for (int i = 0; i < numTimeSignatures; ++i)
        timeSignatureBox.addItem (TIME_SIGNATURES[i], i + 1);
    timeSignatureBox.setTooltip (TRANS ("Riff Time Signature"));
    timeSignatureBox.onChange = [this] { changeTimeSignature (timeSignatureBox.getSelectedId() - 1); };
    addAndMakeVisible (timeSignatureBox);
    measuresSlider.setValueRange (1.0, 64.0, 1.0);
    measuresSlider.alwaysShowValue = true;
    measuresSlider.setTooltip (TRANS ("Measures"));
    measuresSlider.onValueChange = [this] { changeMeasures ((int) measuresSlider.getValue()); };
    addAndMakeVisible (measuresSlider);

    const auto measureStrip = KVPictures::get ("riffMeasureButton");
    // Seventeen buttons are built once and then shown or hidden as needed. measureButtonXs()
    // returns at most sixteen positions, so indexing by its size stays in range.
    for (int i = 0; i < maxMeasureButtons; ++i)
    {
        // Unbound: the group's radio id is the id given plus one.
        auto* b = measureButtons.add (new KVRadioButton (nullptr, measureStrip, nullptr, measureRadioGroup - 1,
                                                         measureButtonGroup, i));
        // Each button stands for four measures and shows the first of them: 1, 5, 9 and so on.
        b->setButtonText (juce::String (4 * i + 1));
        b->font = KVLookAndFeelV1::widgetFontInfo_.getFont();
        b->justification = juce::Justification::centredLeft;
        b->textOffsetX = 2;
        b->textOffsetY = -1;
        b->setSize (29, 15);
        b->onClick = [this, i]
        {
            const int measures = riffer.editedRiff != nullptr ? riffer.editedRiff->measures : 1;
            // Scrolls by the button's share of the riff's length. With 16 measures, button 2
            // (marked 9) gives 4 * 2 / 16 = 0.5, so the view starts halfway across the grid. A
            // click that leaves the button unlit does nothing.
            if (measures >= 2 && measureButtons[i]->getToggleState())
                getViewport().setViewPosition (juce::roundToInt (4.0 * i / measures * grid->getWidth()), 0);
        };
        // Added hidden; onNumMeasuresChanged() shows as many as the riff needs.
        addChildComponent (b);
    }

    // Must come before buildCommands(), which dereferences the inspector while it wires the bar to
    // it.
    buildInspector();
    buildCommands (api);
    setWantsKeyboardFocus (true);
    // Fills the label, boxes, slider and measure buttons from the riff, so it has to wait until
    // all of them exist.
    riffChanged();
    resized();
}

// Defined here because the header only forward-declares several types held in unique_ptr members,
// and destroying those needs the full types.
KVRiffPanelV3::~KVRiffPanelV3()
{
    // The two floating windows are raw pointers and hold addresses inside this page, so they go
    // before the page's members do.
    closeRiffTools();
    // The grid is freed with the members, after this body, so it must not be left with a listener
    // that is already half destroyed.
    grid->removeChangeListener (this);
}

std::vector<int> KVRiffPanelV3::measureButtonXs (int measures)
{
    // A riff file may claim any measure count; the grid holds at most 64.
    measures = juce::jlimit (1, 64, measures);
    if (measures <= 4)
        return {};
    // Rounds up to whole groups of four. For 10 measures n is 3 and the spacing 1090 / 3 = 363,
    // giving x 87, 450 and 813. At 64 measures n is 16, the spacing 68 and the last x 1107.
    const int n = (measures + 3) / 4;
    std::vector<int> xs;
    for (int i = 0; i < n; ++i)
        xs.push_back (measureRowX + i * (measureRowWidth / n));
    return xs;
}

void KVRiffPanelV3::rescaleNotes (KVRiff& riff, int stringCount, int from, int to)
{
    if (from == to)
        return;
    // Neighbouring quantize indexes differ by a factor of two in step size, the lower index being
    // the finer one. Going from 3 to 1 gives f = 4: a note on steps 2 to 3 moves to steps 8 to 15.
    const int f = 1 << std::abs (from - to);
    auto rescale = [&] (std::list<KVRiffNote>& lane)
    {
        for (auto& n : lane)
        {
            // The end step is part of the note, so a one-step note has end equal to begin.
            int length = n.end - n.begin + 1;
            if (to < from)
            {
                n.begin *= f;
                length *= f;
            }
            else
            {
                // Integer division rounds down. With f = 2 a note on steps 5 to 6 becomes begin 2,
                // length 1, so going back to the finer grid yields 4 to 5 and not the old place.
                n.begin /= f;
                length = juce::jmax (1, length / f);
            }
            n.end = n.begin + length - 1;
        }
    };
    // The string lanes are limited both by the strings in use and by the lanes that exist. The fx
    // and strum lanes lie on the same time grid and must be scaled along, or they would drift away
    // from the notes they belong to.
    for (int lane = 0; lane < juce::jmin (stringCount, KVRiffer::maxStrings); ++lane)
        rescale (*riff.laneList (lane));
    rescale (*riff.laneList (KVRiffer::fxLane));
    rescale (*riff.laneList (KVRiffer::strumLane));
}

// Without preserve the notes keep their step numbers, so they sound longer or shorter on the new
// grid, and riffModified() is not called.
void KVRiffPanelV3::changeQuantize (int q, bool preserve)
{
    q = juce::jlimit (0, numQuantizes - 1, q);
    if (riffer.editedRiff == nullptr)
        return;
    riffer.editedRiff->quantize = q;
    // Taken from the riffer, since the riff's own field has just been overwritten.
    const int old = riffer.quantize;
    if (q != old && preserve)
    {
        rescaleNotes (*riffer.editedRiff, riffer.stringCount, old, q);
        // Set before riffModified(), so that riff, riffer and the rescaled notes agree on the
        // quantize by the time the edit is reported.
        riffer.quantize = q;
        riffer.riffModified();
    }
    riffer.quantize = q;
    riffer.setTimeSignature (riffer.timeSignature);
    grid->resetForRiff();
}

void KVRiffPanelV3::quantizeChosen()
{
    // Becomes -1 when the box has no selection, which the next test drops.
    const int q = quantizeBox.getSelectedId() - 1;
    if (q < 0)
        return;
    if (q == riffer.quantize)
    {
        riffer.setTimeSignature (riffer.timeSignature);   // only rewinds the clock; the selection stays
        return;
    }
    // Closing the question box keeps the notes' grid positions, as "No" does.
    KVAlertWindow::showAsync ({}, TRANS ("Do you want to preserve the note durations?"), true, this,
                              [safe = juce::Component::SafePointer<KVRiffPanelV3> (this), q] (bool preserve)
                              {
                                  // The chosen index was captured when the question was asked, so
                                  // the answer applies to that choice whatever the box shows by
                                  // then.
                                  if (safe != nullptr)
                                      safe->changeQuantize (q, preserve);
                              });
}

// Safe to call repeatedly with the same riff, but it resets the grid each time;
// visibilityChanged() therefore checks first whether a re-read is needed.
void KVRiffPanelV3::riffChanged()
{
    if (riffer.editedRiff != nullptr)
    {
        // The limited length is written back into the riff itself, whereas an out-of-range
        // quantize is limited only in the riffer's copy.
        riffer.editedRiff->measures = juce::jlimit (1, 64, (int) riffer.editedRiff->measures);
        riffer.quantize = juce::jlimit (0, numQuantizes - 1, (int) riffer.editedRiff->quantize);
        riffer.setTimeSignature (riffer.editedRiff->timeSignature);
        nameLabel.setText (riffer.editedRiff->name, juce::dontSendNotification);
    }
    // The boxes and the slider are set without notification, otherwise showing the riff would run
    // their change handlers as if the user had picked these values.
    quantizeBox.setSelectedId (riffer.quantize + 1, juce::dontSendNotification);
    timeSignatureBox.setSelectedId (riffer.timeSignature + 1, juce::dontSendNotification);
    if (riffer.editedRiff != nullptr)
        measuresSlider.setValue (riffer.editedRiff->measures, juce::dontSendNotification);
    grid->resetForRiff();
    onNumMeasuresChanged();
    if (commands != nullptr)
        commands->refresh();
    // Clicks on the page's own background go to nothing; its widgets take theirs.
    setInterceptsMouseClicks (false, true);
    repaint();
}

// Positions depend only on the number of buttons, not on the exact length. Going from 9 to 12
// measures needs three buttons both times, so nothing moves and the lit button stays lit.
void KVRiffPanelV3::onNumMeasuresChanged()
{
    const auto xs = measureButtonXs (riffer.editedRiff != nullptr ? riffer.editedRiff->measures : 1);
    // A count of zero does not return early, so the first call with a short riff still goes
    // through the buttons and hides them.
    if ((int) xs.size() == measurePageCount && measurePageCount != 0)
        return;
    measurePageCount = (int) xs.size();
    for (int i = 0; i < maxMeasureButtons; ++i)
    {
        auto* b = measureButtons[i];
        b->setToggleState (false, juce::dontSendNotification);
        b->setVisible (i < measurePageCount);
        if (i < measurePageCount)
            b->setTopLeftPosition (xs[(size_t) i], getHeight() - 70);
    }
}

// Handles the bend editor and the library first; any other source is treated as the grid. The
// limits used in the comparison match those in riffChanged(), so an out-of-range quantize left in
// the riff is not seen as a new change on each message. If undo restores 8 measures of 16 steps
// while the riffer still counts 64, then 128 differs from 64 and the page re-reads the riff.
void KVRiffPanelV3::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (bendMap != nullptr && source == bendMap)
    {
        // The bend editor works on a note of the edited riff directly, so what remains is to
        // report the edit and redraw the grid.
        riffer.riffModified();
        grid->repaint();
        return;
    }
    if (riffLoadWindow != nullptr && source == riffLoadWindow.get())
    {
        riffChanged();   // the library has read the chosen riff into the edited one
        return;
    }
    // Undo and redo may bring back another length or grid with the riff.
    if (auto* riff = riffer.editedRiff; riff != nullptr
        && (juce::jlimit (0, numTimeSignatures - 1, (int) riff->timeSignature) != riffer.timeSignature
            || juce::jlimit (0, numQuantizes - 1, (int) riff->quantize) != riffer.quantize
            || juce::jlimit (1, 64, (int) riff->measures) * riffer.stepsPerMeasure != riffer.totalSteps))
        riffChanged();
    // These also run when no header value changed, as after a new selection or tool.
    updateToolButtons();
    followSelectionInBendMap();
    if (inspector != nullptr)
        inspector->checkMapStatus();
}

void KVRiffPanelV3::sliderValueChanged (juce::Slider* s)
{
    // A drag changes the riff's length once, when it ends.
    if (s == &measuresSlider && ! measuresDragging)
        changeMeasures ((int) measuresSlider.getValue());
}

void KVRiffPanelV3::sliderDragStarted (juce::Slider* s)
{
    if (s == &measuresSlider)
        measuresDragging = true;
}

void KVRiffPanelV3::sliderDragEnded (juce::Slider* s)
{
    if (s != &measuresSlider)
        return;
    measuresDragging = false;
    changeMeasures ((int) measuresSlider.getValue());
}

// The buttons do not toggle on a click, so this is what lights them. It runs after a click and on
// the grid's change messages, which keeps them in step when the tool is changed from elsewhere.
void KVRiffPanelV3::updateToolButtons()
{
    for (int i = 0; i < toolButtons.size(); ++i)
        toolButtons[i]->setToggleState (grid->getChosenTool() == toolOfButton[i], juce::dontSendNotification);
}

void KVRiffPanelV3::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImageAt (backgroundImage, 0, 0);
    // Separators between the bottom bar's groups.
    if (separatorImage.isValid())
        for (int x : { 252, 444, 651, 770, 883 })
            g.drawImageAt (separatorImage, x, getHeight() - 37);
}

void KVRiffPanelV3::resized()
{
    const int h = getHeight();
    nameLabel.setBounds (0, 11, pageWidth, 40);
    // The measure row under the grid, the bottom bar under that.
    measuresSlider.setBounds (48, h - 70, 30, 15);
    // Only the height is set here; the x of each shown button comes from onNumMeasuresChanged().
    // Hidden ones get their place when they are shown.
    for (int i = 0; i < measurePageCount; ++i)
        measureButtons[i]->setTopLeftPosition (measureButtons[i]->getX(), h - 70);
    const int bar = h - 35;
    editButton.setBounds (216, bar, 26, 26);
    for (int i = 0; i < toolButtons.size(); ++i)
        toolButtons[i]->setBounds (263 + 29 * i, bar, 26, 26);
    legatoButton.setBounds (698, bar, 26, 26);
    restrictButton.setBounds (734, bar, 26, 26);
    timeSignatureBox.setBounds (984, bar, 60, 26);
    quantizeBox.setBounds (1047, bar, 60, 26);
    layoutRiffTools();
    if (commands != nullptr)
        commands->layout (h);
}

// Runs the page's own shortcuts and then offers the same key to the grid, so grid keys work
// wherever on the page the focus is.
bool KVRiffPanelV3::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Lower-casing lets the letter tests below match with or without Shift; Shift itself is read
    // from the modifiers.
    const auto c = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode());
    if (mods.isCommandDown() && c == 'n' && mods.isShiftDown())
        fileOperation (newRiff);
    else if (mods.isCommandDown() && c == 'o')
        fileOperation (loadRiff);
    else if (mods.isCommandDown() && c == 's')
        fileOperation (mods.isShiftDown() ? saveRiffAs : saveRiff);
    else if (key.getKeyCode() == juce::KeyPress::spaceKey && commands != nullptr)
        commands->playButton->triggerClick();
    else if (mods.isShiftDown() && c == 'v' && commands != nullptr)
        commands->fixVelocityButton->triggerClick();
    // Keys pressed on the grid reach it first and then come here.
    if (! grid->hasKeyboardFocus (false))
        grid->keyPressed (key);
    // Reports the key as handled in all cases, so it does not travel on to the page's parents.
    return true;
}

void KVRiffPanelV3::visibilityChanged()
{
    if (riffer.editedRiff == nullptr)
        return;
    if (! isVisible())
    {
        // A full copy, because other code edits the same riff object in place and a pointer would
        // compare equal to itself.
        riffWhenHidden = std::make_unique<KVRiff> (*riffer.editedRiff);
        return;
    }
    // Moving empties the member, so a copy is compared once. Without one, as when the page is
    // first shown, the riff is re-read.
    const auto before = std::move (riffWhenHidden);
    if (before == nullptr || ! sameRiff (*before, *riffer.editedRiff) || ! selectionInRiff())
        riffChanged();
}

bool KVRiffPanelV3::sameRiff (const KVRiff& a, const KVRiff& b)
{
    // A header value that the page shows and that can change while it is hidden has to be listed
    // here, or coming back would leave the old value on screen.
    return a.name == b.name && a.folder == b.folder && a.saved == b.saved && a.measures == b.measures
        && a.timeSignature == b.timeSignature && a.quantize == b.quantize && a.tempo == b.tempo && a.lanes == b.lanes;
}

// Compares addresses and does not read through the selected pointers, since the notes they point
// to may be gone. An equal copy therefore does not count, and an empty selection passes. The
// caller has already checked that there is an edited riff.
bool KVRiffPanelV3::selectionInRiff() const
{
    // A selected note must still be one of the riff's own notes, not a copy that replaced it.
    for (const auto* selected : grid->getSelection())
    {
        bool found = false;
        for (const auto& lane : riffer.editedRiff->lanes)
            for (const auto& note : lane)
                found = found || &note == selected;
        if (! found)
            return false;
    }
    return true;
}

void KVRiffPanelV3::afterConfirm (std::function<void()> action)
{
    // With nothing to lose, or no hook to ask with, the action runs at once, before this method
    // returns. Otherwise it runs later or not at all, so callers must put all follow-up work
    // inside the action.
    if (riffer.editedRiff == nullptr || riffer.editedRiff->saved || confirmDiscard == nullptr)
    {
        action();
        return;
    }
    confirmDiscard ([safe = juce::Component::SafePointer<KVRiffPanelV3> (this), action] (bool yes)
                    {
                        // The actions capture the page as a plain pointer, and this test is what
                        // keeps them from running on a deleted one.
                        if (safe != nullptr && yes)
                            action();
                    });
}

void KVRiffPanelV3::fileOperation (int operation)
{
    // The helpers called below, such as showRiffLibrary() and openSaveDialog(), use the list
    // without checking it again.
    if (riffer.editedRiff == nullptr || list == nullptr)
        return;
    switch (operation)
    {
        case newRiff:
            afterConfirm ([this]
                          {
                              grid->editOperation (KVRiffMapV2::newRiffOp);
                              riffChanged();
                          });
            break;
        case loadRiff: afterConfirm ([this] { showRiffLibrary(); }); break;
        case saveRiff:
        {
            const auto& riff = *riffer.editedRiff;
            // An empty folder means that the riff has no file of its own yet, so Save turns into
            // Save As.
            if (riff.folder.isEmpty())
                openSaveDialog();
            else
                saveToFile (KVRiffFile::getFile (list->getRiffData()));
            break;
        }
        case saveRiffAs: openSaveDialog(); break;
        case importMidi: chooseMidiFile (false); break;
        case exportMidi: chooseMidiFile (true); break;
        default: break;
    }
}

bool KVRiffPanelV3::saveToFile (const juce::File& file)
{
    if (list == nullptr || riffer.editedRiff == nullptr)
        return false;
    // Works on a copy: the new folder and name reach the edited riff only after the write has
    // succeeded, so a failed save does not rename it.
    auto data = list->getRiffData();
    data.folder = file.getParentDirectory().getFullPathName();
    data.name = file.getFileNameWithoutExtension();
    if (! KVRiffFile::save (data))
    {
        // The riff stays unsaved, so New and Load still ask before dropping it.
        reportFailure (TRANS ("Save Riff"), TRANS ("The riff could not be written to") + " " + file.getFullPathName());
        return false;
    }
    auto& riff = *riffer.editedRiff;
    riff.folder = data.folder;
    riff.name = data.name;
    riff.setSaveState (true);
    nameLabel.setText (riff.name, juce::dontSendNotification);
    return true;
}

bool KVRiffPanelV3::loadFromFile (const juce::File& file)
{
    if (list == nullptr)
        return false;
    // Carries just the folder and name, by which the list finds the file. The extension is tested
    // first, so a file of another type never reaches loadRiff().
    KVRiff header;
    header.folder = file.getParentDirectory().getFullPathName();
    header.name = file.getFileNameWithoutExtension();
    // The list reads the whole file before it replaces the riff and its header.
    if (! file.hasFileExtension (KVRiffFile::extension) || ! list->loadRiff (header))
    {
        reportFailure (TRANS ("Load Riff"), TRANS ("The riff could not be read from") + " " + file.getFullPathName());
        return false;
    }
    riffChanged();
    return true;
}

void KVRiffPanelV3::changeMeasures (int measures)
{
    if (riffer.editedRiff == nullptr)
        return;
    measures = juce::jlimit (1, 64, measures);
    // Repeated slider callbacks with the same length stop here and add no undo step.
    if (measures == riffer.editedRiff->measures)
        return;
    // The length is stored first, so that the riffer, the undo step and the grid that follow all
    // work from the new value.
    riffer.editedRiff->measures = measures;
    riffer.setTimeSignature (riffer.timeSignature);
    riffer.riffModified();
    grid->resetForRiff();
    onNumMeasuresChanged();
}

void KVRiffPanelV3::changeTimeSignature (int index)
{
    // Also turns away the -1 that arises when the box has no selection.
    if (riffer.editedRiff == nullptr || index < 0 || index >= numTimeSignatures)
        return;
    riffer.editedRiff->timeSignature = index;
    riffer.setTimeSignature (index);   // the riff's notes stay as they are: not an edit to save or undo
    grid->resetForRiff();
}

// The grid's viewer, the riff generator and the bend editor ------------------------------

void KVRiffPanelV3::initRiffTools()
{
    // Static, so the fallbacks live on after this call and a reference taken to them stays valid.
    static const int noDisplaySetting = 0;
    static const bool noAutoScroll = false;
    auto* l = list;
    juce::ChangeListener* self = this;
    // The feedback setting is passed as a function and so read afresh at each call. It captures
    // the list and not the page, so the list has to outlive the viewer.
    riffViewer = std::make_unique<KVRiffViewerV2> (
        self, riffer, controller, l != nullptr ? l->riffNoteDisplay : noDisplaySetting,
        l != nullptr ? l->riffAutoScroll : noAutoScroll,
        [l] { return l != nullptr && l->getParameter (feedbackParameterId) > 0.5f; }, nullptr);
    riffViewer->setTopLeftPosition (40, 49);
    addAndMakeVisible (*riffViewer);
    grid = &riffViewer->getGrid();

    diceButton = std::make_unique<FXClickButton> (nullptr, KVPictures::get ("riffDiceButton"), KVPictures::get ("hoverVeil"));
    diceButton->setTooltip (TRANS ("Open Riff Dice Window"));
    diceButton->onClick = [this] { openDicePanel(); };
    addAndMakeVisible (*diceButton);
}

void KVRiffPanelV3::layoutRiffTools()
{
    if (diceButton == nullptr)
        return;   // sized before the tools are built
    // The dice button opens the random riffs beside the note commands of the bottom bar.
    diceButton->setBounds (662, getHeight() - 35, 26, 26);
}

void KVRiffPanelV3::placePopup (juce::Component& popup, juce::Point<int> offset)
{
    // A window already on the desktop is only brought forward and moved back to its place.
    if (! popup.isOnDesktop())
    {
        popup.addToDesktop (juce::ComponentPeer::windowHasCloseButton);
        popup.setVisible (true);
    }
    popup.setAlwaysOnTop (list != nullptr && list->dialogsOnTop);
    popup.toFront (true);
    // Once on the desktop, a component's position is in screen coordinates. With the page at (100,
    // 400), the dice window's offset of (500, -249) puts it at (600, 151).
    popup.setTopLeftPosition (getScreenPosition() + offset);
}

void KVRiffPanelV3::openDicePanel()
{
    // The window gets the address of this pointer. The test relies on the pointer being null
    // whenever no window exists.
    if (dicePanel == nullptr)
        dicePanel = new KVRiffDicePanelV3 (&dicePanel, pluginApi, list, &riffer, this, controller);
    placePopup (*dicePanel, { 500, -249 });
}

void KVRiffPanelV3::openBendMap()
{
    // The old editor goes first, even if no new one follows: with no selection, or a first note
    // that is not a string note, the call just closes it.
    delete bendMap;
    bendMap = nullptr;
    const auto& selection = grid->getSelection();
    auto* note = selection.empty() ? nullptr : *selection.begin();
    if (note == nullptr || note->kind != KVRiffNote::stringNote)
        return;
    bendMap = new KVBendMap (&bendMap, riffer.editedRiff, note);
    // Edits made in the window arrive in changeListenerCallback(), which reports them to the
    // riffer.
    bendMap->addChangeListener (static_cast<juce::ChangeListener*> (this));
    placePopup (*bendMap, { 500, -177 });
}

void KVRiffPanelV3::followSelectionInBendMap()
{
    // The bend editor shows the first selected string note and nothing else, so
    // it lets go of a note as soon as undo, a load or a deletion drops the selection.
    const auto& selection = grid->getSelection();
    auto* first = selection.empty() ? nullptr : *selection.begin();
    const bool stringNote = first != nullptr && first->kind == KVRiffNote::stringNote;
    // Without a string note the window stays open but is given no note.
    if (bendMap != nullptr)
        bendMap->setNote (stringNote ? first : nullptr);
}

void KVRiffPanelV3::bendTypeChanged()
{
    if (bendMap != nullptr)
        bendMap->repaint();
}

void KVRiffPanelV3::closeRiffTools()
{
    delete bendMap;
    bendMap = nullptr;
    delete dicePanel;
    dicePanel = nullptr;
}

void KVRiffPanelV3::applyGuiFlag (int flag)
{
    switch (flag)
    {
        case kgFlagRiffPosition: riffViewer->followPlayPosition(); break;
        case kgFlagRiffChanged:
            // The re-read comes first because it resets the grid; the bend editor then follows
            // whatever selection is left.
            riffChanged();
            followSelectionInBendMap();
            break;
        case kgFlagRiffPage: riffViewer->refresh(); break;
        case kgFlagTempo:
            if (commands != nullptr)
                commands->refresh();   // the host's tempo, shown while synced
            break;
        case kgFlagRiffBoxes:
            quantizeBox.setSelectedId (riffer.quantize + 1, juce::dontSendNotification);
            timeSignatureBox.setSelectedId (riffer.timeSignature + 1, juce::dontSendNotification);
            break;
        case kgFlagAlwaysOnTop:
            // Either window may be missing, hence the null test. The casts give the list a single
            // element type.
            for (auto* popup : { (juce::Component*) dicePanel, (juce::Component*) bendMap })
                if (popup != nullptr && popup->isOnDesktop())
                    popup->setAlwaysOnTop (list != nullptr && list->dialogsOnTop);
            break;
        default: break;
    }
}

// --- Library and save dialog -----------------------------------------------------

bool KVRiffPanelV3::isSynced() const
{
    return list != nullptr && list->getParameter (syncParameterId) > 0.5f;
}

void KVRiffPanelV3::showRiffLibrary()
{
    auto* manager = list->getPresetManager (riffPreset);
    if (manager == nullptr)
        return;
    if (riffLoadWindow == nullptr)
    {
        riffLoadWindow = std::make_unique<KVRiffLoadWindowV1> (*list, *manager, list->dialogsOnTop);
        // The library loads the riff itself; its message brings changeListenerCallback() to
        // re-read the page.
        riffLoadWindow->addChangeListener (this);
    }
    // Set at each opening, since the window is kept and the setting may have changed after it was
    // built.
    riffLoadWindow->setAlwaysOnTop (list->dialogsOnTop);
    riffLoadWindow->present();
}

KVRiffSaveWindowV1& KVRiffPanelV3::makeSaveDialog()
{
    auto* manager = list->getPresetManager (riffPreset);
    // The assertion checks debug builds only, so callers must make sure of both conditions
    // themselves, as openSaveDialog() and fileOperation() do.
    jassert (manager != nullptr && riffer.editedRiff != nullptr);
    // While synced the riff plays at the host's tempo, so that is the tempo it is saved with.
    const int tempo = isSynced() ? (int) list->bpm : (int) riffer.editedRiff->tempo;
    if (riffSaveWindow != nullptr)
        riffSaveWindow->removeFromDesktop();
    // Dropped before the new one is built; assigning alone would construct the second dialog while
    // the first still existed.
    riffSaveWindow.reset();
    riffSaveWindow = std::make_unique<KVRiffSaveWindowV1> (*list, *manager, *riffer.editedRiff, riffer.timeSignature,
                                                           riffer.quantize, tempo);
    return *riffSaveWindow;
}

void KVRiffPanelV3::openSaveDialog()
{
    if (list->getPresetManager (riffPreset) == nullptr)
        return;
    // If the page is deleted while the dialog is open, JUCE calls riffSaved() with a null page,
    // which is why that function is static and tests for it.
    makeSaveDialog().presentModally (juce::ModalCallbackFunction::forComponent (riffSaved, this));
}

void KVRiffPanelV3::riffSaved (int result, KVRiffPanelV3* page)
{
    if (result <= 0 || page == nullptr || page->riffer.editedRiff == nullptr)
        return;
    // The page follows the saved header; unsynced, the riffer also takes its tempo.
    page->riffChanged();
    if (! page->isSynced())
        page->riffer.applySyncToggle (false, page->list->bpm);
}

// --- Playback commands and MIDI files ------------------------------------------

void KVRiffPanelV3::buildCommands (KVPluginExtAPI* api)
{
    commands = std::make_unique<KVRiffCommandBar> (*this, riffer, api, list, controller);
    commands->onFileOperation = [this] (int op) { fileOperation (op); };
    // Playback locks the inspector and the grid, however it was started.
    commands->onPlayChanged = [this] (bool playing) { inspector->updateControlsStatus (playing); };
    commands->fixVelocityButton->onClick = [this] { inspector->fixVelocity (commands->insertVelocity()); };
    // One of these buttons belongs to the command bar and is held here by plain pointer. The
    // inspector is declared after the bar, so it is destroyed first.
    inspector->noteCommands = { commands->fixVelocityButton.get(), &legatoButton, &restrictButton };
    // The callback above reports only later changes, so a riff already playing when the page is
    // built needs this first call.
    inspector->updateControlsStatus (commands->playButton->getToggleState());
}

void KVRiffPanelV3::buildInspector()
{
    // Refers to the grid and the name label, both declared earlier in the class and so destroyed
    // after it.
    inspector = std::make_unique<KVRiffNoteInspector> (*this, riffer, *grid, nameLabel);
    inspector->onOpenBendEditor = [this] { openBendMap(); };
    inspector->onBendTypeChanged = [this] { bendTypeChanged(); };
    inspector->checkMapStatus();
    grid->strumClickCallback = [this] (KVRiffNote* note) { onRiffStrumClicked (note); };
}

// --- Strum audition --------------------------------------------------------------

std::array<int32_t, 6> KVRiffPanelV3::strumFrets (const KVRiff& riff, const KVRiffNote& strum, int stringCount)
{
    std::array<int32_t, 6> frets;
    frets.fill (-1);
    // The first note in a lane that covers the strum's step decides for that string. With a strum
    // at step 8, a note on steps 8 to 11 gives its fret, a note on 4 to 9 leaves -1 because it
    // began earlier, and an empty string leaves -1 too.
    for (int lane = 0; lane < juce::jmin (stringCount, KVRiffer::maxStrings); ++lane)
        for (const auto& n : riff.lanes[(size_t) lane])
            if (n.begin <= strum.begin && strum.begin <= n.end)
            {
                if (n.begin == strum.begin)
                    frets[(size_t) lane] = n.fret;
                break;
            }
    return frets;
}

void KVRiffPanelV3::onRiffStrumClicked (KVRiffNote* note)
{
    // Auditioning needs the local controller; with any other kind the cast gives null and the
    // click does nothing.
    auto* local = dynamic_cast<KGLocalPluginController*> (controller);
    if (note == nullptr || local == nullptr || riffer.editedRiff == nullptr
        || (riffer.vodivuzi != nullptr && riffer.vodivuzi->isOn()))
        return;
    // The values travel under the controller's lock; the audio thread sets
    // the strummer's chord and the riffer's fields when it takes message 17.
    KGPendingStrum strum;
    strum.upwards = note->downStroke;
    strum.palmMute = riffer.getArticulationAcronym (note->articulation).contains ("PM");
    strum.velocity = note->velocity;
    strum.strumTimeMs = note->strumTime;
    // Tempo 120 gives 120 / 60 / 1000 = 0.002 quarters per millisecond, a quarter of 500 ms. The
    // limit keeps a zero or negative tempo from giving a rate that stands still or runs backwards.
    strum.quartersPerMs = juce::jlimit (1, 300, (int) riffer.editedRiff->tempo) / 60.0 / 1000.0;
    strum.hasFrets = true;
    strum.frets = strumFrets (*riffer.editedRiff, *note, riffer.stringCount);
    // Must come before the message, which carries nothing but its type: the values have to be in
    // place when it is taken.
    local->setPendingStrum (strum);
    KVCtrlMsg msg;
    msg.type = KVCtrlMsg::StartStrum;
    local->postCtrlMsg (msg);
}

void KVRiffPanelV3::chooseMidiFile (bool forExport)
{
    const juce::String patterns ("*.mid;*.midi");
    if (! forExport)
    {
        // Kept in a member because an asynchronous chooser must stay alive until it answers. An
        // empty result means the user cancelled.
        chooser = std::make_unique<juce::FileChooser> (TRANS ("Import Midi"), juce::File(), patterns);
        chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safe = juce::Component::SafePointer<KVRiffPanelV3> (this)] (const juce::FileChooser& fc) {
                                  if (safe != nullptr && fc.getResult() != juce::File())
                                      safe->importMidiFile (fc.getResult());
                              });
        return;
    }
    // The generated file gives the dialog its starting folder and name.
    const juce::File start (riffer.generateFile());
    chooser = std::make_unique<juce::FileChooser> (TRANS ("Export Midi"), start, patterns);
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting,
                          [safe = juce::Component::SafePointer<KVRiffPanelV3> (this)] (const juce::FileChooser& fc) {
                              if (safe != nullptr && fc.getResult() != juce::File())
                                  safe->exportMidiTo (fc.getResult());
                          });
}

bool KVRiffPanelV3::importMidiFile (const juce::File& file)
{
    // Only a MIDI file reaches the parser, and a playing riff is not replaced.
    if (riffer.isOn() || ! KVRiffMapV2::isMidiFilePath (file.getFullPathName()))
        return false;
    if (! riffer.convertMidiToRiff (file.getFullPathName(), 0, false, 0, false))
    {
        reportFailure (TRANS ("Import Midi"), TRANS ("The MIDI file could not be read:") + " " + file.getFullPathName());
        return false;
    }
    riffer.riffInital (true);
    riffChanged();
    return true;
}

bool KVRiffPanelV3::exportMidiTo (const juce::File& target)
{
    const juce::File written (riffer.generateFile());
    // The user picked the generated file itself, so the export is already in place and copying it
    // onto itself is skipped.
    if (target == written)
        return true;
    // Written beside the target and renamed over it: the target is never
    // deleted before its replacement exists.
    juce::TemporaryFile replacement (target);
    // Each step runs only if the one before succeeded. If a step fails, TemporaryFile removes its
    // leftover copy when it goes out of scope.
    const bool ok = written.existsAsFile() && written.copyFileTo (replacement.getFile())
                    && replacement.overwriteTargetFileWithTemporary();
    if (! ok)
        reportFailure (TRANS ("Export Midi"), TRANS ("The MIDI file could not be written to") + " " + target.getFullPathName());
    return ok;
}

// Defined here because the header only forward-declares the inspector's class.
juce::Button& KVRiffPanelV3::getBendEditorButton()
{
    return *inspector->bendEditorButton;
}
