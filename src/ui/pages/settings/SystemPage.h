#pragma once

#include "ui/foundation/FXClickTextButton.h"
#include "ui/foundation/FXStateButton.h"
#include "ui/foundation/KVAHDSCurve.h"
#include "ui/foundation/KVSliderH.h"
#include "ui/foundation/KVTextSlider.h"
#include "ui/pages/settings/DraggableComponent.h"

#include <functional>
#include <memory>

class KVInstrument;
class KVParameterList;
class KVPluginExtAPI;

/** The settings window's instrument-wide page: the sample folder, master
    tune, voices, bend, pedal noise and the automatic modulation wheel, with
    a read-out of the voices sounding and the memory samples hold. */
class SystemPage : public DraggableComponent,
                   public juce::Button::Listener,
                   public juce::Slider::Listener,
                   public juce::Timer
{
public:
    SystemPage (juce::Component* parent, KVPluginExtAPI* api, KVParameterList* list, KVInstrument* instrument);
    ~SystemPage() override;

    /** "312.50MB": two decimals, no space. */
    static juce::String memoryText (double megabytes);

    void paint (juce::Graphics&) override;
    void resized() override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void timerCallback() override;
    void buttonClicked (juce::Button*) override;

    /** Takes a folder chosen with Browse: the processor decides; the label follows only a kept change. */
    void takeChosenFolder (const juce::String& path);

    juce::Label& getPathLabel() { return *pathLabel; }
    juce::Label& getVoicesLabel() { return *voicesLabel; }
    juce::Label& getMemoryLabel() { return *memoryLabel; }
    KVSliderH& getMaxVoicesSlider() { return *maxVoicesSlider; }
    KVTextSlider& getMaxVoicesText() { return *maxVoicesText; }
    FXStateButton& getPolyBendButton() { return *polyBendButton; }
    FXStateButton& getPedalNoiseButton() { return *pedalNoiseButton; }
    FXStateButton& getAutoModButton() { return *autoModButton; }

private:
    void writeSlider (juce::Slider*);

    KVPluginExtAPI* api;
    KVInstrument* instrument;
    KVParameterList* paramList;
    std::unique_ptr<FXClickTextButton> browseButton;
    std::unique_ptr<juce::Label> pathLabel;
    std::unique_ptr<KVSliderH> masterTuneSlider;
    std::unique_ptr<KVTextSlider> masterTuneText;
    std::unique_ptr<KVSliderH> maxVoicesSlider;
    std::unique_ptr<KVTextSlider> maxVoicesText;
    std::unique_ptr<juce::Label> voicesLabel, memoryLabel;
    std::unique_ptr<KVSliderH> bendRangeSlider;
    std::unique_ptr<KVTextSlider> bendRangeText;
    std::unique_ptr<FXStateButton> polyBendButton, pedalNoiseButton;
    std::unique_ptr<KVAHDSCurve> modEnvelope;
    std::unique_ptr<KVTextSlider> modTimeText, modPitchText, modGainText;
    std::unique_ptr<FXStateButton> autoModButton;
    std::unique_ptr<juce::FileChooser> chooser;
};
