#pragma once

#include "PicturePainter.h"

/** The riff grid's step markers above the lanes: one badge per articulation,
    the legato, bend and vibrato signs. */
class RiffMarkerPictures
{
public:
    /** Draws a row whose painter starts with "riffMarker"; false for an unknown painter. */
    static bool draw (juce::Graphics& g, const PictureSpec& spec, int frame, juce::Rectangle<float> area);
};
