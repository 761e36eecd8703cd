/*
 * Draws a push button in layers: hover picture, strip frame, then the button's text.
 */
#include "ui/foundation/KVClickButton.h"

KVClickButton::KVClickButton (juce::Button::Listener* listener, const juce::Image& strip, const juce::Image& hover)
    : juce::Button (juce::String()), KVImageControl (strip), hoverImage (hover)
{
    if (listener != nullptr)
        addListener (listener);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void KVClickButton::paintButton (juce::Graphics& g, bool isMouseOver, bool)
{
    // Without a hover picture the opacity stays set on the graphics context, so it dims the frame
    // drawn next.
    if (isMouseOver && hoverImage.isValid())
        g.drawImageAt (hoverImage, 0, 0);
    else if (isMouseOver)
        g.setOpacity (0.75f);
    drawFrame (g, currentFrame(), getHeight());
    drawText (g, getButtonText(), getWidth(), getHeight());
}
