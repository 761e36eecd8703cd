#pragma once

#include "ui/foundation/FXMeter.h"
#include "ui/foundation/FXSlider.h"
#include "ui/foundation/KVKnob.h"
#include "ui/foundation/KVTextSlider.h"
#include "ui/pages/fx/CPointPanel.h"
#include "ui/pages/fx/KVFXUnitPage.h"
#include "ui/pages/fx/WaveUIGL.h"

class KVCompressorV1;

/** The compressor page: the transfer curve with its threshold and ratio
    points over the level history, attack and release knobs, the knee, peak
    or RMS detection, automatic release and make-up gain, three meters and
    the make-up fader. While shown with the compressor and the rack on, a
    13 ms timer reads the compressor's meter rings. */
class KVCompUIV1 : public KVFXUnitPage, public juce::ActionListener, private juce::Timer
{
public:
    static const juce::Rectangle<int> inMeterBound_, gainMeterBound_, outMeterBound_;

    KVCompUIV1 (KVPluginExtAPI* api, KVParameterList* list, juce::Image pageBackground, KVCompressorV1* compressor);
    ~KVCompUIV1() override;

    CPointPanel& getPointPanel() { return pointPanel; }
    WaveUIGL& getHistory() { return history; }
    KVTextSlider& getThresholdField() { return thresholdField; }
    KVTextSlider& getRatioField() { return ratioField; }
    KVTextSlider& getReleaseField() { return releaseField; }
    KVTextSlider& getMakeupField() { return makeupField; }
    KVKnob& getAttackKnob() { return attackKnob; }
    KVKnob& getReleaseKnob() { return releaseKnob; }
    FXStateButton& getAutoGainButton() { return autoGainButton; }
    FXStateButton& getAutoReleaseButton() { return autoReleaseButton; }
    FXMeter& getInMeter() { return inMeter; }
    FXMeter& getGainMeter() { return gainMeter; }
    FXMeter& getOutMeter() { return outMeter; }
    bool isMetering() const { return isTimerRunning(); }

    /** One timer tick: what the rings hold reaches the history, and every fourth tick the meters. */
    void readMeters();

    void actionListenerCallback (const juce::String&) override;
    void visibilityChanged() override { runningChanged(); }

protected:
    void widgetChanged (juce::Component&) override;
    void runningChanged() override;

private:
    void timerCallback() override { readMeters(); }
    void clearHistory();
    void curveChanged (bool thresholdMoved);
    void showAutomaticSettings();

    KVCompressorV1* compressor;
    WaveUIGL history;
    CPointPanel pointPanel;
    KVKnob attackKnob, releaseKnob;
    FXStateButton autoReleaseButton, autoGainButton, softKneeButton, peakRmsButton;
    KVTextSlider thresholdField, ratioField, attackField, releaseField;
    FXMeter inMeter, outMeter, gainMeter;
    FXSlider makeupSlider;
    KVTextSlider makeupField;
    float inLevelL = -70.0f, inLevelR = -70.0f, outLevelL = -70.0f, outLevelR = -70.0f, gainReduction = 0.0f;
    int tickCount = 0;
};
