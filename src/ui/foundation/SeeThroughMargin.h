#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Whether the transparent margin a component leaves round what it draws (a
    dialog panel's shadow, the corners round a tooltip's bubble) shows what
    lies behind it. Inside another component it shows that component. As the
    face of a window of its own (the component on the desktop itself, or the
    content of a see-through window there) it shows the desktop, and does so
    only where the desktop draws transparent windows as see-through: anywhere
    else the X server shows the margin black, and the owner paints it over.
    Asked whenever the owner comes on show or its window is made anew, for the
    desktop as it is then, since a compositor can be started or stopped while
    the program runs; the owner is repainted when the answer changes.
    Message thread. */
class SeeThroughMargin : private juce::ComponentMovementWatcher
{
public:
    explicit SeeThroughMargin (juce::Component& owner);

    /** As last asked; see-through until the owner first shows. */
    bool isSeeThrough() const { return seeThrough; }

    /** What tells whether the desktop shows transparent windows through
        (DesktopTransparency unless given). */
    void setTransparencyCheck (std::function<bool()> check) { transparencyCheck = std::move (check); }

private:
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { update(); }
    void componentVisibilityChanged() override { update(); }

    void update();
    bool facesTheDesktop() const;

    juce::Component& owner;
    std::function<bool()> transparencyCheck;
    bool seeThrough = true;
};
