#pragma once

#include "params/KVAutomationControl.h"
#include "ui/foundation/KVClickButton.h"
#include "ui/foundation/KVComboBoxV1.h"
#include "ui/foundation/KVKnob.h"
#include "ui/foundation/KVStateButton.h"
#include "ui/pages/amp/AmpStereoMeter.h"

#include <array>
#include <memory>

class AmpHistory;
class KVAmpModule;
class KVPluginExtAPI;
class KVSliderAndKnobLabel;

/** The cabinet area of the amp page: the cabinet picture with the two
    microphones before it, the boxes that choose them, and the mixer of the
    microphone, room and DI channels with its master column. The area itself
    follows the cabinet parameter, so a change from anywhere shows its picture. */
class KVAmpCabPanel : public juce::Component,
                      public juce::Button::Listener,
                      public juce::Slider::Listener,
                      public juce::ComboBox::Listener,
                      public juce::ChangeListener,
                      public KVAutomationControl
{
public:
    static constexpr int mic1Param = 281, mic2Param = 282, cabinetParam = 283;
    static constexpr int panParam = 284, diDelayParam = 287, gainParam = 289, invertParam = 294;
    static constexpr int soloParam = 426, muteParam = 431;
    static constexpr int numColumns = 5, numChannels = 4, numCabinets = 7, numMicPositions = 8;

    static const std::array<juce::Rectangle<int>, numColumns> meterBounds_;
    static const juce::Rectangle<int> mixerBound_;
    static const std::array<int, numMicPositions> micMap_;
    static const std::array<int, 6> defaultCabMap_;

    /** The microphone type at box position p (type 0 outside the map). */
    static int micTypeAt (int position);
    /** The box position that shows microphone type t, or -1. */
    static int positionOfMic (int type);
    /** The default cabinet of amplifier model m (cabinet 0 outside the table). */
    static int defaultCabinetOf (int model);
    /** The meter record of mixer channel 0..3 of the rack. */
    static AmpHistory* channelHistory (KVAmpModule* rack, int channel);

    KVAmpCabPanel (KVPluginExtAPI* api, KVParameterList* list, KVSliderAndKnobLabel* valueLabel,
                   const juce::Image& background);
    ~KVAmpCabPanel() override;

    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void update() override;
    void visibilityChanged() override;
    void resized() override;

    void onComboBoxChanged (int box);
    void onMicTypeChanged (int mic);
    void updateLinkedSliders (KVKnob* knob);

    int getCurrentCab() const { return currentCab; }
    juce::Component& cabinetPicture (int type) { return cabImages[(size_t) type]; }
    juce::Component& micPicture (int index) { return micImages[(size_t) index]; }
    juce::String columnTitle (int column) const { return channelLabels[(size_t) column].getText(); }

    std::array<juce::ImageComponent, numCabinets> cabImages;
    std::array<juce::ImageComponent, 2 * numMicPositions> micImages;
    std::unique_ptr<KVClickButton> prevCabButton, nextCabButton;
    juce::ImageComponent mixerPanel, roomIcon, diIcon;
    std::array<std::unique_ptr<KVComboBoxV1>, 3> selectBoxes;
    std::array<juce::Label, numColumns> channelLabels;
    std::array<std::unique_ptr<KVKnob>, numColumns> panKnobs;
    std::array<std::unique_ptr<AmpStereoMeter>, numColumns> meters;
    std::array<std::unique_ptr<KVKnob>, numColumns> gainSliders;
    std::array<std::unique_ptr<KVStateButton>, numColumns> muteButtons, soloButtons;
    std::array<std::unique_ptr<KVStateButton>, numChannels> invertButtons, linkButtons;

private:
    void showCabinet (int type, int direction);
    void setMasterTitle (const juce::String& cabinetName);
    void send (KVAutomationControl* control, float value, KVAutomationControl* source);
    bool animationOff() const;

    int currentCab = -1;
    KVPluginExtAPI* pluginAPI;
    KVParameterList* paramList;
    KVSliderAndKnobLabel* valueLabel;
    juce::Slider* dragged = nullptr;   // the control being dragged: its gesture frames its changes
};
