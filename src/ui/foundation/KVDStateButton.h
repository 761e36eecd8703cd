#pragma once

#include "ui/foundation/KVDualStateButton.h"

/** A dual-state button that acts on the press, not the release; a 26- or
    27-pixel strip gets the matching light-blue hover square beneath. */
class KVDStateButton : public KVDualStateButton
{
public:
    KVDStateButton (juce::Button::Listener* listener, const juce::Image& offStrip, const juce::Image& onStrip);

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

    juce::Image hoverImage;
};
