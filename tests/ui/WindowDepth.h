#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** How many bits a window's pixels have on the X server: 32 for a window
    with an alpha channel, which a compositor can show through, 24 for an
    opaque one; 0 when the window is not on the desktop or there is no
    display. */
class WindowDepth
{
public:
    static int of (const juce::Component& window);
};
