#pragma once

#include "PicturePainter.h"

/** The effects pages' own pictures: each unit's page overlay (captions,
    display frames and the static icons of its control row), the send
    padlock and the EQ's five filter-type icons. */
class FxPagePictures
{
public:
    /** Draws a frame of a row whose painter is one of this file's; false for any other painter. */
    static bool draw (juce::Graphics& g, const PictureSpec& spec, int frame, juce::Rectangle<float> area);
};
