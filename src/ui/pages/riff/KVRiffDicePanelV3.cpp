/*
 * Builds the window for generating a random riff and links its controls to the plugin. Boxes made
 * with a parameter id start from that parameter's value and send changes back through pluginAPI,
 * while the chord template goes straight to the riffer. Item ids are the index plus one
 * throughout, since a combo box id of 0 means no selection. The note circle is given the riffer's
 * mask and is repainted after a template or key change. Generate calls the riffer's dice; close
 * clears the owner's pointer and deletes the window.
 */
#include "ui/pages/riff/KVRiffDicePanelV3.h"

#include "generators/KVRiffer.h"
#include "generators/KVScale.h"
#include "params/KVParameterList.h"
#include "plugin/KVPluginExtAPI.h"
#include "shared/KVSharedTables.h"
#include "ui/foundation/KVPictures.h"
#include "ui/pages/riff/KVRiffPanelV3.h"

namespace
{
constexpr int diceNumbersId = 48, diceKeyId = 49, diceStyleId = 50, diceVelVarId = 51;
} // namespace

const juce::String KVRiffDicePanelV3::numberNames_[17] = { "1", "2",  "3",  "4",  "5",  "6",  "7",  "8",     "9",
                                                            "10", "11", "12", "13", "14", "15", "16", "Random" };
const juce::String KVRiffDicePanelV3::styleNamesGuitar_[4] = { "Arp1", "Arp2", "Strum1", "Strum2" };
// The parameter holds the index and not the number shown: value 3 stands for the entry 15.
const juce::String KVRiffDicePanelV3::velVarNames_[11] = { "0", "5", "10", "15", "20", "25", "30", "35", "40", "45", "50" };

KVRiffDicePanelV3::KVRiffDicePanelV3 (KVRiffDicePanelV3** slot, KVPluginExtAPI* api, KVParameterList* list,
                                      KVRiffer* r, KVRiffPanelV3* panel, KVPluginController* controller)
    : backgroundImage (KVPictures::get ("diceBackground")), ownerSlot (slot), pluginAPI (api), parameterList (list),
      riffer (r), riffPanel (panel), pluginController (controller)
{
    noteCountBox = makeBox ("diceCombo150", diceNumbersId, numberNames_, 17);
    noteCountBox->setTooltip (TRANS ("Number of notes to generate. In time signatures other than 4/4, the same ratio will be kept."));
    juce::StringArray keys (NOTE_NAMES);
    keyBox = makeBox ("diceCombo60", diceKeyId, keys.begin(), keys.size());
    keyBox->setTooltip (TRANS ("Root Note"));

    juce::String templates[numTemplates];
    for (int i = 0; i < numTemplates; ++i)
        templates[i] = KVScale::scalePresets_[i].name;
    templateBox = makeBox ("diceCombo150", -1, templates, numTemplates);
    // The template has no parameter, so makeBox left this box without a selection. Template 4 gets
    // item id 5, and without a riffer id 0 leaves the box blank.
    templateBox->setSelectedId (riffer != nullptr ? riffer->diceTemplateId + 1 : 0, juce::dontSendNotification);
    templateBox->setColour (juce::ComboBox::textColourId, juce::Colour (0xffd2d2d2));
    templateBox->setTooltip (TRANS ("Select a chord template"));

    styleBox = makeBox ("diceCombo150", diceStyleId, styleNamesGuitar_, 4);
    styleBox->setTooltip (TRANS ("Notes and Groove Style"));
    velocityVariationBox = makeBox ("diceCombo60", diceVelVarId, velVarNames_, 11);
    velocityVariationBox->setTooltip (TRANS ("Velocity Variation Range"));

    noteCircle = std::make_unique<KVCircle> (12, riffer != nullptr ? riffer->diceMask : nullptr, 30.0);
    noteCircle->backgroundImage = KVPictures::get ("diceCircle");
    noteCircle->segmentImages = KVPictures::get ("diceCircleSegments");
    noteCircle->addChangeListener (this);
    addAndMakeVisible (*noteCircle);
    noteCircle->setEnabled (false);

    generateButton = std::make_unique<FXClickButton> (this, KVPictures::get ("diceGenerate"), juce::Image());
    generateButton->setTooltip (TRANS ("Generate a random riff"));
    addAndMakeVisible (*generateButton);
    closeButton = std::make_unique<FXClickButton> (this, KVPictures::get ("firstGenCloseStrip"));
    addAndMakeVisible (*closeButton);
    setWantsKeyboardFocus (false);
    // Sizing comes last because it runs resized(), which dereferences the boxes, the circle and
    // both buttons.
    setSize (width, height);
}

KVRiffDicePanelV3::~KVRiffDicePanelV3()
{
    // The controls go in reverse order of creation, while the panel they report to is still whole.
    closeButton.reset();
    generateButton.reset();
    noteCircle.reset();
    velocityVariationBox.reset();
    styleBox.reset();
    templateBox.reset();
    keyBox.reset();
    noteCountBox.reset();
}

std::unique_ptr<FXComboBox> KVRiffDicePanelV3::makeBox (const juce::String& picture, int parameterId,
                                                        const juce::String* items, int count)
{
    // A negative id gives the box no parameter list and leaves it unbound, so comboBoxChanged has
    // to catch such a box before it uses paramId.
    auto box = std::make_unique<FXComboBox> (this, KVPictures::get (picture), parameterId >= 0 ? parameterList : nullptr,
                                             parameterId);
    addAndMakeVisible (*box);
    for (int i = 0; i < count; ++i)
        box->addItem (items[i], i + 1);
    if (parameterId >= 0 && parameterList != nullptr)
    {
        // A value without an item shows no selection.
        const int index = (int) parameterList->getParameter (parameterId);
        // For the note count, value 16 selects id 17, the Random entry, while 17 or a negative
        // value selects nothing. No notification is sent, so filling the box does not write the
        // parameter back.
        box->setSelectedId (juce::isPositiveAndBelow (index, count) ? index + 1 : 0, juce::dontSendNotification);
    }
    return box;
}

void KVRiffDicePanelV3::comboBoxChanged (juce::ComboBox* box)
{
    if (riffer == nullptr)
        return;
    if (box == templateBox.get())
    {
        // The template is stored in C and turned to the chosen key.
        riffer->setDiceTemplate (templateBox->getSelectedId() - 1);
        noteCircle->repaint();
        return;
    }
    auto* bound = dynamic_cast<FXComboBox*> (box);
    // Id 0 means that nothing is selected, and subtracting one would send -1 as a parameter value.
    if (bound == nullptr || pluginAPI == nullptr || box->getSelectedId() <= 0)
        return;
    pluginAPI->setParameterFromGUI (bound->paramId, (float) (box->getSelectedId() - 1), bound);
    if (box == keyBox.get())
        noteCircle->repaint();
}

void KVRiffDicePanelV3::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The key changed elsewhere (automation, a preset) and has turned the mask already.
    if (source == keyBox.get())
        noteCircle->repaint();
}

void KVRiffDicePanelV3::buttonClicked (juce::Button* button)
{
    if (button == generateButton.get())
    {
        if (riffer != nullptr)
            riffer->dice();
        // Focus goes to the riff panel so that it receives the keys right after the click; JUCE
        // can give focus only to a component that is showing.
        if (riffPanel != nullptr && riffPanel->isShowing())
            riffPanel->grabKeyboardFocus();
    }
    else if (button == closeButton.get())
    {
        // The owner's pointer is cleared before the object goes, so the owner does not keep a
        // pointer to a deleted window. Nothing may touch a member after the delete.
        if (ownerSlot != nullptr)
            *ownerSlot = nullptr;
        delete this;
    }
}

void KVRiffDicePanelV3::mouseDown (const juce::MouseEvent& e)
{
    dragger.startDraggingComponent (this, e);
}

void KVRiffDicePanelV3::mouseDrag (const juce::MouseEvent& e)
{
    // Works from the offset that mouseDown stored; without a constrainer the drag is not held
    // inside any bounds.
    dragger.dragComponent (this, e, nullptr);
}

void KVRiffDicePanelV3::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, 0, 0, getWidth(), getHeight(), 0, 0, backgroundImage.getWidth(), backgroundImage.getHeight());
}

void KVRiffDicePanelV3::resized()
{
    keyBox->setBounds (41, 10, 60, 26);
    velocityVariationBox->setBounds (131, 10, 60, 26);
    noteCountBox->setBounds (41, 39, 150, 26);
    styleBox->setBounds (41, 68, 150, 26);
    templateBox->setBounds (41, 97, 150, 26);
    noteCircle->setBounds (28, 128, 148, 148);
    generateButton->setBounds (80, 179, 46, 48);
    closeButton->setBounds (166, 270, 26, 26);
}
