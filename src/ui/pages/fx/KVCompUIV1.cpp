/*
 * Lays out the compressor's controls and keeps its curve, fields, history and meters in step. A
 * change in a field or button is handled in widgetChanged, which updates the curve or what the
 * automatic modes disable; a change made in the curve panel comes back through
 * actionListenerCallback. runningChanged keeps the timer on, and asks the compressor for history,
 * only while the page is visible and the unit runs. readMeters consumes the compressor's rings,
 * and clearHistory empties them when the page stops.
 */
#include "ui/pages/fx/KVCompUIV1.h"

#include "fx/KVCompressorV1.h"
#include "params/KVParameterList.h"
#include "ui/foundation/KVPictures.h"

namespace
{
enum Ids { attackId = 62, releaseId = 63, softKneeId = 64, rmsId = 67, autoGainId = 68, autoReleaseId = 69,
           makeupId = 70, compOnId = 61 };
juce::Image picture (const char* name) { return KVPictures::get (name); }
} // namespace

// The three meters are equal in size and stand 46 pixels apart: input, gain, output.
const juce::Rectangle<int> KVCompUIV1::inMeterBound_ { 1119, 43, 35, 201 };
const juce::Rectangle<int> KVCompUIV1::gainMeterBound_ { 1165, 43, 35, 201 };
const juce::Rectangle<int> KVCompUIV1::outMeterBound_ { 1211, 43, 35, 201 };

// A knob or slider and its field get the same parameter id and step, so both stand for one
// parameter. Threshold and ratio take their ids from CPointPanel, which writes those parameters
// too.
KVCompUIV1::KVCompUIV1 (KVPluginExtAPI* api, KVParameterList* list, juce::Image pageBackground, KVCompressorV1* comp)
    : KVFXUnitPage (api, list, std::move (pageBackground), compressorUnit, compOnId),
      compressor (comp),
      pointPanel (api, list, comp),
      attackKnob (this, picture ("mainKnob"), list, attackId, 0.1),
      releaseKnob (this, picture ("mainKnob"), list, releaseId, 1.0),
      autoReleaseButton (this, picture ("fxAutoRelease"), list, autoReleaseId),
      autoGainButton (this, picture ("fxAutoGain"), list, autoGainId),
      softKneeButton (this, picture ("fxSoftKnee"), list, softKneeId),
      peakRmsButton (this, picture ("fxPeakRms"), list, rmsId),
      thresholdField (this, picture ("fxField"), list, CPointPanel::thresholdId, 0.1, "dB"),
      ratioField (this, picture ("fxField"), list, CPointPanel::ratioId, 0.1, ":1"),
      attackField (this, picture ("fxField"), list, attackId, 0.1, "ms"),
      releaseField (this, picture ("fxField"), list, releaseId, 1.0, "ms"),
      inMeter (picture ("fxMeterBar"), FXMeter::Direction::upward),
      outMeter (picture ("fxMeterBar"), FXMeter::Direction::upward),
      gainMeter (picture ("fxGainBar"), FXMeter::Direction::downward),
      makeupSlider (this, picture ("faderThumb"), list, makeupId, 0.1),
      makeupField (this, picture ("fxFieldSmall"), list, makeupId, 0.1)
{
    place (history, WaveUIGL::waveArea_);
    place (pointPanel, { 120, 39, 858, 204 });
    // Paired with the removal in the destructor.
    pointPanel.addActionListener (this);
    place (attackKnob, { 1031, 59, 54, 58 });
    place (releaseKnob, { 1031, 147, 54, 58 });
    place (autoReleaseButton, { 1045, 210, 26, 26 });
    place (softKneeButton, { 490, 252, 26, 26 });
    place (thresholdField, { 518, 250, 60, 26 });
    place (ratioField, { 581, 250, 60, 26 });
    place (attackField, { 644, 250, 60, 26 });
    place (releaseField, { 707, 250, 60, 26 });
    place (peakRmsButton, { 770, 250, 60, 26 });
    place (autoGainButton, { 1124, 258, 26, 26 });
    place (inMeter, inMeterBound_);
    place (gainMeter, gainMeterBound_);
    place (outMeter, outMeterBound_);
    place (makeupSlider, { 1222, 43, 13, 201 });
    place (makeupField, { 1208, 258, 35, 28 });

    giveTooltips ({
        { &attackKnob, "Attack" }, { &releaseKnob, "Release" }, { &autoGainButton, "AutoGain" },
        { &autoReleaseButton, "AutoRel" }, { &softKneeButton, "SoftKnee" }, { &peakRmsButton, "PeakRms" },
        { &thresholdField, "Threshold" }, { &ratioField, "Ratio" }, { &attackField, "Attack" },
        { &releaseField, "Release" }, { &inMeter, "InMeter" }, { &outMeter, "OutMeter" },
        { &gainMeter, "GainMeter" }, { &makeupSlider, "ManuGain" }, { &makeupField, "ManuGain" } });

    // Resting positions until readings arrive: the lowest level for input and output, and 0 for
    // the gain meter, which runs downwards.
    inMeter.setLevel (FXMeter::minDb);
    outMeter.setLevel (FXMeter::minDb);
    gainMeter.setLevel (0.0f);
    showAutomaticSettings();
}

KVCompUIV1::~KVCompUIV1()
{
    stopTimer();
    pointPanel.removeActionListener (this);
}

// Runs at construction and when either automatic button changes, since what is enabled follows
// their toggle states alone.
void KVCompUIV1::showAutomaticSettings()
{
    // Automatic gain and release set their values themselves: the fields show them but take no drags.
    makeupField.applicable = ! autoGainButton.getToggleState();
    makeupField.alwaysShowValue = true;
    makeupSlider.setEnabled (makeupField.applicable);
    releaseField.applicable = ! autoReleaseButton.getToggleState();
    releaseField.alwaysShowValue = true;
    releaseKnob.setEnabled (releaseField.applicable);
    makeupField.repaint();
    releaseField.repaint();
}

// A ratio or soft-knee change leaves the threshold alone and skips its step. The repaint comes
// last so that it shows the rebuilt curve.
void KVCompUIV1::curveChanged (bool thresholdMoved)
{
    if (thresholdMoved)
        pointPanel.onThresChanged();
    pointPanel.onMaxOutputChanged();
    pointPanel.rebuildCurve();
    pointPanel.repaint();
}

// The widget is recognised by its address. Those not listed, such as the attack knob, get no
// follow-up here.
void KVCompUIV1::widgetChanged (juce::Component& widget)
{
    if (&widget == &thresholdField)
        curveChanged (true);
    else if (&widget == &ratioField)
        curveChanged (false);
    else if (&widget == &softKneeButton)
        curveChanged (false);
    else if (&widget == &autoGainButton || &widget == &autoReleaseButton)
        showAutomaticSettings();
}

void KVCompUIV1::actionListenerCallback (const juce::String& message)
{
    // The panel wrote the parameter itself; the fields only follow.
    if (paramList == nullptr)
        return;
    // Message 0 stands for the threshold and 1 for the ratio; others are ignored. Asking for no
    // notification keeps the field from reporting this as a new edit.
    if (message == "0")
        thresholdField.setValue (paramList->getParameter (CPointPanel::thresholdId), juce::dontSendNotification);
    else if (message == "1")
        ratioField.setValue (paramList->getParameter (CPointPanel::ratioId), juce::dontSendNotification);
}

void KVCompUIV1::runningChanged()
{
    if (isVisible() && isUnitRunning())
    {
        if (compressor != nullptr)
            compressor->historyWanted = true;
        // Starting a running timer again would restart its countdown, so repeated calls leave it
        // alone.
        if (! isTimerRunning())
            startTimer (13);
        return;
    }
    // The request for history is withdrawn before clearHistory drains the rings.
    if (compressor != nullptr)
        compressor->historyWanted = false;
    stopTimer();
    clearHistory();
}

void KVCompUIV1::readMeters()
{
    ++tickCount;
    // The gain ring decides for all: when it is empty, no ring is read and the last values go into
    // the history again. Otherwise one value is taken from each ring, with the right-hand rings
    // read only for two channels.
    if (compressor != nullptr && compressor->gainReduction.getSize() > 0)
    {
        gainReduction = compressor->gainReduction.getValue();
        inLevelL = compressor->inputLeft.getValue();
        outLevelL = compressor->outputLeft.getValue();
        if (compressor->lastChannelCount.load() == 2)
        {
            inLevelR = compressor->inputRight.getValue();
            outLevelR = compressor->outputRight.getValue();
        }
        else
        {
            inLevelR = inLevelL;   // a mono signal lights both bars alike
            outLevelR = outLevelL;
        }
    }
    history.append (gainReduction, inLevelL, outLevelL);
    // The history advances on every call, but the meters are refreshed on every fourth, with the
    // values held at that moment.
    if (tickCount < 4)
        return;
    tickCount = 0;
    inMeter.setLevels (inLevelL, inLevelR);
    outMeter.setLevels (outLevelL, outLevelR);
    gainMeter.setLevel (gainReduction);
    for (auto* meter : { &inMeter, &outMeter, &gainMeter })
        meter->repaint();
}

// Puts the display back to rest, then reads each ring until it reports zero, so values left from
// this run are not taken as new ones at the next start.
void KVCompUIV1::clearHistory()
{
    history.clearHistory();
    inMeter.setLevel (FXMeter::minDb);
    outMeter.setLevel (FXMeter::minDb);
    gainMeter.setLevel (0.0f);
    // Only the reading side empties the rings: moving the writer's index from
    // here would race with the audio thread.
    if (compressor != nullptr)
        for (KVWaveSimple* ring : { (KVWaveSimple*) &compressor->inputLeft, (KVWaveSimple*) &compressor->inputRight,
                                    (KVWaveSimple*) &compressor->outputLeft, (KVWaveSimple*) &compressor->outputRight,
                                    (KVWaveSimple*) &compressor->gainReduction })
            while (ring->getSize() > 0)
                ring->getValue();
}
