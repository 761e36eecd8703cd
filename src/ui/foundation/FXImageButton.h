#pragma once

#include "ui/foundation/FXClickButton.h"

/** A picture button that keeps its listener to itself (it calls it on a
    click, without registering it with the button). Clicking never toggles
    it: its owner turns it on and off (the effect pages' radio rows). */
class FXImageButton : public FXClickButton
{
public:
    FXImageButton (juce::Button::Listener* listener, const juce::Image& strip);

    void clicked() override;
    int currentFrame() const override { return getToggleState() || isDown() ? juce::jmin (1, numFrames (getHeight()) - 1) : 0; }

    juce::Button::Listener* listener;
};
