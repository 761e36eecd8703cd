#pragma once

#include "ui/foundation/KVImageControl.h"

/** A toggle with one strip for off and one for on; each strip has a normal
    frame and, below it, a hovered frame. */
class KVDualStateButton : public juce::Button, public KVImageControl
{
public:
    KVDualStateButton (juce::Button::Listener* listener, const juce::Image& offStrip, const juce::Image& onStrip);

    const juce::Image& currentStrip() const { return getToggleState() ? onImage : image; }
    int currentFrame() const { return isOver() ? 1 : 0; }
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

    juce::Image onImage;
};
