#pragma once

#include "PicturePainter.h"

/** The pictures of the editor window and its main page: backgrounds, the
    neck (drawn from the fret board's own geometry), strings, header and page
    buttons, the on-screen keyboard's three skins, mixer strips and the pick. */
class EditorPainters
{
public:
    /** Draws one frame of a row whose painter is one of these; false when it is not. */
    static bool drawFrame (juce::Graphics& g, const PictureSpec& spec, int frame, juce::Rectangle<float> area);
};
