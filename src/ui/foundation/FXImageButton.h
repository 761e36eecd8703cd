#pragma once

#include "ui/foundation/FXClickButton.h"

/** A picture button that keeps its listener to itself (it calls it on a
    click, without registering it with the button). A radio variant keeps its
    state when clicked: only its owner turns it on or off. */
class FXImageButton : public FXClickButton
{
public:
    FXImageButton (juce::Button::Listener* listener, const juce::Image& strip, bool radio = false);

    void clicked() override;
    int currentFrame() const { return getToggleState() || isDown() ? juce::jmin (1, numFrames (getHeight()) - 1) : 0; }
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

    juce::Button::Listener* listener;
    const bool radio;
};
