#pragma once

#include <cstdint>
#include <string>
#include <vector>

/** Reads what an X window shows, child windows included (the plug-in's own
    view is a child window of the host's). Kept apart from JUCE's headers,
    whose names clash with Xlib's. */
namespace ScreenGrab
{
/** Fills argb (width * height pixels, row by row); on failure returns false and sets error. */
bool grab (unsigned long window, int width, int height, std::vector<std::uint32_t>& argb, std::string& error);
}
