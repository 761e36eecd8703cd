#pragma once

#include "PicturePainter.h"

/** The riff page's tool windows: the string dot of the grid's frame, the
    dice and bend-editor buttons, the dice window with its pitch-class circle
    and generate button, and the bend editor's pitch grid. */
class RiffToolPictures
{
public:
    /** Draws a frame of a row whose painter starts with "riffTools"; false for an unknown painter. */
    static bool draw (juce::Graphics& g, const PictureSpec& spec, int frame, juce::Rectangle<float> area);
};
