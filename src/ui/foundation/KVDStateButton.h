#pragma once

#include "ui/foundation/KVImageControl.h"

/** A push button that acts on the press: its listener hears it once when the
    mouse goes down, wherever the mouse is let go. The strip's upper frame
    shows at rest, the lower one while pressed; a 26- or 27-pixel strip gets
    the matching light-blue hover square beneath. */
class KVDStateButton : public juce::Button, public KVImageControl
{
public:
    KVDStateButton (juce::Button::Listener* listener, const juce::Image& strip);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

    juce::Image hoverImage;
    bool isPressed = false;
    bool isHovered = false;

private:
    juce::Button::Listener* listener;
};
