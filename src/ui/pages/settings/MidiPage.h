/*
 * Declares a page that listens to its own widgets, so its callbacks tell the senders apart by
 * pointer or by parameter number. The api, list, instrument and settings writer are borrowed and
 * must outlive the page. The widgets are owned, and apart from velLayerSliders they exist from the
 * constructor to the destructor, which is why the accessors dereference them without a test.
 */
#pragma once

#include "ui/foundation/FXClickTextButton.h"
#include "ui/foundation/FXStateButton.h"
#include "ui/foundation/KVMultipleSlidersV1.h"
#include "ui/foundation/KVSimpleComboBox.h"
#include "ui/foundation/KVSimpleStateButton.h"
#include "ui/foundation/KVSliderH.h"
#include "ui/foundation/KVTextSlider.h"
#include "ui/pages/settings/DraggableComponent.h"

#include <array>
#include <functional>
#include <memory>

class KNGParameterList;
class KVInstrument;
class KVPluginExtAPI;
class KVSettingsWriter;

/** The settings window's MIDI page: MIDI out, the export mode (a channel
    per string or key switches), MIDI guitar mode with a channel per string,
    the velocity-layer boundaries, the velocity sensitivity and the automatic
    note-off velocity. */
class MidiPage : public DraggableComponent,
                 public juce::Button::Listener,
                 public juce::Slider::Listener,
                 public juce::ComboBox::Listener
{
public:
    /* Sizes the box array and the loops over it; the setting keys and the layout in MidiPage.cpp
       are also written for six strings. */
    static constexpr int numStrings = 6;
    static constexpr const char* midiOutTooltip =
        "MIDI Out\n*Toggle on MIDI Out, add a midi track in project and set the input to midi out of Korvane Guitar. "
        "Then any notes being played will be converted to midi, including those by strum and tab.";

    MidiPage (juce::Component* parent, KVPluginExtAPI* api, KNGParameterList* list, KVInstrument* instrument,
              KVSettingsWriter& settings);
    ~MidiPage() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;

    /** The riff and tab exports take the changed export settings (the editor wires it). */
    std::function<void()> exportSettingsChanged;

    KVSimpleStateButton& getMidiOutButton() { return *midiOutButton; }
    /* i is the export mode: 0 for a channel per string, 1 for key switches. */
    KVSimpleStateButton& getExportModeButton (int i) { return *exportModeButtons[(size_t) i]; }
    KVSimpleStateButton& getGuitarModeButton() { return *guitarModeButton; }
    juce::Button& getInvertButton() { return *invertButton; }
    /* k runs from 0 to 5; the matching setting key ends in 6 - k. */
    KVSimpleComboBox& getChannelBox (int k) { return *stringChannelBoxes[(size_t) k]; }
    FXStateButton& getAutoOffVelButton() { return *autoOffVelButton; }

private:
    /* May be null; value changes of the automated controls are then not sent. */
    KVPluginExtAPI* api;
    /* Must not be null: the constructor reads the initial states from it. */
    KNGParameterList* paramList;
    KVInstrument* instrument;
    KVSettingsWriter& settings;
    std::unique_ptr<KVSimpleStateButton> midiOutButton;
    std::array<std::unique_ptr<KVSimpleStateButton>, 2> exportModeButtons;
    std::unique_ptr<KVSimpleStateButton> guitarModeButton;
    std::unique_ptr<FXClickTextButton> invertButton;
    std::array<std::unique_ptr<KVSimpleComboBox>, numStrings> stringChannelBoxes;
    std::unique_ptr<FXStateButton> autoOffVelButton;
    /* Null when the page was made without an instrument. */
    std::unique_ptr<KVMultipleSlidersV1> velLayerSliders;
    std::unique_ptr<KVSliderH> velSensSlider;
    std::unique_ptr<KVTextSlider> velSensText;
};
