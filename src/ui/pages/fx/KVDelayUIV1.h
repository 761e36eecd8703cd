#pragma once

#include "params/MultiParametersAutomationControl.h"
#include "ui/foundation/FXClickButton.h"
#include "ui/foundation/FXComboBox.h"
#include "ui/foundation/FXLabel.h"
#include "ui/foundation/FXMeter.h"
#include "ui/foundation/FXSlider.h"
#include "ui/foundation/KVTextSlider.h"
#include "ui/pages/fx/DelayPanel.h"
#include "ui/pages/fx/FXSendLockButton.h"
#include "ui/pages/fx/KVFXUnitPage.h"
#include "ui/pages/fx/PointsPanel.h"

#include <memory>

class KVDelayV1;

/** The echo page: the tap fan, the level fans of the left and right echo,
    the grid, the send and reverb-send faders with their meters, and a row
    with the selected tap's switch, time, level, pan, feedback and filters.
    It watches every tap parameter (135 to 194), so that a tap added, moved
    or taken away by the host or a preset shows at the next refresh. */
class KVDelayUIV1 : public KVFXUnitPage, private juce::Timer, private MultiParametersAutomationControl
{
public:
    static const juce::Rectangle<int> inMeterBound_, sendMeterBound_, sendReverbMeterBound_;

    KVDelayUIV1 (KVPluginExtAPI* api, KVParameterList* list, juce::Image pageBackground, KVDelayV1* delay);
    ~KVDelayUIV1() override;

    PointsPanel& getPointsPanel() { return pointsPanel; }
    DelayPanel& getFans() { return fans; }
    KVTextSlider* getTimeField() { return timeField.get(); }
    KVTextSlider* getPanField() { return panField.get(); }
    KVTextSlider& getSendField() { return sendField; }
    FXComboBox& getGridBox() { return gridBox; }
    FXMeter& getInMeter() { return inMeter; }
    FXMeter& getSendMeter() { return sendMeter; }
    FXMeter& getSendReverbMeter() { return sendReverbMeter; }
    FXSendLockButton& getSendLockButton() { return *sendLockButton; }
    FXLabel& getPointNameLabel() { return *pointNameLabel; }
    FXClickButton& getRemoveButton() { return *removeButton; }
    bool isMetering() const { return isTimerRunning(); }
    /** One timer tick: the delay's level rings reach the fans and the meters. */
    void readMeters();
    /** A tap parameter changed elsewhere: the points, the selection and the row follow. */
    void update() override;
    KVTextSlider* getVolumeField() { return volumeField.get(); }
    FXStateButton* getTapOnOffButton() { return tapOnOffButton.get(); }

    void visibilityChanged() override { runningChanged(); }
    void resized() override;
    void buttonClicked (juce::Button*) override;

protected:
    void widgetChanged (juce::Component&) override;
    void runningChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    void timerCallback() override { readMeters(); }
    void showSelectedTap();
    void addSendLock();
    void addTapNameAndRemove();
    /** The selected tap's name: its side (L or R, by its pan) and number, in its point's colour. */
    void showTapName();

    KVDelayV1* delay;
    DelayPanel fans;
    PointsPanel pointsPanel;
    FXMeter inMeter, sendMeter, sendReverbMeter;
    FXSlider sendFader, sendReverbFader;
    KVTextSlider sendField, sendReverbField;
    FXComboBox gridBox;
    std::unique_ptr<FXSendLockButton> sendLockButton;
    std::unique_ptr<FXLabel> pointNameLabel;
    std::unique_ptr<FXClickButton> removeButton;
    std::unique_ptr<FXStateButton> tapOnOffButton, lowCutButton, highCutButton;
    std::unique_ptr<KVTextSlider> timeField, volumeField, panField, feedbackField, lowCutField, highCutField;
    int shownTap = -2;
};
