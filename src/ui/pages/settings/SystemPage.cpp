/*
 * Builds and runs a settings page whose faders, number fields and check boxes are bound to
 * parameter ids, so a fader and its read-out edit the same parameter and report to the same
 * listener, the page. Values go out through the plugin API, while the start and end of a drag go
 * to the parameter list. A 500 ms timer polls the instrument for voices and memory and locks the
 * maximum-voices controls while anything sounds. The folder label stands apart: it is filled from
 * a stored property and changes only once that property holds the new path.
 */
#include "ui/pages/settings/SystemPage.h"

#include "engine/KVInstrument.h"
#include "engine/KVSamplePool.h"
#include "params/KVParameterList.h"
#include "plugin/KVPluginExtAPI.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVProperty.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVPictures.h"
#include "ui/pages/settings/KVSettingsPanelV1.h"

namespace
{
// field: the picture of the field's width ("settingsField30" beside a fader, "settingsField60" under the envelope).
std::unique_ptr<KVTextSlider> readout (juce::Slider::Listener* l, KVParameterList* list, int id, const juce::String& name,
                                       const char* field, const juce::String& unit = {})
{
    auto text = std::make_unique<KVTextSlider> (l, KVPictures::get (field), list, id, 1.0, unit);
    text->setName (name);
    return text;
}

// Reads the property afresh at each call and keeps no copy, which lets takeChosenFolder find out
// whether a requested folder was really stored.
juce::String storedFolder()
{
    return KVProperty::readKey ("inst", juce::String (LocalAppInfo::getInstance().getAppName()), "InstDir").toString();
}
}

SystemPage::SystemPage (juce::Component* parent, KVPluginExtAPI* extApi, KVParameterList* list, KVInstrument* inst)
    : DraggableComponent (parent), api (extApi), instrument (inst), paramList (list)
{
    browseButton = std::make_unique<FXClickTextButton> (this, KVPictures::get ("alertButtonStrip"), TRANS ("Browse"));
    // The button refers to this shared look-and-feel without owning it, so the destructor clears
    // the reference before the button goes.
    browseButton->setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    browseButton->useCustomTextColour = true;
    browseButton->customTextColour = KVLookAndFeelWhite::textColour_;
    browseButton->setTooltip (TRANS ("instPathBrowseC"));

    pathLabel = std::make_unique<juce::Label>();
    pathLabel->setText (storedFolder(), juce::dontSendNotification);
    pathLabel->setJustificationType (juce::Justification::centredLeft);
    pathLabel->setFont (KVLookAndFeelWhite::textFont());

    const auto bar = KVPictures::get ("barStrip");
    // Fader and field carry the same id, 413, so either can edit the parameter. writeSlider needs
    // no case for them, as it goes by the id the control carries.
    masterTuneSlider = std::make_unique<KVSliderH> (this, bar, list, 413, 1.0);
    masterTuneSlider->setTooltip ({});
    masterTuneText = readout (this, list, 413, "Master Tune", "settingsField30");
    masterTuneText->setTooltip ({});
    maxVoicesSlider = std::make_unique<KVSliderH> (this, bar, list, 414, 1.0);
    maxVoicesText = readout (this, list, 414, "Max Voices", "settingsField30");

    voicesLabel = std::make_unique<juce::Label>();
    memoryLabel = std::make_unique<juce::Label>();
    for (auto* label : { voicesLabel.get(), memoryLabel.get() })
    {
        label->setFont (KVLookAndFeelWhite::textFont());
        label->setJustificationType (juce::Justification::centredLeft);
    }

    bendRangeSlider = std::make_unique<KVSliderH> (this, bar, list, 311, 1.0);
    bendRangeText = readout (this, list, 311, "Bend Range", "settingsField30");
    const auto check = KVPictures::get ("checkBox15");
    polyBendButton = std::make_unique<FXStateButton> (this, check, list, 312);
    polyBendButton->setTooltip (TRANS ("PolyBendC"));
    pedalNoiseButton = std::make_unique<FXStateButton> (this, check, list, 319);

    // The envelope is handed the plugin API itself, whereas the other bound controls here are
    // given the page as their listener.
    modEnvelope = std::make_unique<KVAHDSCurve> (api, list, 463);
    modTimeText = readout (this, list, 315, "Mod Time", "settingsField60", "ms");
    modTimeText->setTooltip (TRANS ("ModTimeC"));
    modPitchText = readout (this, list, 313, {}, "settingsField60", "cents");
    modPitchText->setTooltip ({});
    modGainText = readout (this, list, 314, {}, "settingsField60", "db");
    modGainText->setTooltip ({});
    autoModButton = std::make_unique<FXStateButton> (this, check, list, 316);
    autoModButton->setTooltip (TRANS ("AutoModC"));

    // The list type is spelled out because the pointers have different classes, and a plain braced
    // list could not deduce a common element type.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             browseButton.get(), pathLabel.get(), masterTuneSlider.get(), masterTuneText.get(), maxVoicesSlider.get(),
             maxVoicesText.get(), voicesLabel.get(), memoryLabel.get(), bendRangeSlider.get(), bendRangeText.get(),
             polyBendButton.get(), pedalNoiseButton.get(), modEnvelope.get(), modTimeText.get(), modPitchText.get(),
             modGainText.get(), autoModButton.get() })
        addAndMakeVisible (c);
    // Called once by hand so that the labels and the lock are right at once and not only at the
    // first tick, 500 ms later. It must come after the widgets are made, since it dereferences
    // them.
    timerCallback();
    startTimer (500);
}

SystemPage::~SystemPage()
{
    // Stopped before the members are destroyed, because a tick uses the labels and the
    // maximum-voices controls.
    stopTimer();
    browseButton->setLookAndFeel (nullptr);
}

juce::String SystemPage::memoryText (double megabytes)
{
    // Zero gives "0.00MB", which is what the label shows with no instrument and nothing in the
    // pool.
    return juce::String (megabytes, 2) + "MB";
}

void SystemPage::paint (juce::Graphics& g)
{
    for (auto r : { juce::Rectangle<float> (17.5f, 16.5f, 543.0f, 131.0f), { 17.5f, 166.5f, 543.0f, 71.0f },
                    { 17.5f, 256.5f, 543.0f, 221.0f } })
        KVSettingsPanelV1::drawFrame (g, r);
    using J = juce::Justification;
    // The flag is stored as a plain int, which keeps the table a simple aggregate, and becomes a
    // Justification again when the label is drawn.
    const struct { const char* key; int x, y, w, h; int just; } labels[] = {
        { "Path", 32, 22, 100, 30, J::centredLeft },        { "MasterTune", 32, 52, 100, 30, J::centredLeft },
        { "MaxVoices", 32, 82, 100, 30, J::centredLeft },   { "Voices", 42, 112, 50, 30, J::centredRight },
        { "Memory", 133, 112, 50, 30, J::centredRight },    { "BendRange", 32, 172, 100, 30, J::centredLeft },
        { "PolyBend", 56, 202, 100, 30, J::centredLeft },   { "PedalNoise", 183, 202, 100, 30, J::centredLeft },
        { "Modulation", 33, 270, 100, 15, J::centredLeft }, { "AutoMod", 481, 270, 100, 15, J::centredLeft },
        { "ModTime", 33, 442, 100, 30, J::centredLeft },    { "ModGain", 205, 442, 100, 30, J::centredLeft },
        { "ModPitch", 376, 442, 100, 30, J::centredLeft }
    };
    for (const auto& l : labels)
        KVSettingsPanelV1::drawLabel (g, l.key, { l.x, l.y, l.w, l.h }, J (l.just));
}

// Positions are fixed pixels and ignore the component's size. They must be kept in step with the
// label table and frames in paint: the "MaxVoices" caption starts at y 82 and its fader at y 84,
// inside the frame that ends at 147.5.
void SystemPage::resized()
{
    browseButton->setBounds (390, 27, 90, 20);
    pathLabel->setBounds (69, 24, 300, 26);
    masterTuneSlider->setBounds (111, 54, 290, 26);
    masterTuneText->setBounds (410, 54, 30, 26);
    maxVoicesSlider->setBounds (111, 84, 290, 26);
    maxVoicesText->setBounds (410, 84, 30, 26);
    voicesLabel->setBounds (93, 119, 25, 16);
    memoryLabel->setBounds (184, 119, 80, 16);
    bendRangeSlider->setBounds (111, 174, 290, 26);
    bendRangeText->setBounds (410, 174, 30, 26);
    polyBendButton->setBounds (32, 209, 15, 15);
    pedalNoiseButton->setBounds (159, 209, 15, 15);
    modEnvelope->setBounds (27, 294, 515, 157);
    autoModButton->setBounds (458, 270, 15, 15);
    modTimeText->setBounds (99, 443, 60, 26);
    modGainText->setBounds (271, 443, 60, 26);
    modPitchText->setBounds (442, 443, 60, 26);
}

// Serves faders and number fields alike, since the cast finds the KVAutomationControl part that
// holds the parameter id. A slider without that part, or a null api, makes the call do nothing.
void SystemPage::writeSlider (juce::Slider* slider)
{
    if (auto* control = dynamic_cast<KVAutomationControl*> (slider); control != nullptr && api != nullptr)
        api->setParameterFromGUI (control->paramId, (float) slider->getValue(), control);
}

void SystemPage::sliderValueChanged (juce::Slider* slider) { writeSlider (slider); }

// Opens a gesture that sliderDragEnded closes. Both use the same cast, null test and id, so that a
// gesture opened here is not left open; change them together.
void SystemPage::sliderDragStarted (juce::Slider* slider)
{
    if (auto* control = dynamic_cast<KVAutomationControl*> (slider); control != nullptr && paramList != nullptr)
        paramList->beginParameterChangeGesture (control->paramId);
}

void SystemPage::sliderDragEnded (juce::Slider* slider)
{
    if (auto* control = dynamic_cast<KVAutomationControl*> (slider); control != nullptr && paramList != nullptr)
        paramList->endParameterChangeGesture (control->paramId);
}

// A missing instrument counts as zero voices and zero stream memory, so the pool's share is still
// shown and the maximum-voices controls are unlocked.
void SystemPage::timerCallback()
{
    const double voiceMemory = instrument != nullptr ? (double) instrument->streamMemoryMB : 0.0;
    // Both terms are taken as megabytes: 12.25 from the instrument and 300.5 from the pool read
    // "312.75MB".
    memoryLabel->setText (memoryText (voiceMemory + (double) KVSamplePool::memoryUsage_), juce::dontSendNotification);
    // Read once into a local, so the label and the lock below judge the same count even if the
    // engine changes it in between.
    const int sounding = instrument != nullptr ? (int) instrument->activeVoiceCount : 0;
    voicesLabel->setText (juce::String (sounding), juce::dontSendNotification);

    // The voice set is rebuilt on a change of the maximum: only while silent.
    if (sounding > 0 && maxVoicesSlider->isEnabled())
    {
        // The slider's enabled state doubles as the memory of the last tick, so this branch runs
        // when silence turns into sound and the field is not repainted every 500 ms. Slider and
        // field must switch together, with applicable following, or the next tick would judge by a
        // state the field does not share.
        maxVoicesSlider->setEnabled (false);
        maxVoicesText->applicable = false;
        maxVoicesText->setEnabled (false);
        maxVoicesText->repaint();
    }
    else if (sounding == 0 && ! maxVoicesSlider->isEnabled())
    {
        maxVoicesSlider->setEnabled (true);
        maxVoicesText->applicable = true;
        maxVoicesText->setEnabled (true);
        maxVoicesText->repaint();
    }
}

// No result of setInstDir is used; success is judged by reading the stored folder back straight
// afterwards. If it differs, the label keeps the old path, and the next Browse starts from there.
void SystemPage::takeChosenFolder (const juce::String& path)
{
    if (api == nullptr)
        return;
    api->setInstDir (path);
    // The processor refuses a second instance or the same folder with its own message.
    if (storedFolder() == path)
        pathLabel->setText (path, juce::dontSendNotification);
}

void SystemPage::buttonClicked (juce::Button* button)
{
    if (button == browseButton.get())
    {
        const auto shown = pathLabel->getText();
        // juce::File expects an absolute path, so an empty or relative label text falls back to
        // the user's home directory.
        const auto start = juce::File::isAbsolutePath (shown) ? juce::File (shown)
                                                              : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        // Held in a member because launchAsync returns at once and the chooser has to live until
        // its callback has run.
        chooser = std::make_unique<juce::FileChooser> ("Select New Path", start);
        // The page may be deleted while the dialog is open; the SafePointer is then null and the
        // callback does nothing. A cancelled dialog gives an empty File, which is ignored as well.
        juce::Component::SafePointer<SystemPage> self (this);
        chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                              [self] (const juce::FileChooser& fc)
                              {
                                  if (self != nullptr && fc.getResult() != juce::File())
                                      self->takeChosenFolder (fc.getResult().getFullPathName());
                              });
        return;
    }
    // The check boxes end up here. A ticked box sends 1.0f and an unticked one -1.0f, so the off
    // value is not 0.
    if (auto* control = dynamic_cast<KVAutomationControl*> (button); control != nullptr && api != nullptr)
        api->setParameterFromGUI (control->paramId, button->getToggleState() ? 1.0f : -1.0f, control);
}
