#pragma once

#include "ui/foundation/KVImageControl.h"

/** A text button on a picture of one, two or three frames (normal, hover,
    pressed), as tall as the picture over the button height says. Under the
    white skin the pressed text is white; a button named "url" writes its text
    from the left, 6 pixels in. */
class FXClickTextButton : public juce::TextButton, public KVImageControl
{
public:
    FXClickTextButton (juce::Button::Listener* listener, const juce::Image& strip, const juce::String& text);

    int currentFrame() const;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

    /** With the flag set the text takes customTextColour instead of the skin's
        button colour (a pressed button under the white skin stays white). */
    bool useCustomTextColour = false;
    juce::Colour customTextColour { 0x00000000 };
};
