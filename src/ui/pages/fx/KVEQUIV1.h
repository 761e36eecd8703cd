#pragma once

#include "fx/KVEQHistory.h"
#include "ui/foundation/FXClickButton.h"
#include "ui/foundation/FXComboBox.h"
#include "ui/foundation/FXImageButton.h"
#include "ui/foundation/FXLabel.h"
#include "ui/foundation/KVImageIndexButton.h"
#include "ui/foundation/FXMeter.h"
#include "ui/foundation/FXSlider.h"
#include "ui/foundation/KVTextSlider.h"
#include "ui/pages/fx/EQControlPanel.h"
#include "ui/pages/fx/EQSpectrum.h"
#include "ui/pages/fx/KVFXUnitPage.h"

#include <array>
#include <memory>

class KVEQV1;

/** The EQ page: the band points and response curves over the live
    spectrum, the selected band's name, switch, solo, type (a row of five
    curve icons that pops up), frequency, gain or slope, Q, a button that
    removes it, and the make-up gain with its fader. */
class KVEQUIV1 : public KVFXUnitPage, private juce::Timer
{
public:
    static const juce::Rectangle<int> outMeterBound_;
    /** The display follows the unit's analyser, which sends 50 frames a second. */
    static constexpr int refreshIntervalMs = 20;

    KVEQUIV1 (KVPluginExtAPI* api, KVParameterList* list, juce::Image pageBackground, KVEQV1* eq);
    ~KVEQUIV1() override;

    EQControlPanel& getControlPanel() { return controlPanel; }
    EQSpectrum& getSpectrum() { return spectrum; }
    KVTextSlider* getFreqField() { return freqField.get(); }
    KVTextSlider* getGainField() { return gainField.get(); }
    KVTextSlider* getQField() { return qField.get(); }
    FXStateButton* getBandSwitch() { return bandSwitch.get(); }
    FXStateButton& getSoloButton() { return *soloButton; }
    FXImageButton& getTypeButton() { return *typeButton; }
    KVImageIndexButton& getTypeSelector() { return *typeSelector; }
    FXComboBox& getSlopeBox() { return *slopeBox; }
    FXLabel& getBandLabel() { return *bandLabel; }
    FXMeter& getOutMeter() { return outMeter; }
    juce::Button* getRemoveButton() { return removeButton.get(); }
    /** The type icons' picture names, in type order. */
    static const std::array<const char*, 5> typeIcons;
    /** One timer tick: new spectra, and the curves when a band changed. */
    void refreshDisplay();
    /** The interval the display refreshes at while shown, 0 while stopped. */
    int getRefreshInterval() const { return getTimerInterval(); }

    void visibilityChanged() override { runningChanged(); }
    /** A press on the page outside the open type row closes it. */
    void mouseDown (const juce::MouseEvent&) override;

protected:
    void widgetChanged (juce::Component&) override;
    void runningChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

private:
    void timerCallback() override { refreshDisplay(); }
    void showSelectedBand();
    void readOutMeter();
    void addBandControls();
    /** What no binding shows: name, solo, type icon, gain or slope. */
    void showBandState();
    void chooseType (int type);
    void switchSolo (bool on);
    void chooseSlope (int order);
    float bandParameter (int id) const;
    std::vector<float> bandParameters() const;

    KVEQV1* eq;
    EQSpectrum spectrum;
    EQControlPanel controlPanel;
    FXMeter outMeter;
    FXSlider makeupSlider;
    KVTextSlider makeupField;
    std::unique_ptr<FXStateButton> bandSwitch;
    std::unique_ptr<KVTextSlider> freqField, gainField, qField;
    std::unique_ptr<FXClickButton> removeButton;
    std::unique_ptr<FXLabel> bandLabel;
    std::unique_ptr<FXStateButton> soloButton;
    std::unique_ptr<FXImageButton> typeButton;
    std::unique_ptr<FXComboBox> slopeBox;
    std::unique_ptr<KVImageIndexButton> typeSelector;
    std::vector<float> lastBandParameters;
    std::vector<EQHistoryData> preData, postData;   // the page's own copies
    int shownBand = -2;
};
