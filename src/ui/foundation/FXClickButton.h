#pragma once

#include "ui/foundation/KVImageControl.h"

/** The effect pages' and dialogs' push button: one frame, or two (normal,
    pressed); the hover picture (the faint veil unless another is given) lies
    beneath a hovered button; a disabled button is drawn at half opacity. */
class FXClickButton : public juce::Button, public KVImageControl
{
public:
    FXClickButton (juce::Button::Listener* listener, const juce::Image& strip, const juce::Image& hover);
    FXClickButton (juce::Button::Listener* listener, const juce::Image& strip);

    virtual int currentFrame() const { return isDown() && numFrames (getHeight()) >= 2 ? 1 : 0; }
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

    juce::Image hoverImage;
};
