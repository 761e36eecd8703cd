/*
 * Toggles on a click and picks the strip by toggle state and the frame by mouse state. The hover
 * picture may be set after construction, and its presence changes what the lower frame means.
 */
#include "ui/foundation/KVDualStateButton.h"

KVDualStateButton::KVDualStateButton (juce::Button::Listener* listener, const juce::Image& offStrip,
                                      const juce::Image& onStrip)
    : juce::Button (juce::String()), KVImageControl (offStrip), onImage (onStrip)
{
    setClickingTogglesState (true);
    if (listener != nullptr)
        addListener (listener);
    if (offStrip.isValid())
        setSize (offStrip.getWidth(), offStrip.getHeight() / 2);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

int KVDualStateButton::currentFrame() const
{
    // The hover picture already marks the mouse being over, which leaves the lower frame free to
    // show the press.
    if (hoverImage.isValid())
        return isDown() ? 1 : 0;
    return isOver() ? 1 : 0;
}

void KVDualStateButton::paintButton (juce::Graphics& g, bool isMouseOver, bool)
{
    if (isMouseOver && hoverImage.isValid())
        g.drawImageAt (hoverImage, 0, 0);
    drawFrame (g, currentStrip(), currentFrame(), getHeight());
}
