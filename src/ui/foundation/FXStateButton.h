#pragma once

#include "ui/foundation/KVBoundControl.h"
#include "ui/foundation/KVSimpleStateButton.h"

/** The effect pages' bound on/off switch, drawn as a simple state button. */
class FXStateButton : public KVSimpleStateButton, public KVBoundControl
{
public:
    FXStateButton (juce::Button::Listener* listener, const juce::Image& strip, KVParameterList* list, int id);

    void update() override;
    float getBoundValue() const override { return getToggleState() ? 1.0f : 0.0f; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
};
