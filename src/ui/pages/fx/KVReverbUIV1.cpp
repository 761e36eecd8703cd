/*
 * Runs the reverb page: its controls, its meters and the drawing of the reverb's response. A
 * change of type, size, bass or treble ends in refreshResponse, which packs the parameters into a
 * shape and hands it to a worker; the finished response comes back through drawResponse to the
 * spectrum view. A 50 ms timer does the same when the reverb's response generation differs from
 * askedGeneration, and feeds the meters while metering is on. Paired knobs and fields mirror each
 * other during a drag and write their parameter only when it ends.
 */
#include "ui/pages/fx/KVReverbUIV1.h"

#include "fx/KVReverbV1.h"
#include "params/KVParameterList.h"
#include "ui/foundation/KVPictures.h"

namespace
{
juce::Image picture (const char* name) { return KVPictures::get (name); }
} // namespace

const juce::Rectangle<int> KVReverbUIV1::inMeterBound_ { 1165, 43, 35, 201 };
const juce::Rectangle<int> KVReverbUIV1::outMeterBound_ { 1211, 43, 35, 201 };

KVReverbUIV1::KVReverbUIV1 (KVPluginExtAPI* api, KVParameterList* list, juce::Image pageBackground, KVReverbV1* r)
    : KVFXUnitPage (api, list, std::move (pageBackground), reverbUnit, reverbOnId),
      reverb (r),
      sizeKnob (this, picture ("mainKnob"), list, sizeId, 1.0),
      preDelayKnob (this, picture ("mainKnob"), list, preDelayId, 1.0),
      bassKnob (this, picture ("mainKnob"), list, bassId, 0.1),
      trebleKnob (this, picture ("mainKnob"), list, trebleId, 0.1),
      sizeField (this, picture ("fxField"), list, sizeId, 1.0),
      volumeField (this, picture ("fxField"), list, volumeId, 0.1, "dB"),
      preDelayField (this, picture ("fxField"), list, preDelayId, 1.0, "ms"),
      bassField (this, picture ("fxField"), list, bassId, 0.1, "dB"),
      trebleField (this, picture ("fxField"), list, trebleId, 0.1, "dB"),
      bassSwitch (this, picture ("fxBass"), list, bassOnId),
      trebleSwitch (this, picture ("fxTreble"), list, trebleOnId),
      inMeter (picture ("fxMeterBar"), FXMeter::Direction::upward),
      outMeter (picture ("fxMeterBar"), FXMeter::Direction::upward),
      sendSlider (this, picture ("faderThumb"), list, sendId, 0.1)
{
    const char* const typePictures[] = { "fxRoom", "fxSmallHall", "fxHall", "fxLargeHall" };
    const char* const typeTips[] = { "ReverbRoom", "ReverbSHall", "ReverbHall", "ReverbLHall" };
    const juce::Point<int> typeAt[] = { { 184, 72 }, { 264, 72 }, { 184, 152 }, { 264, 152 } };
    // The loop index is also the value each button stands for in the type parameter, so pictures,
    // tips and positions share one order: type 2 is "fxHall" at (184, 152).
    for (int t = 0; t < 4; ++t)
    {
        typeButtons[(size_t) t] = std::make_unique<KVRadioButton> (this, picture (typePictures[t]), list, typeId, typeGroup, t);
        typeButtons[(size_t) t]->setTooltip (TRANS (typeTips[t]));
        place (*typeButtons[(size_t) t], { typeAt[t].x, typeAt[t].y, 60, 60 });
    }
    if (list != nullptr)
        typeGroup.showValue (list->getParameter (typeId), 0.0f);
    place (spectrumView, { 368, 42, 479, 180 });
    place (sizeKnob, { 929, 80, 54, 58 });
    place (preDelayKnob, { 929, 168, 54, 58 });
    place (bassKnob, { 1015, 80, 54, 58 });
    place (trebleKnob, { 1015, 168, 54, 58 });
    place (sizeField, { 426, 250, 60, 26 });
    place (volumeField, { 521, 250, 60, 26 });
    place (preDelayField, { 616, 250, 60, 26 });
    place (bassSwitch, { 682, 250, 26, 26 });
    place (bassField, { 711, 250, 60, 26 });
    place (trebleSwitch, { 777, 250, 26, 26 });
    place (trebleField, { 806, 250, 60, 26 });
    place (inMeter, inMeterBound_);
    place (sendSlider, { 1199, 43, 13, 201 });
    place (outMeter, outMeterBound_);
    giveTooltips ({
        { &sizeKnob, "ReverbRoomSize" }, { &preDelayKnob, "ReverbPreDelay" }, { &bassKnob, "ReverbBassGain" },
        { &trebleKnob, "ReverbTrebleGain" }, { &sizeField, "ReverbRoomSize" }, { &volumeField, "ReverbVolGain" },
        { &preDelayField, "ReverbPreDelay" }, { &bassSwitch, "ReverbBassGainSwitch" }, { &bassField, "ReverbBassGain" },
        { &trebleSwitch, "ReverbTrebleGainSwitch" }, { &trebleField, "ReverbTrebleGain" }, { &inMeter, "InMeter" },
        { &sendSlider, "ReverbSendLevel" }, { &outMeter, "OutMeter" } });
    // The meters rest at the bottom of their scale until the timer brings a first reading.
    inMeter.setLevel (FXMeter::minDb);
    outMeter.setLevel (FXMeter::minDb);
    addSendControls();
    // The callback captures this page, so the worker must be gone before the page's members are;
    // the destructor sees to that.
    if (reverb != nullptr)
        responseCopies = std::make_unique<ResponseCopyWorker> (
            *reverb, [this] (juce::AudioBuffer<float>&& response, float rate) { drawResponse (response, rate); });
    // This comes after the worker is made, since without one only the pre-delay rows would be
    // refreshed.
    refreshResponse();
}

void KVReverbUIV1::addSendControls()
{
    sendField = std::make_unique<KVTextSlider> (this, picture ("fxField"), paramList, sendId, 0.1);
    sendField->setTooltip (TRANS ("ReverbSendLevel"));
    place (*sendField, { 1175, 258, 60, 26 });
    // The lock lives in the unit: a new page shows it as it was left.
    sendLockButton = std::make_unique<FXSendLockButton> (reverb != nullptr ? &reverb->sendLocked : nullptr, false);
    sendLockButton->setTooltip (TRANS ("ReverbSendLock"));
    place (*sendLockButton, { 1151, 263, 18, 18 });
    typeLabel = std::make_unique<FXLabel> (juce::Image());
    typeLabel->setJustificationType (juce::Justification::centred);
    typeLabel->setColour (juce::Label::textColourId, juce::Colour (0xff00b0ec));
    typeLabel->setInterceptsMouseClicks (false, false);
    place (*typeLabel, { 350, 250, 80, 26 });
    // showTypeName uses typeLabel without a null check, so the label has to be made before this
    // call.
    showTypeName();
}

void KVReverbUIV1::showTypeName()
{
    // Without a list the name of type 0 is shown; a value outside the name table gives an empty
    // label.
    const int type = paramList != nullptr ? (int) paramList->getParameter (typeId) : 0;
    const juce::String name = juce::isPositiveAndBelow (type, KVReverbV1::typeNames.size())
                                  ? TRANS (KVReverbV1::typeNames[type]) : juce::String();
    typeLabel->setText (name, juce::dontSendNotification);
}

KVReverbUIV1::~KVReverbUIV1()
{
    // The order matters: a tick after the worker had gone could still start a refresh. Ending the
    // worker here also means it is gone while spectrumView, which its callback draws into, still
    // exists.
    stopTimer();
    responseCopies.reset();
}

void KVReverbUIV1::showPreDelayRows()
{
    // One flat row for each whole 125 ms of pre-delay, at most three.
    const float ms = paramList != nullptr ? paramList->getParameter (preDelayId) : 0.0f;
    // The cast drops the fraction: 300 ms gives 2.4 and so 2 rows, while 124 ms gives none.
    spectrumView.setPreDelayRows ((int) (ms / 125.0f));
}

void KVReverbUIV1::refreshResponse()
{
    showPreDelayRows();
    if (responseCopies != nullptr && paramList != nullptr)
    {
        // Read before the copy is asked for: a response put in place while it
        // is made is asked for again at the next tick.
        askedGeneration = reverb->getResponseGeneration();
        // The shape holds plain values taken at this moment, so a parameter moved while the copy
        // is being made does not mix into it.
        KVReverbV1::ResponseShape shape;
        shape.type = (int) paramList->getParameter (typeId);
        shape.roomSize = (int) paramList->getParameter (sizeId);
        shape.bassOn = paramList->getParameter (bassOnId) > 0.5f;
        shape.trebleOn = paramList->getParameter (trebleOnId) > 0.5f;
        shape.bassGain = paramList->getParameter (bassId);
        shape.trebleGain = paramList->getParameter (trebleId);
        responseCopies->request (shape);
    }
    // The view is redrawn at once with the response it already has; the new one follows in
    // drawResponse.
    spectrumView.updatePaths();
}

void KVReverbUIV1::drawResponse (const juce::AudioBuffer<float>& response, float rate)
{
    // The rows are read again because the pre-delay may have moved while the response was being
    // made.
    showPreDelayRows();
    spectrumView.updateIRData (response, rate);
    spectrumView.updatePaths();
}

bool KVReverbUIV1::isDrawingPending() const
{
    if (responseCopies == nullptr)
        return false;
    // A newer generation counts as pending only while the page is visible, because the timer that
    // would ask for it does not run on a hidden page.
    return responseCopies->isBusy() || (isVisible() && reverb->getResponseGeneration() != askedGeneration);
}

void KVReverbUIV1::timerCallback()
{
    // refreshResponse stores the generation it asks for, so with a parameter list present the
    // following ticks compare equal until the reverb puts another response in place.
    if (reverb != nullptr && reverb->getResponseGeneration() != askedGeneration)
        refreshResponse();
    if (isMetering())
        readMeters();
}

void KVReverbUIV1::widgetChanged (juce::Component& widget)
{
    // The lit button is set from the parameter, not from the one clicked, so the group shows the
    // value the list really holds.
    for (auto& b : typeButtons)
        if (&widget == b.get() && paramList != nullptr)
            typeGroup.showValue (paramList->getParameter (typeId), 0.0f);
    // Pre-delay changes only the flat rows, so the response is not asked for again.
    if (&widget == &preDelayKnob || &widget == &preDelayField)
    {
        showPreDelayRows();
        spectrumView.updatePaths();
        return;
    }
    // Knob and field are both listed, as either can be the source of a change. Volume and send are
    // absent, so moving them redraws nothing here.
    const bool reshapes = &widget == &sizeKnob || &widget == &sizeField || &widget == &bassKnob
                          || &widget == &bassField || &widget == &trebleKnob || &widget == &trebleField
                          || &widget == &bassSwitch || &widget == &trebleSwitch;
    bool typeChanged = false;
    for (auto& b : typeButtons)
        typeChanged = typeChanged || &widget == b.get();
    if (typeChanged)
        showTypeName();
    if (reshapes || typeChanged)
        refreshResponse();
}

juce::Slider* KVReverbUIV1::partnerOf (juce::Slider* slider)
{
    // The lookup works both ways: sizeKnob gives sizeField and sizeField gives sizeKnob. The
    // volume field and the send controls are in no pair and give null, which sends them along the
    // ordinary path of writing at each step.
    const std::pair<juce::Slider*, juce::Slider*> pairs[] = {
        { &sizeKnob, &sizeField }, { &preDelayKnob, &preDelayField }, { &bassKnob, &bassField }, { &trebleKnob, &trebleField } };
    for (const auto& [knob, field] : pairs)
    {
        if (slider == knob)
            return field;
        if (slider == field)
            return knob;
    }
    return nullptr;
}

void KVReverbUIV1::sliderValueChanged (juce::Slider* slider)
{
    // Each step of a drag only moves the partner; a rebuilt response per
    // step would cost the whole response's copy, sizing and shelving.
    if (auto* partner = partnerOf (slider))
    {
        // Without notification the partner does not call back into this method, which would set
        // the first slider in turn.
        partner->setValue (slider->getValue(), juce::dontSendNotification);
        partner->repaint();
        return;
    }
    KVFXUnitPage::sliderValueChanged (slider);
}

// The base method is named explicitly because this class's own sliderValueChanged would only move
// the partner again. A drag of sizeKnob over 40 steps thus makes 40 partner moves but one write
// and one refreshResponse.
void KVReverbUIV1::sliderDragEnded (juce::Slider* slider)
{
    // The gesture's end writes the value (and redraws the waterfall) before
    // the host hears that the gesture ended.
    if (partnerOf (slider) != nullptr)
        KVFXUnitPage::sliderValueChanged (slider);
    KVFXUnitPage::sliderDragEnded (slider);
}

// A timer already running is left alone, so repeated switches do not restart its 50 ms countdown.
void KVReverbUIV1::runningChanged()
{
    // The timer runs while the page is shown, metering or not: the reverb
    // may put a new response in place whether it sounds or not.
    if (! isVisible())
        stopTimer();
    else if (! isTimerRunning())
        startTimer (50);
    const bool run = isMetering();
    if (reverb != nullptr)
        reverb->historyWanted = run;
    // While metering, the timer sets the levels. Otherwise they are dropped to the bottom here,
    // because timerCallback no longer reads the meters and they would freeze at their last level.
    if (run)
        return;
    inMeter.setLevel (FXMeter::minDb);
    outMeter.setLevel (FXMeter::minDb);
    inMeter.repaint();
    outMeter.repaint();
}

void KVReverbUIV1::readMeters()
{
    // An empty first history stands for all four: nothing is read and the meters keep their
    // levels.
    if (reverb == nullptr || reverb->history[0].getSize() == 0)
        return;
    // Entries 0 and 1 are the input's left and right, 2 and 3 the output's.
    const float inL = reverb->history[0].getValue(), inR = reverb->history[1].getValue();
    const float outL = reverb->history[2].getValue(), outR = reverb->history[3].getValue();
    inMeter.setLevels (inL, inR);
    outMeter.setLevels (outL, outR);
    inMeter.repaint();
    outMeter.repaint();
}
