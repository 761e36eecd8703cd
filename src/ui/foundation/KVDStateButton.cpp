/*
 * Replaces the mouse handling of the JUCE button with its own pressed and hovered flags, which
 * paintButton reads instead of the base class state. Each handler changes its flag and repaints.
 */
#include "ui/foundation/KVDStateButton.h"

#include "ui/foundation/KVPictures.h"

KVDStateButton::KVDStateButton (juce::Button::Listener* l, const juce::Image& strip)
    : juce::Button (juce::String()), KVImageControl (strip), listener (l)
{
    // Registration serves clicks that do not come from the mouse, such as triggerClick; a mouse
    // press calls the stored pointer directly.
    if (l != nullptr)
        addListener (l);
    if (strip.isValid())
        setSize (strip.getWidth(), strip.getHeight() / 2);
    if (strip.getWidth() == 27)
        hoverImage = KVPictures::get ("hoverFrame27");
    else if (strip.getWidth() == 26)
        hoverImage = KVPictures::get ("hoverFrame26");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

// The button's own press handling is replaced: it would send a second click on release.
void KVDStateButton::mouseEnter (const juce::MouseEvent&)
{
    isHovered = true;
    repaint();
}

void KVDStateButton::mouseExit (const juce::MouseEvent&)
{
    isHovered = false;
    repaint();
}

void KVDStateButton::mouseDown (const juce::MouseEvent&)
{
    isPressed = true;
    // The base mouseDown is not called, so the listener hears the press once.
    if (listener != nullptr)
        listener->buttonClicked (this);
    repaint();
}

void KVDStateButton::mouseUp (const juce::MouseEvent&)
{
    isPressed = false;
    repaint();
}

void KVDStateButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (isHovered && hoverImage.isValid())
        g.drawImageAt (hoverImage, 0, 0);
    drawFrame (g, isPressed ? 1 : 0, image.getHeight() / 2);
}
