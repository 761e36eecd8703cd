#pragma once

#include "PicturePainter.h"

/** The preset browser's pictures: the search and refresh buttons, the folder
    tree's folder icon and chevrons, and the amplifier presets' icon. */
class BrowserPictures
{
public:
    /** Draws a frame of a row of these painters; false for an unknown painter. */
    static bool draw (juce::Graphics& g, const PictureSpec& spec, int frame, juce::Rectangle<float> area);
};
