#pragma once

#include "ui/foundation/KVImageControl.h"

/** A picture button whose strip decides what it shows: two frames follow the
    toggle (off, on) with the veil beneath while hovered; three frames show
    normal, hover and pressed and ignore the toggle. Disabled: half opacity. */
class KVSimpleStateButton : public juce::Button, public KVImageControl
{
public:
    KVSimpleStateButton (juce::Button::Listener* listener, const juce::Image& strip);

    int currentFrame() const;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

    juce::Image hoverImage;
};
