#pragma once

#include "PicturePainter.h"

/** The tab page's pictures: its background with the score's paper, the
    value fields, the transport and conversion buttons, the captions of the
    read-outs and the triplet-feel signs of the score. */
class TabPagePictures
{
public:
    /** Draws a frame of a row whose painter starts with "tab"; false for an unknown painter. */
    static bool draw (juce::Graphics& g, const PictureSpec& spec, int frame, juce::Rectangle<float> area);
};
