#pragma once

#include "ui/foundation/KVImageControl.h"

/** A push button from a two-frame strip (normal, pressed). With a hover
    picture the picture is drawn beneath a hovered button; without one the
    hovered button is drawn at 0.75 opacity. */
class KVClickButton : public juce::Button, public KVImageControl
{
public:
    KVClickButton (juce::Button::Listener* listener, const juce::Image& strip, const juce::Image& hover = {});

    int currentFrame() const { return isDown() && numFrames (getHeight()) >= 2 ? 1 : 0; }
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

    juce::Image hoverImage;
};
