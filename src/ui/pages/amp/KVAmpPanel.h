#pragma once

#include "ui/foundation/FXStateButton.h"
#include "ui/foundation/KVSliderAndKnobLabel.h"
#include "ui/foundation/KVStateButton.h"
#include "ui/pages/amp/AmpStereoMeter.h"
#include "ui/pages/amp/KVAmpCabPanel.h"
#include "ui/pages/amp/KVAmpHeadPanel.h"
#include "ui/pages/settings/PresetComponent.h"

#include <array>

class KVAmpModule;

/** The amp page: the head area or the cabinet area over the whole window,
    and along the bottom the amplifier switch, the shared value read-out and
    the input and output meters, which move while the page is shown and the
    amplifier is on. */
class KVAmpPanel : public juce::Component,
                   public juce::Button::Listener,
                   public juce::ChangeListener,
                   public juce::Timer
{
public:
    static constexpr int ampEnabledParam = 205;   // "AMP-Enabled", -1..1
    static constexpr float silentDb = -70.0f;
    static constexpr float emptyMeterDb = -80.0f;

    static const juce::Rectangle<int> ctrlBarBgBound_;
    static const juce::Rectangle<int> inMeterBound_;
    static const juce::Rectangle<int> outMeterBound_;
    static const std::array<juce::Rectangle<int>, 4> meterBgBounds_;

    KVAmpPanel (const juce::Image& background, KVPluginExtAPI* api, KVParameterList* list);
    ~KVAmpPanel() override;

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    /** Starts (true) or stops (false) the meters. */
    void updateTimer (bool on);

    bool isMetering() const { return isTimerRunning(); }
    /** The bar backdrop of the meters: page background, control bar and stripes. */
    const juce::Image& meterBackdrop() const { return backdrop; }

    std::unique_ptr<KVSliderAndKnobLabel> valueLabel;   // shared by every knob of both areas
    KVAmpCabPanel cabPanel;    // made before the head area, which selects its cabinets
    KVAmpHeadPanel headPanel;
    KVStateButton headButton, cabButton;
    juce::ImageComponent ctrlBar;
    std::unique_ptr<AmpStereoMeter> inMeter, outMeter;
    std::unique_ptr<FXStateButton> ampSwitch;
    std::unique_ptr<PresetComponent> presetBar;   // amplifier presets; null without the product's list
    std::array<float, 4> levels;

private:
    void reevaluateMetering();
    void addPresetBar();
    int meterPeriodMs() const;

    juce::Image background, backdrop;
    KVAmpModule* ampModule = nullptr;
    KVPluginExtAPI* pluginAPI;
    KVParameterList* paramList;
};
