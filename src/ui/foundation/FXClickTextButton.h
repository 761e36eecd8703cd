#pragma once

#include "ui/foundation/KVImageControl.h"

/** A text button of the white skin on a picture of one, two or three frames,
    as many as the picture's height over the button's height gives: three are
    normal, hover and pressed; two are normal and pressed, the normal frame
    dimmed to 0.75 under the mouse; a single frame is a hover picture, drawn
    only under the mouse. The text is translated when drawn, in the skin's
    button colour unless the owner gives its own; pressed under the white
    skin it is white. A button named "url" writes it from the left, 6 pixels in. */
class FXClickTextButton : public juce::TextButton, public KVImageControl
{
public:
    FXClickTextButton (juce::Button::Listener* listener, const juce::Image& strip, const juce::String& text);

    /** The frame drawn for a state, or -1 when no picture is drawn. */
    int frameFor (bool hovered, bool down) const;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

    /** With the flag set the text takes customTextColour instead of the skin's
        button colour (a pressed button under the white skin stays white). */
    bool useCustomTextColour = false;
    juce::Colour customTextColour { 0x00000000 };
};
