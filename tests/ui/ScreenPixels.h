#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the X server shows on the screen where a window lies: the screen's
    own pixels, read from the root window, so that a window's transparent
    pixels come out as the desktop draws them (black without a compositor),
    not as the window holds them. */
class ScreenPixels
{
public:
    /** The window's area as on the screen, opaque RGB; invalid when the
        window is not on the desktop or the display cannot be read. */
    static juce::Image of (const juce::Component& window);
};
