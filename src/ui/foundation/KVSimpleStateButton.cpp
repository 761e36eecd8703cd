/*
 * Paints a button from a strip, with the frame count deciding whether mouse state or toggle picks
 * the frame. paintButton() sets the opacity first, then draws veil, frame and text in that order.
 */
#include "ui/foundation/KVSimpleStateButton.h"

#include "ui/foundation/KVLookAndFeelV1.h"
#include "ui/foundation/KVPictures.h"

KVSimpleStateButton::KVSimpleStateButton (juce::Button::Listener* listener, const juce::Image& strip)
    : juce::Button (juce::String()), KVImageControl (strip), hoverImage (KVPictures::get ("hoverVeil"))
{
    if (listener != nullptr)
        addListener (listener);
    font = KVLookAndFeelV1::widgetFontInfo_.getFont();
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

int KVSimpleStateButton::currentFrame() const
{
    // Pressed is tested before hover because JUCE's isOver() is also true while the button is
    // down.
    if (numFrames (getHeight()) >= 3)
        return isDown() ? 2 : (isOver() ? 1 : 0);
    return getToggleState() ? 1 : 0;
}

void KVSimpleStateButton::paintButton (juce::Graphics& g, bool isMouseOver, bool)
{
    if (! isEnabled())
        g.setOpacity (0.5f);
    if (isMouseOver && numFrames (getHeight()) < 3)
        g.drawImageAt (hoverImage, 0, 0);
    drawFrame (g, currentFrame(), getHeight());
    drawText (g, getButtonText(), getWidth(), getHeight());
}
