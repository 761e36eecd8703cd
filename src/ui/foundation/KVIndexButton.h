#pragma once

#include "ui/foundation/KVBoundControl.h"
#include "ui/foundation/KVImageControl.h"

/** A button that steps through the whole numbers of its parameter's range,
    one frame (and optionally one name) per value; a click moves to the next
    value and wraps round. Unbound, it steps through the frames of its strip. */
class KVIndexButton : public juce::Button, public KVImageControl, public KVBoundControl
{
public:
    KVIndexButton (juce::Button::Listener* listener, const juce::Image& strip, KVParameterList* list, int id,
                   const juce::StringArray& names = {});

    void update() override;
    float getBoundValue() const override { return (float) state; }

    /** Values a click steps through: the parameter's range, or the strip's frames. */
    int firstValue() const;
    int numValues() const;
    /** The frame for the current value; -1 (nothing drawn) when the value lies outside the strip. */
    int currentFrame() const;

    void clicked() override;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    int state = 0;
    juce::StringArray names;

private:
    juce::Button::Listener* owner;   // told of a reset, which is no click
};
