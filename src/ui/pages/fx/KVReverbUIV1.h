#pragma once

#include "ui/foundation/FXMeter.h"
#include "ui/foundation/FXSlider.h"
#include "ui/foundation/KVKnob.h"
#include "ui/foundation/KVRadioButton.h"
#include "ui/foundation/KVTextSlider.h"
#include "ui/foundation/FXLabel.h"
#include "ui/pages/fx/FXSendLockButton.h"
#include "ui/pages/fx/IRSpectrumUI.h"
#include "ui/pages/fx/KVFXUnitPage.h"
#include "ui/pages/fx/ResponseCopyWorker.h"

#include <array>
#include <memory>

class KVReverbV1;

/** The reverb page: the four room types, size, pre-delay, bass and treble
    shelves, volume and send, the input and output meters, and the response
    waterfall, which follows every change of type, size or shelves.

    A change reaches the reverb at the next audio block, after the page has
    heard of it: the page asks at once for the response the controls give,
    and again for the reverb's own response once the reverb has it in place
    (the page's timer watches for that while the page is shown). The copies
    are made off the message thread, only the latest asked for counts, and
    the waterfall is redrawn when it arrives. */
class KVReverbUIV1 : public KVFXUnitPage, private juce::Timer
{
public:
    static const juce::Rectangle<int> inMeterBound_, outMeterBound_;
    enum Ids { reverbOnId = 195, bassOnId = 196, trebleOnId = 197, typeId = 198, sizeId = 199, preDelayId = 200,
               bassId = 201, trebleId = 202, volumeId = 203, sendId = 204 };

    KVReverbUIV1 (KVPluginExtAPI* api, KVParameterList* list, juce::Image pageBackground, KVReverbV1* reverb);
    ~KVReverbUIV1() override;

    IRSpectrumUI& getSpectrumView() { return spectrumView; }
    KVKnob& getSizeKnob() { return sizeKnob; }
    KVKnob& getPreDelayKnob() { return preDelayKnob; }
    KVKnob& getBassKnob() { return bassKnob; }
    KVKnob& getTrebleKnob() { return trebleKnob; }
    KVTextSlider& getSizeField() { return sizeField; }
    FXStateButton& getBassSwitch() { return bassSwitch; }
    FXStateButton& getTrebleSwitch() { return trebleSwitch; }
    KVRadioButton& getTypeButton (int type) { return *typeButtons[(size_t) type]; }
    KVTextSlider& getSendField() { return *sendField; }
    FXSendLockButton& getSendLockButton() { return *sendLockButton; }
    juce::String getTypeText() const { return typeLabel->getText(); }
    /** Asks for a fresh copy of the response the controls give; the waterfall
        is redrawn from it when it arrives. */
    void refreshResponse();
    /** Whether the waterfall still waits for the response the controls give,
        or (while shown) for one the reverb has put in place since. */
    bool isDrawingPending() const;
    void readMeters();
    FXMeter& getInMeter() { return inMeter; }
    FXMeter& getOutMeter() { return outMeter; }

    void visibilityChanged() override { runningChanged(); }

    /** Size, pre-delay, bass and treble are paired (knob and field): moving
        one moves its partner at once, and the parameter, which rebuilds the
        response, is written once, when the gesture ends. */
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

protected:
    void widgetChanged (juce::Component&) override;
    void runningChanged() override;

private:
    void timerCallback() override;
    void showPreDelayRows();
    void addSendControls();
    void showTypeName();
    /** Message thread: the waterfall from a copy the worker made. */
    void drawResponse (const juce::AudioBuffer<float>& response, float rate);
    /** The other control of a paired one; null for any other slider. */
    juce::Slider* partnerOf (juce::Slider*);
    bool isMetering() const { return isVisible() && isUnitRunning(); }

    int askedGeneration = -1;   // the reverb's response generation when the latest copy was asked for

    KVReverbV1* reverb;
    IRSpectrumUI spectrumView;
    KVRadioButtonManager typeGroup;
    std::array<std::unique_ptr<KVRadioButton>, 4> typeButtons;
    KVKnob sizeKnob, preDelayKnob, bassKnob, trebleKnob;
    KVTextSlider sizeField, volumeField, preDelayField, bassField, trebleField;
    FXStateButton bassSwitch, trebleSwitch;
    FXMeter inMeter, outMeter;
    FXSlider sendSlider;
    std::unique_ptr<KVTextSlider> sendField;
    std::unique_ptr<FXLabel> typeLabel;
    std::unique_ptr<FXSendLockButton> sendLockButton;
    // Last: it ends (and stops delivering) before the view it draws goes.
    std::unique_ptr<ResponseCopyWorker> responseCopies;
};
