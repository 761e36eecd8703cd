/*
 * Shows the selected notes' properties in one row of widgets and sends edits back to the grid.
 * checkMapStatus classifies the first selected note, shows the widgets for that case and fills
 * them with notifications off, so filling does not come back as an edit. The widget callbacks run
 * the other way: they pass a KVRiffMapV2 attribute and value to grid.setAttribute, then commit
 * through riffer.riffModified. Combo boxes commit at once, while sliders write during the drag and
 * commit when it ends. updateControlsStatus keeps the playing flag and the grid's editEnabled in
 * step, and the edit checks read both.
 */
#include "ui/pages/riff/KVRiffNoteInspector.h"

#include "generators/KTGRiffer.h"
#include "generators/KVRiffer.h"
#include "generators/KVUtility.h"
#include "shared/KVSharedTables.h"
#include "ui/foundation/KVLookAndFeelV1.h"
#include "ui/foundation/KVPictures.h"
#include "ui/pages/riff/KVRiffMapV2.h"

namespace
{
constexpr int rowY = 23, rowHeight = 26;

// N is deduced from the table, so a list built here follows its table's length without a separate
// count.
template <size_t N>
juce::StringArray toArray (const juce::String (&items)[N])
{
    return juce::StringArray (items, (int) N);
}

// Both branches stay silent, because a notification would reach comboBoxChanged and write the
// shown value into the selection. Id 0 is JUCE's "nothing selected".
void select (juce::ComboBox& box, int index)
{
    // An index without an item (a corrupt note) selects nothing.
    if (juce::isPositiveAndBelow (index, box.getNumItems()))
        box.setSelectedItemIndex (index, juce::dontSendNotification);
    else
        box.setSelectedId (0, juce::dontSendNotification);
}
} // namespace

// Widgets of different cases share places in the row: pitchBox and strumDirectionBox both sit at x
// 149, and the off velocity and strum time fields both at 343. Everything is added hidden, and
// showFor decides which one of such a pair appears. A new widget therefore needs a visibility rule
// there as well.
KVRiffNoteInspector::KVRiffNoteInspector (juce::Component& p, KVRiffer& r, KVRiffMapV2& g, juce::Label& name)
    : page (p), riffer (r), grid (g), nameLabel (name)
{
    // This is a copy, so only the displayed text of entry 2 changes. The order must stay that of
    // the table, because the item index is used as the note's legato value.
    auto legatoItems = toArray (KVRiffNote::legatoNames_);
    legatoItems.set (2, "HO/PO");
    addCaption (pitchIcon, "Note", 122);
    addCombo (pitchBox, "strumCombo", 149, 60, {}, "Note Pitch\n*Can also be adjusted by dragging the note vertically.");
    addCombo (strumDirectionBox, "strumCombo", 149, 60, { "Down", "Up" }, nullptr);
    addCaption (velocityIcon, "Vel", 219);
    addField (velocitySlider, 246, 0, 127, {}, "Note Velocity");
    addCaption (offVelocityIcon, "Off", 316);
    addField (offVelocitySlider, 343, 0, 127, {}, "Note Off Velocity");
    addCaption (strumTimeIcon, "Time", 316);
    addField (strumTimeSlider, 343, 1, 1000, "ms", nullptr);
    addCombo (articulationBox, "comboStrip", 510, 120, toArray (KTGRiffer::articulationNames_), "Note Articulation");
    addCombo (fxBox, "riffCombo150", 316, 150, toArray (KTGRiffer::fxNames_), "Note Articulation");
    addCombo (legatoBox, "comboStrip", 640, 120, legatoItems, "Note Legato");
    addCaption (expressionIcon, "Exp", 770);
    addField (expressionSlider, 797, 1, 99, {}, "Expression Position");
    addCombo (chordRootBox, "strumCombo", 673, 60, NOTE_NAMES, nullptr);
    addCombo (chordTypeBox, "comboStrip", 743, 120, CHORD_TYPE_NAMES, nullptr);
    // setItemEnabled takes an item id, not an index. Ids run from 1, so the id equal to the
    // table's size is the last entry.
    chordTypeBox->setItemEnabled (CHORD_TYPE_NAMES.size(), false);   // "User" is a fingering, not a choice
    addCombo (chordPositionBox, "strumCombo", 873, 60, toArray (CHORD_POS_NAMES), nullptr);
    // Id 4 is the entry at index 3. It can't be picked from the list, but the item stays in place,
    // so select can still show it for a note that holds that position.
    chordPositionBox->setItemEnabled (4, false);
    addCaption (vibratoIcon, "Vib", 867);
    addField (vibratoSlider, 894, 0, 100, {}, "Note Vibrato Range");
    addCaption (bendIcon, "Bend", 964);
    addCombo (bendTypeBox, "comboStrip", 991, 120, toArray (KVRiffNote::bendTypeNames_), "Note Bend Type");
    bendEditorButton = std::make_unique<FXClickButton> (this, KVPictures::get ("riffBendEditorButton"),
                                                        KVPictures::get ("hoverVeil"));
    bendEditorButton->setTooltip (juce::translate ("Open Bend Editor"));
    bendEditorButton->setBounds (1117, rowY, 26, rowHeight);
    page.addChildComponent (*bendEditorButton);
    addCaption (durationIcon, "Dur", 413);
    addField (durationSlider, 440, 1, 100, "%",
              "Note Duration\n*Can also be adjusted by ctrl-dragging the note horizontally.");
}

KVRiffNoteInspector::~KVRiffNoteInspector() = default;

// Creates the caption hidden, owned by the passed pointer. The empty border leaves the whole 26
// pixel width to the text.
juce::Label* KVRiffNoteInspector::addCaption (std::unique_ptr<juce::Label>& caption, const char* text, int x)
{
    caption = std::make_unique<juce::Label> (juce::String(), juce::translate (text));
    caption->setFont (KVLookAndFeelV1::widgetFontInfo_.getFont().withHeight (11.0f));
    caption->setColour (juce::Label::textColourId, juce::Colour (0xffb4b4b4));
    caption->setJustificationType (juce::Justification::centred);
    caption->setBorderSize ({});
    caption->setBounds (x, rowY, 26, rowHeight);
    page.addChildComponent (*caption);
    return caption.get();
}

FXComboBox* KVRiffNoteInspector::addCombo (std::unique_ptr<FXComboBox>& box, const char* picture, int x, int width,
                                           const juce::StringArray& items, const char* tip)
{
    box = std::make_unique<FXComboBox> (this, KVPictures::get (picture), nullptr, -1);
    // JUCE reserves id 0 for "no selection", so ids start at 1. Items are added in table order
    // without gaps, which makes getSelectedItemIndex the table index that comboBoxChanged stores.
    for (int i = 0; i < items.size(); ++i)
        box->addItem (items[i], i + 1);
    if (tip != nullptr)
        box->setTooltip (juce::translate (tip));
    box->setBounds (x, rowY, width, rowHeight);
    page.addChildComponent (*box);
    return box.get();
}

// Creates a hidden value field with this object as its listener. The unit may be empty, and a null
// tip leaves the field without a tooltip.
KVTextSlider* KVRiffNoteInspector::addField (std::unique_ptr<KVTextSlider>& field, int x, double minimum,
                                             double maximum, const juce::String& unit, const char* tip)
{
    field = std::make_unique<KVTextSlider> (this, KVPictures::get ("riffValueField"), nullptr, -1, 1.0, unit);
    field->setValueRange (minimum, maximum, 1.0);
    field->fontOverride = KVLookAndFeelV1::widgetFontInfo_.getFont().withHeight (14.0f);
    field->hasFontOverride = true;
    if (tip != nullptr)
        field->setTooltip (juce::translate (tip));
    field->setBounds (x, rowY, 60, rowHeight);
    page.addChildComponent (*field);
    return field.get();
}

// The kind is tested before the strum lane is searched, so FX and strum notes are settled without
// looking at the riff's lanes.
KVRiffNoteInspector::Case KVRiffNoteInspector::caseOf (const KVRiffNote* first, const KVRiff& riff)
{
    if (first == nullptr)
        return noneCase;
    if (first->kind == KVRiffNote::fxNote)
        return fxCase;
    if (first->kind == KVRiffNote::strumNote)
        return strumCase;
    // Only the string note's begin counts, and both ends of the strum are included. With a strum
    // from 8 to 15, a string note beginning at 15 is a chord string, while one beginning at 16, or
    // at 7 and lasting into the strum, is a plain string note.
    for (const auto& strum : riff.lanes[KVRiff::strumList])
        if (strum.begin <= first->begin && first->begin <= strum.end)
            return chordStringCase;
    return stringCase;
}

// The selection is ordered by begin, then lane, so this is the earliest note, and among notes
// starting together the one with the lowest lane number. The order in which notes were clicked
// plays no part.
KVRiffNote* KVRiffNoteInspector::firstSelected() const
{
    const auto& selection = grid.getSelection();
    return selection.empty() ? nullptr : *selection.begin();
}

void KVRiffNoteInspector::showFor (Case c)
{
    const bool string = c == stringCase, chordString = c == chordStringCase, strum = c == strumCase, fx = c == fxCase;
    nameLabel.setVisible (c == noneCase);
    // A strum shows this caption too, because its direction box takes the pitch box's place.
    pitchIcon->setVisible (strum || chordString || string);
    pitchBox->setVisible (chordString || string);
    strumDirectionBox->setVisible (strum);
    // The casts give the braced list a single element type, which a range-for over mixed widget
    // types needs.
    for (juce::Component* w : { (juce::Component*) velocityIcon.get(), (juce::Component*) velocitySlider.get() })
        w->setVisible (fx || strum || string);
    offVelocityIcon->setVisible (string);
    offVelocitySlider->setVisible (string);
    strumTimeIcon->setVisible (strum);
    strumTimeSlider->setVisible (strum);
    articulationBox->setVisible (strum || string);
    fxBox->setVisible (fx);
    legatoBox->setVisible (strum || chordString || string);
    for (juce::Component* w : { (juce::Component*) expressionIcon.get(), (juce::Component*) expressionSlider.get(),
                                (juce::Component*) vibratoIcon.get(), (juce::Component*) vibratoSlider.get(),
                                (juce::Component*) bendIcon.get(), (juce::Component*) bendTypeBox.get(),
                                (juce::Component*) bendEditorButton.get(), (juce::Component*) durationIcon.get(),
                                (juce::Component*) durationSlider.get() })
        w->setVisible (string);
    for (juce::Component* w : { (juce::Component*) chordRootBox.get(), (juce::Component*) chordTypeBox.get(),
                                (juce::Component*) chordPositionBox.get() })
        w->setVisible (strum);

    // These two boxes move to close up the row. For a strum, articulation covers 413 to 533 and
    // legato 543 to 663, ending 10 pixels before the chord root box at 673. For a chord string,
    // legato starts at 219, 10 pixels after the pitch box ends.
    articulationBox->setTopLeftPosition (string || chordString ? 510 : 413, rowY);
    legatoBox->setTopLeftPosition (string ? 640 : (chordString ? 219 : 543), rowY);
}

// The order matters: the case is decided first, then visibility, then the pitch items are rebuilt,
// and only then are values filled, since namePitches renames items that must already exist.
void KVRiffNoteInspector::checkMapStatus()
{
    auto* first = firstSelected();
    shownCase = riffer.editedRiff != nullptr ? caseOf (first, *riffer.editedRiff) : noneCase;
    showFor (shownCase);
    if (pitchBox->isVisible())
    {
        // Starting again from plain fret numbers removes the names left by a previously shown
        // string. Item f gets id f + 1, so fret 0 avoids the reserved id 0.
        pitchBox->clear (juce::dontSendNotification);
        for (int f = 0; f < numFrets; ++f)
            pitchBox->addItem (juce::String (f), f + 1);
    }
    expressionSlider->applicable = expressionEditable();
    expressionSlider->repaint();
    if (riffer.editedRiff != nullptr)
        nameLabel.setText (riffer.editedRiff->name, juce::dontSendNotification);
    // Without an edited riff the case is noneCase, so fillValues sets just the velocity and does
    // not reach namePitches, which dereferences the riff.
    if (first != nullptr)
        fillValues (*first, shownCase);
    enableNoteCommands();
}

void KVRiffNoteInspector::enableNoteCommands()
{
    const bool usable = ! playing && ! grid.getSelection().empty();
    for (auto* c : noteCommands)
        c->setEnabled (usable);
}

// The checks come first so that a locked or empty selection adds no undo step. The value is
// clamped, for example 200 becomes 127, and the slider is updated silently because the notes have
// already been written.
void KVRiffNoteInspector::fixVelocity (int v)
{
    if (playing || ! grid.editEnabled || grid.getSelection().empty())
        return;
    v = juce::jlimit (0, 127, v);
    grid.setAttribute (KVRiffMapV2::velocityAttr, v, true);
    grid.repaint();
    velocitySlider->setValue (v, juce::dontSendNotification);
    riffer.riffModified();
}

void KVRiffNoteInspector::fillValues (const KVRiffNote& note, Case c)
{
    velocitySlider->setValue (note.velocity, juce::dontSendNotification);
    // Both string cases fill the same fields, including those showFor hides for a chord string.
    if (c == stringCase || c == chordStringCase)
    {
        offVelocitySlider->setValue (note.offVelocity, juce::dontSendNotification);
        select (*articulationBox, note.articulation);
        select (*legatoBox, note.legato);
        select (*bendTypeBox, note.bendType);
        vibratoSlider->setValue (note.vibratoPercentage, juce::dontSendNotification);
        expressionSlider->setValue (note.expressionPosition, juce::dontSendNotification);
        durationSlider->setValue (note.durationPercentage, juce::dontSendNotification);
        namePitches (note);
    }
    else if (c == strumCase)
    {
        // Ids follow the item order given in the constructor: 1 is "Down", 2 is "Up".
        strumDirectionBox->setSelectedId (note.downStroke ? 1 : 2, juce::dontSendNotification);
        strumTimeSlider->setValue (note.strumTime, juce::dontSendNotification);
        select (*articulationBox, note.articulation);
        select (*legatoBox, note.legato);
        select (*chordRootBox, note.chordRoot);
        select (*chordTypeBox, note.chordType);
        select (*chordPositionBox, note.chordPosition);
    }
    else if (c == fxCase)
        select (*fxBox, note.articulation);
}

// Finds the note's lane by comparing addresses, so the note must be the element stored in the
// edited riff; a copy would match nothing. Each item is then named after the open note plus the
// fret: with an open note of 40, fret 3 gets the name of note 43, cut before any "(".
void KVRiffNoteInspector::namePitches (const KVRiffNote& note)
{
    // The items follow the string's tuning; a note in no string lane keeps the fret numbers.
    const int strings = juce::jmin ((int) riffer.stringCount, KVRiffer::maxStrings);
    for (int lane = 0; lane < strings; ++lane)
        for (const auto& n : riffer.editedRiff->lanes[(size_t) lane])
            if (&n == &note)
            {
                for (int f = 0; f < numFrets; ++f)
                    pitchBox->changeItemText (f + 1, KVUtility::getNoteName (riffer.openNote (lane) + f)
                                                         .upToFirstOccurrenceOf ("(", false, false));
                // Selecting comes after the renaming so that the box displays the new name rather
                // than the fret number.
                select (*pitchBox, note.fret);
                return;
            }
}

bool KVRiffNoteInspector::expressionEditable() const
{
    // Only a "Slide Out" has a position where the slide begins.
    const auto* first = firstSelected();
    return ! playing && grid.editEnabled && first != nullptr && first->kind == KVRiffNote::stringNote
           && first->legato >= 3;
}

// Call this on each start and stop of playback. It changes what can be edited, not which fields
// are visible or what they show.
void KVRiffNoteInspector::updateControlsStatus (bool isPlaying)
{
    playing = isPlaying;
    const bool editable = ! isPlaying;
    for (juce::Component* w : { (juce::Component*) pitchBox.get(), (juce::Component*) strumDirectionBox.get(),
                                (juce::Component*) articulationBox.get(), (juce::Component*) fxBox.get(),
                                (juce::Component*) legatoBox.get(), (juce::Component*) bendTypeBox.get(),
                                (juce::Component*) chordRootBox.get(), (juce::Component*) chordTypeBox.get(),
                                (juce::Component*) chordPositionBox.get(), (juce::Component*) bendEditorButton.get() })
        w->setEnabled (editable);
    // Fields are locked by a plain flag, so each needs an explicit repaint. The expression field
    // is left out because it also depends on the selected note.
    for (auto* field : { velocitySlider.get(), offVelocitySlider.get(), strumTimeSlider.get(), vibratoSlider.get(),
                         durationSlider.get() })
    {
        field->applicable = editable;
        field->repaint();
    }
    // Must be set before expressionEditable is called, which reads both this flag and playing.
    grid.editEnabled = editable;
    expressionSlider->applicable = expressionEditable();
    expressionSlider->repaint();
    enableNoteCommands();
}

// Looks up the attribute for the box and stores the selected item's index as its value. The
// articulation and FX boxes share one attribute, because an FX note keeps its sound in the
// articulation field.
void KVRiffNoteInspector::comboBoxChanged (juce::ComboBox* box)
{
    const std::pair<juce::ComboBox*, KVRiffMapV2::Attribute> attributes[] = {
        { pitchBox.get(), KVRiffMapV2::fretAttr },          { strumDirectionBox.get(), KVRiffMapV2::strumDirectionAttr },
        { articulationBox.get(), KVRiffMapV2::articulationAttr }, { fxBox.get(), KVRiffMapV2::articulationAttr },
        { legatoBox.get(), KVRiffMapV2::legatoAttr },       { chordRootBox.get(), KVRiffMapV2::chordRootAttr },
        { chordTypeBox.get(), KVRiffMapV2::chordTypeAttr }, { chordPositionBox.get(), KVRiffMapV2::chordPositionAttr },
        { bendTypeBox.get(), KVRiffMapV2::bendTypeAttr },
    };
    for (auto [b, attribute] : attributes)
        if (b == box)
        {
            // Returning here also skips riffModified, so a change with no item or no selected note
            // leaves no undo step.
            if (box->getSelectedItemIndex() < 0 || grid.getSelection().empty())
                return;
            grid.setAttribute (attribute, box->getSelectedItemIndex(), false);
            // The callback runs after the selection has its new bend type and before the edit is
            // committed.
            if (attribute == KVRiffMapV2::bendTypeAttr && onBendTypeChanged)
                onBendTypeChanged();
            riffer.riffModified();
            // The refill is silent, so it does not lead back into this method.
            if (attribute == KVRiffMapV2::legatoAttr)
                checkMapStatus();   // a "Slide Out" opens the expression field
            return;
        }
}

// Writes each intermediate value without committing. Dragging velocity from 64 to 70 may pass
// several values through here, and sliderDragEnded then commits the result once.
void KVRiffNoteInspector::sliderValueChanged (juce::Slider* slider)
{
    const std::pair<juce::Slider*, KVRiffMapV2::Attribute> attributes[] = {
        { velocitySlider.get(), KVRiffMapV2::velocityAttr },  { offVelocitySlider.get(), KVRiffMapV2::offVelocityAttr },
        { strumTimeSlider.get(), KVRiffMapV2::strumTimeAttr }, { vibratoSlider.get(), KVRiffMapV2::vibratoAttr },
        { durationSlider.get(), KVRiffMapV2::durationAttr },   { expressionSlider.get(), KVRiffMapV2::expressionAttr },
    };
    for (auto [s, attribute] : attributes)
        if (s == slider)
            grid.setAttribute (attribute, (int) slider->getValue(), false);
}

void KVRiffNoteInspector::sliderDragEnded (juce::Slider*)
{
    // One undo step per drag or typed value.
    if (! grid.getSelection().empty())
        riffer.riffModified();
}

void KVRiffNoteInspector::buttonClicked (juce::Button* b)
{
    // The callback is optional, and calling an empty std::function would throw, hence the test.
    if (b == bendEditorButton.get() && onOpenBendEditor)
        onOpenBendEditor();
}
