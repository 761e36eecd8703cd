#pragma once

#include "ui/foundation/KVImageControl.h"

/** A toggle with one strip for off and one for on; each strip has a normal
    frame and, below it, a hovered frame. With a hover picture, the picture
    lies beneath while the mouse is over and the lower frame shows only while
    the button is held down. */
class KVDualStateButton : public juce::Button, public KVImageControl
{
public:
    KVDualStateButton (juce::Button::Listener* listener, const juce::Image& offStrip, const juce::Image& onStrip);

    const juce::Image& currentStrip() const { return getToggleState() ? onImage : image; }
    int currentFrame() const;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

    juce::Image onImage;
    juce::Image hoverImage;
};
