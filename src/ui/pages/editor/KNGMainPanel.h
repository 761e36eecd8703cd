#pragma once

#include "engine/KVMidiEvent.h"
#include "ui/foundation/KVComboBoxV1.h"
#include "ui/foundation/KVIndexButton.h"
#include "ui/foundation/KVKnob.h"
#include "ui/foundation/KVStateButton.h"
#include "ui/foundation/KVTextSlider.h"
#include "ui/pages/editor/KVBender.h"
#include "ui/pages/editor/KVKeyboardMirror.h"
#include "ui/pages/editor/KVMidiKeyboardComponent.h"
#include "ui/pages/editor/KVPeakMeterV1.h"

#include <array>
#include <functional>

class KNGParameterList;
class KNGFretBoard;
class KVInstrument;
class KVPluginExtAPI;

/** The main playing page: the mixer, the capo, the playing switches, the
    wheels and hold pedal, the articulation buttons, the on-screen keyboard
    and the output meter. Everything but the articulation buttons is bound
    to a parameter; the page writes user changes through the plug-in. */
class KNGMainPanel : public juce::Component,
                     public juce::ChangeListener,
                     public juce::Button::Listener,
                     public juce::Slider::Listener,
                     public juce::ComboBox::Listener
{
public:
    static constexpr int numArticulations = 6;
    static constexpr int articulationNotes[numArticulations] = { 24, 25, 26, 27, 28, 29 };
    static const juce::StringArray gainSliderTooltip;
    static const KVMidiKeyboard::KeyRanges midiKeyRange_;
    /** Per-key tooltips of the keyboard range 24..107 (index note - 24), outside and in strum mode. */
    static const std::array<juce::String, 84> soloTips_;
    static const std::array<juce::String, 84> strumTips_;

    KNGMainPanel (const juce::Image& background, KVPluginExtAPI* api, KNGParameterList* list,
                  juce::AudioProcessorEditor* editor, KVInstrument* instrument);
    ~KNGMainPanel() override;

    /** Lights the articulation in force and tells the keyboard which key ranges to show. */
    void checkKeyboardState();
    /** The tooltips of the keyboard for the strum mode (or not), translated. */
    void useStrumTooltips (bool strumMode);

    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    /** Where the articulation buttons' key switches go; the plug-in controller's queue unless replaced. */
    std::function<bool (const KVMidiEvent&)> midiSink;
    KNGFretBoard* fretBoard = nullptr;   // the editor's, whose capo follows the capo control

    juce::Image background, mixerBackdrop, meterScale;
    std::array<std::unique_ptr<KVStateButton>, numArticulations> articulationButtons;   // sustain .. hammer-on
    juce::OwnedArray<KVKnob> levelFaders;
    juce::OwnedArray<KVTextSlider> levelReadouts;
    std::unique_ptr<KVKnob> panKnob, widthKnob, capoKnob, vibratoWheel;
    std::unique_ptr<KVTextSlider> panReadout, widthReadout, capoReadout;
    std::unique_ptr<KVStateButton> doublingSwitch, fretSoundSwitch;
    juce::OwnedArray<KVKnob> gainFaders;
    juce::OwnedArray<KVTextSlider> gainReadouts;
    std::unique_ptr<KVBender> bendWheel;
    std::unique_ptr<KVKeyboardMirror> keyboardMirror;   // outlives the keyboard, which shows its state
    std::unique_ptr<KVMidiKeyboardComponent> keyboardViewport;
    std::unique_ptr<KVPeakMeterV1> peakMeter;
    std::unique_ptr<KVStateButton> openStringSwitch, holdPedalSwitch, strokeNoiseSwitch;
    std::unique_ptr<KVIndexButton> autoLegatoSwitch, capoLogicSwitch, accentSwitch;
    std::unique_ptr<KVComboBoxV1> soundModeBox, playModeBox;

private:
    void applyMic2Rule();
    void setFretBoardCapo (double value);
    void playKeySwitch (int note);
    std::unique_ptr<KVTextSlider> makeReadout (const juce::String& picture, int id, double interval, const juce::String& name);

    KVPluginExtAPI* api;
    KNGParameterList* list;
    juce::AudioProcessorEditor* editor;
    std::array<juce::String, 84> translatedSolo, translatedStrum;
};
