/*
 * Builds the riff settings page and routes each control's change to the place where it takes
 * effect. The check boxes and the note display box write the settings store and the parameter list
 * directly, while the metronome box and the slider pairs send plugin parameters through the
 * extension API. Bar and number field of a pair carry the same parameter id and share the slider
 * callbacks. Labels are painted and controls placed from two separate sets of fixed coordinates
 * that have to be changed together.
 */
#include "ui/pages/settings/RifferPage.h"

#include "generators/KVRiffer.h"
#include "params/LocalParameters.h"
#include "plugin/KVPluginController.h"
#include "plugin/KVPluginExtAPI.h"
#include "plugin/LocalPluginController.h"
#include "shared/KVSharedTables.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVPictures.h"
#include "ui/pages/settings/KVSettingsPanelV1.h"
#include "ui/pages/settings/KVSettingsWriter.h"

// The starting states are read from list unchecked, so it must not be null; extApi and ctrl may
// be, as the callbacks test them before use. States are set with dontSendNotification, so filling
// in the controls does not run the page's callbacks.
RifferPage::RifferPage (juce::Component* parent, KVPluginExtAPI* extApi, KNGParameterList* list, KVPluginController* ctrl,
                        KVSettingsWriter& writer)
    : DraggableComponent (parent), api (extApi), paramList (list), settings (writer), controller (ctrl)
{
    const auto check = KVPictures::get ("checkBox15");
    auto toggle = [&] (bool state, const juce::String& tip)
    {
        auto b = std::make_unique<KVSimpleStateButton> (this, check);
        b->setToggleState (state, juce::dontSendNotification);
        b->setTooltip (tip);
        return b;
    };
    exportHumButton = toggle (list->riffExportHum, "Riff Export Humanization\n*Determines if exported midi will include "
                                                   "Riff Swing, Velocity Humanization and Velocity Proportion.");
    autoScrollButton = toggle (list->riffAutoScroll, "Auto scroll during playback");
    exportStrFButton = toggle (list->riffExportStrumF, "Export the midi notes for string force");

    noteDisplayBox = std::make_unique<KVSimpleComboBox> (this, KVPictures::get ("whiteCombo200"));
    noteDisplayBox->setTooltip ("Note Display\n*Select information to be shown on top of notes.");
    // Item ids start at 1 because juce::ComboBox keeps 0 for "nothing selected", while the
    // parameter list stores the index: the third entry has id 3 and index 2. riffNoteDispTypes
    // needs at least six entries.
    for (int i = 0; i < 6; ++i)
        noteDisplayBox->addItem (riffNoteDispTypes[i], i + 1);
    noteDisplayBox->setSelectedItemIndex (list->riffNoteDisplay, juce::dontSendNotification);

    metronomeBox = std::make_unique<FXComboBox> (this, KVPictures::get ("whiteCombo200"), list, 46);
    metronomeBox->addItem ("Slap", 1);
    // The parameter is a float that holds an item index, hence the cast here and the cast back in
    // comboBoxChanged.
    metronomeBox->setSelectedItemIndex ((int) list->getParameter (46), juce::dontSendNotification);
    for (juce::ComboBox* box : { (juce::ComboBox*) noteDisplayBox.get(), (juce::ComboBox*) metronomeBox.get() })
    {
        box->setLookAndFeel (&KVLookAndFeelWhite::getDefault());
        box->setJustificationType (juce::Justification::centredLeft);
    }

    const auto bar = KVPictures::get ("barStrip");
    const auto back = KVPictures::get ("settingsField30");
    // Both controls get the same id, so either one edits the parameter. The unique_ptr references
    // are the page's own members, which take ownership of what is made here.
    auto pair = [&] (int id, const char* name, std::unique_ptr<KVSliderH>& slider, std::unique_ptr<KVTextSlider>& text)
    {
        slider = std::make_unique<KVSliderH> (this, bar, list, id, 1.0);
        text = std::make_unique<KVTextSlider> (this, back, list, id, 1.0);
        text->setName (name);
    };
    pair (47, "Metronome Velocity", metronomeVelSlider, metronomeVelText);
    pair (36, "Riff Swing", swingSlider, swingText);
    pair (37, "Riff Vel Hum", velHumSlider, velHumText);

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             exportHumButton.get(), autoScrollButton.get(), exportStrFButton.get(), noteDisplayBox.get(), metronomeBox.get(),
             metronomeVelSlider.get(), metronomeVelText.get(), swingSlider.get(), swingText.get(), velHumSlider.get(),
             velHumText.get() })
        addAndMakeVisible (c);
}

// JUCE expects a look-and-feel to outlive the components that use it. The boxes let go of the
// shared one here, while they still exist, since members are destroyed after this body.
RifferPage::~RifferPage()
{
    noteDisplayBox->setLookAndFeel (nullptr);
    metronomeBox->setLookAndFeel (nullptr);
}

void RifferPage::paint (juce::Graphics& g)
{
    KVSettingsPanelV1::drawFrame (g, { 17.5f, 16.5f, 543.0f, 256.0f });
    // Rows are 30 pixels apart and each label is 30 high, so its text centres on its control: the
    // label at y 22 centres on 37, its 15-pixel box at y 29 on 36.5.
    const struct { const char* key; int x, y, w; } labels[] = {
        { "ExportHum", 57, 22, 150 }, { "ExportStrF", 57, 52, 150 },   { "AutoScroll", 57, 82, 100 },
        { "NoteDisp", 32, 117, 100 }, { "Metronome", 32, 147, 100 },   { "MetronomeVel", 32, 177, 150 },
        { "Swing", 32, 207, 100 },    { "VelHum", 32, 237, 150 }
    };
    for (const auto& l : labels)
        KVSettingsPanelV1::drawLabel (g, l.key, { l.x, l.y, l.w, 30 }, juce::Justification::centredLeft);
}

void RifferPage::resized()
{
    exportHumButton->setBounds (32, 29, 15, 15);
    exportStrFButton->setBounds (32, 59, 15, 15);
    autoScrollButton->setBounds (32, 89, 15, 15);
    noteDisplayBox->setBounds (113, 119, 200, 26);
    metronomeBox->setBounds (113, 149, 200, 26);
    metronomeVelSlider->setBounds (162, 179, 290, 26);
    metronomeVelText->setBounds (462, 179, 30, 26);
    swingSlider->setBounds (162, 209, 290, 26);
    swingText->setBounds (462, 209, 30, 26);
    velHumSlider->setBounds (162, 239, 290, 26);
    velHumText->setBounds (462, 239, 30, 26);
}

// The cast finds the parameter id whichever of the two slider classes is the sender; a slider
// without one is ignored. The control passes itself along as the source of the change.
void RifferPage::sliderValueChanged (juce::Slider* slider)
{
    if (auto* control = dynamic_cast<KVAutomationControl*> (slider); control != nullptr && api != nullptr)
        api->setParameterFromGUI (control->paramId, (float) slider->getValue(), control);
}

// Opens the gesture that sliderDragEnded closes for the same id, so the value changes between them
// form one edit.
void RifferPage::sliderDragStarted (juce::Slider* slider)
{
    if (auto* control = dynamic_cast<KVAutomationControl*> (slider))
        paramList->beginParameterChangeGesture (control->paramId);
}

void RifferPage::sliderDragEnded (juce::Slider* slider)
{
    if (auto* control = dynamic_cast<KVAutomationControl*> (slider))
        paramList->endParameterChangeGesture (control->paramId);
}

// The note display is saved as its text but kept in the parameter list as an index, so renaming an
// entry affects what is saved. With nothing selected the index is -1, which jmax turns into 0, the
// first entry.
void RifferPage::comboBoxChanged (juce::ComboBox* box)
{
    if (box == noteDisplayBox.get())
    {
        settings.write ("riffNoteDisp", box->getText());
        paramList->riffNoteDisplay = juce::jmax (0, box->getSelectedItemIndex());
        if (controller != nullptr)   // raised only while an editor is open
            controller->raiseGuiFlag (24);
    }
    else if (box == metronomeBox.get() && api != nullptr)
    {
        api->setParameterFromGUI (46, (float) juce::jmax (0, box->getSelectedItemIndex()), metronomeBox.get());
    }
}

// Saves the new state, then updates the parameter list, and for the two export options also the
// riffer if there is one, so that a live riffer does not keep the old setting.
void RifferPage::buttonClicked (juce::Button* button)
{
    const bool on = button->getToggleState();
    if (button == exportHumButton.get())
    {
        settings.writeFlag ("riffDoesExportHum", on);
        paramList->riffExportHum = on;
        if (paramList->riffer != nullptr)
            paramList->riffer->exportHumanise = on;
    }
    else if (button == autoScrollButton.get())
    {
        settings.writeFlag ("riffAutoScroll", on);
        paramList->riffAutoScroll = on;
        // Auto-scroll does not affect exports, so it leaves before the exportSettingsChanged call
        // below.
        return;
    }
    else if (button == exportStrFButton.get())
    {
        settings.writeFlag ("riffDoesExportStrF", on);
        paramList->riffExportStrumF = on;
        if (paramList->riffer != nullptr)
            paramList->riffer->exportStringKeySwitches = on;
    }
    else
        return;
    // Reached for the two export options alone, after list and riffer hold the new value, so a
    // handler that reads them sees the current state. The callback may be unset.
    if (exportSettingsChanged)
        exportSettingsChanged();
}
