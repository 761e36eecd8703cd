#pragma once

#include "PicturePainter.h"

/** The amp page's pictures: the page and its control bar, the six amplifier
    fronts, their switches and lamps, the cabinets with the microphones in
    front of them, the mixer and its faders, and the list items. */
class AmpPagePictures
{
public:
    /** Draws a frame of a row whose painter starts with "amp"; false for an unknown painter. */
    static bool draw (juce::Graphics& g, const PictureSpec& spec, int frame, juce::Rectangle<float> area);
};
