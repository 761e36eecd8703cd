/*
 * Paints a picture button in layers: hover picture, frame, then text, each over the one before.
 * The frame number comes from the virtual currentFrame, so a derived button can change the choice
 * and keep this painting.
 */
#include "ui/foundation/FXClickButton.h"

#include "ui/foundation/KVPictures.h"

FXClickButton::FXClickButton (juce::Button::Listener* listener, const juce::Image& strip, const juce::Image& hover)
    : juce::Button (juce::String()), KVImageControl (strip), hoverImage (hover)
{
    // Null is allowed: FXImageButton passes it and calls its listener itself.
    if (listener != nullptr)
        addListener (listener);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

FXClickButton::FXClickButton (juce::Button::Listener* listener, const juce::Image& strip)
    : FXClickButton (listener, strip, KVPictures::get ("hoverVeil"))
{
}

void FXClickButton::paintButton (juce::Graphics& g, bool isMouseOver, bool)
{
    // Set first because it acts on the drawing that follows.
    if (! isEnabled())
        g.setOpacity (0.5f);
    if (isMouseOver && isEnabled())
        g.drawImageAt (hoverImage, 0, 0);
    drawFrame (g, currentFrame(), getHeight());
    drawText (g, getButtonText(), getWidth(), getHeight());
}
