#pragma once

#include <juce_graphics/juce_graphics.h>

/** One row of the picture manifest. */
struct PictureSpec
{
    juce::String symbol;
    int width = 0;          // one frame
    int height = 0;         // one frame
    int frames = 1;         // stacked vertically, frame 0 on top
    juce::String painter;
    juce::String argument;
    juce::String description;
};

/** Draws the kit's pictures. Every painter is a pure function of the row and
    the frame index, so the same manifest always gives the same pixels. */
class PicturePainter
{
public:
    /** Reads the manifest; on a bad row returns false and sets error. */
    static bool readManifest (const juce::String& text, juce::Array<PictureSpec>& rows, juce::String& error);

    /** The whole strip of one row; an invalid image for an unknown painter. */
    static juce::Image draw (const PictureSpec& spec);

    /** The kit's raised push-button face, for painters of other files. */
    static void drawButtonFace (juce::Graphics& g, juce::Rectangle<float> area, bool hover, bool pressed);

private:
    static void drawFrame (juce::Graphics& g, const PictureSpec& spec, int frame, juce::Rectangle<float> area);
};
