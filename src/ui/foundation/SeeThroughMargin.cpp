#include "ui/foundation/SeeThroughMargin.h"

#include "ui/foundation/DesktopTransparency.h"

SeeThroughMargin::SeeThroughMargin (juce::Component& c)
    : juce::ComponentMovementWatcher (&c), owner (c), transparencyCheck (DesktopTransparency::isAvailable)
{
}

void SeeThroughMargin::update()
{
    // A hidden owner is asked when it comes on show.
    if (! owner.isShowing())
        return;
    const bool now = ! facesTheDesktop() || ! transparencyCheck || transparencyCheck();
    if (now != seeThrough)
    {
        seeThrough = now;
        owner.repaint();
    }
}

bool SeeThroughMargin::facesTheDesktop() const
{
    if (owner.isOnDesktop())
        return true;
    // A window's content draws the whole face of a window that paints nothing under it.
    const auto* window = dynamic_cast<const juce::ResizableWindow*> (owner.getParentComponent());
    return window != nullptr && window->isOnDesktop() && ! window->isOpaque() && window->getContentComponent() == &owner;
}
