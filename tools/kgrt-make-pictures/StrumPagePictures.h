#pragma once

#include "PicturePainter.h"

/** The strum page's pictures: its background, icon buttons, chord-slot and
    pattern-row pictures, the chord map's fingerboards and the grid's divider. */
class StrumPagePictures
{
public:
    /** Draws one frame of a row whose painter belongs to the strum page; false for other painters. */
    static bool draw (juce::Graphics& g, const PictureSpec& spec, int frame, juce::Rectangle<float> area);
};
