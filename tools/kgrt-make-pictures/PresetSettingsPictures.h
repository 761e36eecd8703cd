#pragma once

#include "PicturePainter.h"

/** The preset bar's and save dialogs' pictures and the settings window's:
    step, save and name buttons, kind icons, check boxes, radio buttons, the
    window's tabs and the about page's logo and links. */
class PresetSettingsPictures
{
public:
    /** Draws a frame of a row of these painters; false for an unknown painter. */
    static bool draw (juce::Graphics& g, const PictureSpec& spec, int frame, juce::Rectangle<float> area);
    /** The white skin's small button face: grey-framed, blue-framed and tinted while pressed. */
    static void drawWhiteFace (juce::Graphics& g, juce::Rectangle<float> area, bool down);
};
