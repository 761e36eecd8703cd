/*
 * Wraps the knob's press and release: on a press the knob acts first, then the read-outs appear
 * and the change message goes out; a release reaches the slider before they are hidden.
 */
#include "ui/foundation/KVTuner.h"

KVTuner::KVTuner (juce::Slider::Listener* listener, const juce::Image& strip, KVParameterList* l, int id)
    : KVKnob (listener, strip, l, id, 1.0)
{
    setMouseDragSensitivity (20);
}

void KVTuner::mouseDown (const juce::MouseEvent& e)
{
    KVKnob::mouseDown (e);
    for (auto* readout : readouts)
        if (readout != nullptr)
            readout->setVisible (true);
    sendChangeMessage();
}

void KVTuner::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    for (auto* readout : readouts)
        if (readout != nullptr)
            readout->setVisible (false);
}
