#pragma once

#include "ui/foundation/KVImageControl.h"

/** A picture tab of a group: the strip's upper frame while off, the lower one
    while on. A click only tells the listener; the owner decides which tab is
    on, so a click changes nothing visible until the owner sets the state.
    No hover, press or disabled look. */
class FXRadioButton : public juce::ToggleButton, public KVImageControl
{
public:
    FXRadioButton (juce::Button::Listener* listener, const juce::Image& strip);

    void paint (juce::Graphics&) override;
};
