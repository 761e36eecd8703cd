#pragma once

#include "PicturePainter.h"

/** The riff grid's mouse cursors, its tool and edit icons (buttons and menu
    items) and the riff page's bottom-bar buttons and separator. */
class RiffGridPictures
{
public:
    /** Draws a frame of a row whose painter starts with "riffGrid"; false for an unknown painter. */
    static bool draw (juce::Graphics& g, const PictureSpec& spec, int frame, juce::Rectangle<float> area);
};
