#pragma once

#include "ui/foundation/KVBoundControl.h"
#include "ui/foundation/KVImageControl.h"
#include "ui/foundation/KVStateIndicator.h"

/** An on/off button bound to a parameter: on while the value is 0.5 or more.
    Its strip has three frames (normal, hover, on) or two (normal, on; the
    hovered button is drawn at 0.75 opacity). */
class KVStateButton : public juce::Button, public KVImageControl, public KVBoundControl
{
public:
    KVStateButton (juce::Button::Listener* listener, const juce::Image& strip, KVParameterList* list, int id);

    void update() override;
    float getBoundValue() const override { return getToggleState() ? 1.0f : 0.0f; }

    /** The frame this button shows now. */
    int currentFrame() const;

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void buttonStateChanged() override;

    KVStateIndicator* lamp = nullptr;   // not owned; follows the toggle

private:
    void resetToDefault();
};
