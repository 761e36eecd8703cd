#pragma once

#include "PicturePainter.h"

/** The sample editor's and the MIDI-controller learning window's pictures:
    their title icons, the select-all and deselect-all buttons and the assign,
    learn and clear buttons. */
class SampleEditorPictures
{
public:
    /** Draws a frame of a row of these painters; false for an unknown painter. */
    static bool draw (juce::Graphics& g, const PictureSpec& spec, int frame, juce::Rectangle<float> area);
};
