#pragma once

#include "fx/KVEQHistory.h"
#include "ui/foundation/FXClickButton.h"
#include "ui/foundation/FXComboBox.h"
#include "ui/foundation/FXMeter.h"
#include "ui/foundation/FXSlider.h"
#include "ui/foundation/KVTextSlider.h"
#include "ui/pages/EQControlPanel.h"
#include "ui/pages/EQSpectrum.h"
#include "ui/pages/KVFXUnitPage.h"

#include <memory>

class KVEQV1;

/** The EQ page: the band points and response curves over the live
    spectrum, the selected band's switch, type, frequency, gain and Q, a
    button that removes it, and the make-up gain with its fader. */
class KVEQUIV1 : public KVFXUnitPage, private juce::Timer
{
public:
    static const juce::Rectangle<int> outMeterBound_;

    KVEQUIV1 (KVPluginExtAPI* api, KVParameterList* list, juce::Image pageBackground, KVEQV1* eq);
    ~KVEQUIV1() override;

    EQControlPanel& getControlPanel() { return controlPanel; }
    EQSpectrum& getSpectrum() { return spectrum; }
    KVTextSlider* getFreqField() { return freqField.get(); }
    KVTextSlider* getGainField() { return gainField.get(); }
    FXComboBox* getTypeBox() { return typeBox.get(); }
    /** One timer tick: new spectra, and the curves when a band changed. */
    void refreshDisplay();

    void visibilityChanged() override { runningChanged(); }

protected:
    void widgetChanged (juce::Component&) override;
    void runningChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;

private:
    void timerCallback() override { refreshDisplay(); }
    void showSelectedBand();
    std::vector<float> bandParameters() const;

    KVEQV1* eq;
    EQSpectrum spectrum;
    EQControlPanel controlPanel;
    FXMeter outMeter;
    FXSlider makeupSlider;
    KVTextSlider makeupField;
    std::unique_ptr<FXStateButton> bandSwitch;
    std::unique_ptr<FXComboBox> typeBox;
    std::unique_ptr<KVTextSlider> freqField, gainField, qField;
    std::unique_ptr<FXClickButton> removeButton;
    std::vector<float> lastBandParameters;
    std::vector<EQHistoryData> preData, postData;   // the page's own copies
    int shownBand = -2;
};
