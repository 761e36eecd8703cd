/*
 * Builds the MIDI settings controls and keeps three holders in step: the widgets, the live
 * parameter list and the stored settings. The constructor fills the widgets from the list without
 * notifications, so opening the page does not write the settings again. Afterwards the switches
 * and channel boxes write both the setting and the list, while automated controls go through api
 * by parameter number. A change of a string's channel or of the export mode ends in
 * exportSettingsChanged, when that is set.
 */
#include "ui/pages/settings/MidiPage.h"

#include "engine/KVInstrument.h"
#include "generators/KVRiffer.h"
#include "params/LocalParameters.h"
#include "plugin/KVPluginExtAPI.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVPictures.h"
#include "ui/pages/settings/KVSettingsPanelV1.h"
#include "ui/pages/settings/KVSettingsWriter.h"

MidiPage::MidiPage (juce::Component* parent, KVPluginExtAPI* extApi, KNGParameterList* list, KVInstrument* inst,
                    KVSettingsWriter& writer)
    : DraggableComponent (parent), api (extApi), paramList (list), instrument (inst), settings (writer)
{
    const auto check = KVPictures::get ("checkBox15");
    const auto radio = KVPictures::get ("radio15");
    midiOutButton = std::make_unique<KVSimpleStateButton> (this, check);
    midiOutButton->setTooltip (midiOutTooltip);
    midiOutButton->setToggleState (list->midiOutEnabled, juce::dontSendNotification);
    for (int i = 0; i < 2; ++i)
    {
        auto& b = exportModeButtons[(size_t) i];
        b = std::make_unique<KVSimpleStateButton> (this, radio);
        b->setTooltip (TRANS (i == 0 ? "MIDIChannelModeC" : "MIDIKeySWModeC"));
        // The array index is the mode number: 0 lights the channel button, 1 the key-switch
        // button, another value neither.
        b->setToggleState (list->midiExportMode == i, juce::dontSendNotification);
    }
    guitarModeButton = std::make_unique<KVSimpleStateButton> (this, check);
    guitarModeButton->setTooltip (TRANS ("MIDIGuitarModeSwitchC"));
    guitarModeButton->setToggleState (list->midiGuitarMode, juce::dontSendNotification);

    invertButton = std::make_unique<FXClickTextButton> (this, KVPictures::get ("alertButtonStrip"), TRANS ("MIDIInvert"));
    invertButton->setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    invertButton->useCustomTextColour = true;
    invertButton->customTextColour = KVLookAndFeelWhite::textColour_;

    for (int k = 0; k < numStrings; ++k)
    {
        auto& box = stringChannelBoxes[(size_t) k];
        box = std::make_unique<KVSimpleComboBox> (this, KVPictures::get ("whiteCombo60"));
        box->setLookAndFeel (&KVLookAndFeelWhite::getDefault());
        for (int channel = 1; channel <= 16; ++channel)
            box->addItem (juce::String (channel), channel);
        // Item ids are the channels 1 to 16, as a JUCE combo box uses id 0 for "nothing selected".
        // The list counts from 0, hence the + 1: a stored 9 shows "10".
        box->setSelectedId (list->midiGuitarChannels[(size_t) k] + 1, juce::dontSendNotification);
    }

    autoOffVelButton = std::make_unique<FXStateButton> (this, check, list, 417);
    autoOffVelButton->setTooltip (TRANS ("AutoOffVelC"));
    // Without an instrument there are no layer boundaries to edit. The slider then stays null, and
    // both the adding below and resized() test for that.
    if (instrument != nullptr)
    {
        std::vector<juce::Image> handles;
        for (const char* h : { "handleStart", "handleAttack", "handleDecay", "handleSustain" })
            handles.push_back (KVPictures::get (h));
        velLayerSliders = std::make_unique<KVMultipleSlidersV1> (instrument->velocityLayerSplits, handles);
    }
    velSensSlider = std::make_unique<KVSliderH> (this, KVPictures::get ("barStrip"), list, 415, 1.0);
    velSensSlider->setTooltip (TRANS ("VelSensC"));
    // Bound to the same parameter 415 as the bar, so the two are two views of one value.
    velSensText = std::make_unique<KVTextSlider> (this, KVPictures::get ("settingsField30"), list, 415, 1.0);
    velSensText->setName ("Velocity Sensitivity");
    velSensText->setTooltip (TRANS ("VelSensC"));

    addAndMakeVisible (*midiOutButton);
    for (auto& b : exportModeButtons)
        addAndMakeVisible (*b);
    addAndMakeVisible (*guitarModeButton);
    addAndMakeVisible (*invertButton);
    for (auto& box : stringChannelBoxes)
        addAndMakeVisible (*box);
    addAndMakeVisible (*autoOffVelButton);
    if (velLayerSliders != nullptr)
        addAndMakeVisible (*velLayerSliders);
    addAndMakeVisible (*velSensSlider);
    addAndMakeVisible (*velSensText);
}

MidiPage::~MidiPage()
{
    // The look-and-feel is a shared object that the widgets merely refer to, so they let go of it
    // before they are destroyed.
    invertButton->setLookAndFeel (nullptr);
    for (auto& box : stringChannelBoxes)
        box->setLookAndFeel (nullptr);
}

void MidiPage::paint (juce::Graphics& g)
{
    KVSettingsPanelV1::drawFrame (g, { 17.5f, 16.5f, 543.0f, 161.0f });
    KVSettingsPanelV1::drawFrame (g, { 17.5f, 196.5f, 543.0f, 131.0f });
    // These fixed positions must move together with those in resized(). The "MIDIOut" label spans
    // y 22 to 52 and is centred on 37, level with its check box at y 29 to 44.
    const struct { const char* key; int x, y, w; } labels[] = {
        { "MIDIOut", 57, 22, 100 },         { "MIDIExportMode", 32, 52, 100 },       { "MIDIChannelMode", 142, 52, 100 },
        { "MIDIKeySWMode", 223, 52, 100 },  { "MIDIGuitarModeSwitch", 56, 82, 100 }, { "VelLayThres", 32, 202, 200 },
        { "VelSens", 32, 262, 100 },        { "AutoOffVel", 56, 292, 100 }
    };
    for (const auto& l : labels)
        KVSettingsPanelV1::drawLabel (g, l.key, { l.x, l.y, l.w, 30 }, juce::Justification::centredLeft);
}

void MidiPage::resized()
{
    midiOutButton->setBounds (32, 29, 15, 15);
    for (int k = 0; k < 2; ++k)
        exportModeButtons[(size_t) k]->setBounds (124 + 81 * k, 59, 15, 15);
    guitarModeButton->setBounds (32, 89, 15, 15);
    // The boxes start at x 57, 127, 197 and so on up to 407; with 60 pixels each, a gap of 10
    // remains.
    for (int k = 0; k < numStrings; ++k)
        stringChannelBoxes[(size_t) k]->setBounds (57 + 70 * k, 114, 60, 26);
    invertButton->setBounds (56, 147, 90, 20);
    if (velLayerSliders != nullptr)
        velLayerSliders->setBounds (56, 233, 412, 26);
    velSensSlider->setBounds (117, 264, 290, 26);
    velSensText->setBounds (413, 264, 30, 26);
    autoOffVelButton->setBounds (32, 299, 15, 15);
}

void MidiPage::sliderValueChanged (juce::Slider* slider)
{
    // The parameter number comes from the widget itself, so one handler serves the bar and the
    // text field. A slider without a paramId, or a page without an api, sends nothing.
    if (auto* control = dynamic_cast<KVAutomationControl*> (slider); control != nullptr && api != nullptr)
        api->setParameterFromGUI (control->paramId, (float) slider->getValue(), control);
}

void MidiPage::sliderDragStarted (juce::Slider* slider)
{
    // Opens the gesture that sliderDragEnded() closes with the same paramId; the two calls must
    // stay paired.
    if (auto* control = dynamic_cast<KVAutomationControl*> (slider))
        paramList->beginParameterChangeGesture (control->paramId);
}

void MidiPage::sliderDragEnded (juce::Slider* slider)
{
    if (auto* control = dynamic_cast<KVAutomationControl*> (slider))
        paramList->endParameterChangeGesture (control->paramId);
}

void MidiPage::comboBoxChanged (juce::ComboBox* box)
{
    // The box is found by its pointer. An id of 0 means no selection and is not stored, which
    // keeps an invalid channel out of the list and the settings.
    for (int k = 0; k < numStrings; ++k)
        if (box == stringChannelBoxes[(size_t) k].get() && box->getSelectedId() > 0)
        {
            // The list takes the index from 0 and the setting the channel from 1: choosing "10"
            // puts 9 in the list and "10" in the settings.
            paramList->midiGuitarChannels[(size_t) k] = box->getSelectedItemIndex();
            // The keys count against the boxes: box 0 is saved as "midiGuitarChannel6" and box 5
            // as "midiGuitarChannel1".
            settings.write ("midiGuitarChannel" + juce::String (6 - k), juce::String (box->getSelectedId()));
            if (exportSettingsChanged)
                exportSettingsChanged();
        }
}

void MidiPage::buttonClicked (juce::Button* button)
{
    const bool on = button->getToggleState();
    if (button == autoOffVelButton.get())
    {
        // Off is sent as -1, not as 0.
        if (api != nullptr)
            api->setParameterFromGUI (417, on ? 1.0f : -1.0f, autoOffVelButton.get());
    }
    else if (button == guitarModeButton.get())
    {
        settings.writeFlag ("midiGuitarMode", on);
        paramList->midiGuitarMode = on;
    }
    else if (button == invertButton.get())
    {
        // The ids are copied before a box is changed; otherwise the second half of the loop would
        // read channels already replaced. Channels 1 2 3 4 5 6 become 6 5 4 3 2 1. The synchronous
        // notification runs comboBoxChanged() for each box whose channel differs, which updates
        // the list and the settings.
        std::array<int, numStrings> ids {};
        for (int k = 0; k < numStrings; ++k)
            ids[(size_t) k] = stringChannelBoxes[(size_t) k]->getSelectedId();
        for (int k = 0; k < numStrings; ++k)
            stringChannelBoxes[(size_t) k]->setSelectedId (ids[(size_t) (numStrings - 1 - k)], juce::sendNotificationSync);
    }
    else if (button == midiOutButton.get())
    {
        settings.writeFlag ("midiOut", on);
        paramList->midiOutEnabled = on;
    }
    else if (button == exportModeButtons[0].get() || button == exportModeButtons[1].get())
    {
        auto& other = button == exportModeButtons[0].get() ? exportModeButtons[1] : exportModeButtons[0];
        // Keeps exactly one of the pair lit, also when the click turned the lit button off: the
        // other one then goes on. It is set silently so that this handler does not run a second
        // time.
        other->setToggleState (! on, juce::dontSendNotification);
        // Read from button 0 after both are settled, so the result is the same whichever was
        // clicked.
        const bool byChannel = exportModeButtons[0]->getToggleState();
        settings.write ("midiExportMode", byChannel ? "channel" : "strman");
        // The mode is held as a number, as a flag and in the riffer; these copies must change
        // together.
        paramList->midiExportMode = byChannel ? 0 : 1;
        paramList->midiExportByChannel = byChannel;
        if (paramList->riffer != nullptr)
            paramList->riffer->channelExportMode = byChannel;
        if (exportSettingsChanged)
            exportSettingsChanged();
    }
}
