#pragma once

/** Whether the desktop shows the transparent pixels of a window as
    see-through. On X11 that takes a compositing manager, which owns the
    screen's _NET_WM_CM_S<screen> selection while it runs, and a 32-bit
    visual for the window; without a compositor the server draws a
    transparent pixel as its colour, black. The framework's own answer there
    is always no unless it is built with XRender, which this build is not. */
class DesktopTransparency
{
public:
    /** Message thread. Asks the display each time: a compositor can be
        started or stopped while the program runs. */
    static bool isAvailable();
};
