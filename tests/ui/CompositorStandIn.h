#pragma once

/** Claims the X screen's compositing-manager selection (_NET_WM_CM_S<screen>)
    while it lives, as a compositor does when it starts, and lets go of it
    when it ends: what a program sees of a compositor coming and going. It
    composites nothing. Needs a display; without one it claims nothing. */
class CompositorStandIn
{
public:
    CompositorStandIn();
    ~CompositorStandIn();
    CompositorStandIn (const CompositorStandIn&) = delete;
    CompositorStandIn& operator= (const CompositorStandIn&) = delete;

    bool claimed() const { return owner != 0; }

private:
    unsigned long owner = 0;   // the window holding the selection
};
