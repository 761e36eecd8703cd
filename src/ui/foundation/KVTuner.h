#pragma once

#include "ui/foundation/KVKnob.h"

/** A tuning peg: whole steps, 20 pixels for the whole range; while pressed it
    shows its read-outs (the owner fills them and hears the press). */
class KVTuner : public KVKnob
{
public:
    KVTuner (juce::Slider::Listener* listener, const juce::Image& strip, KVParameterList* list, int id);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    std::vector<juce::Component*> readouts;   // not owned; empty entries are skipped
};
