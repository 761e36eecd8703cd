#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A widget's picture (a strip of frames stacked vertically, frame 0 on top)
    and how the widget writes its text over it. */
class KVImageControl
{
public:
    explicit KVImageControl (const juce::Image& picture = {});
    virtual ~KVImageControl() = default;

    /** How many frames of the given height the picture holds (0 without a picture). */
    int numFrames (int frameHeight) const;

    /** Draws one frame at (0, 0), unscaled, and says whether it could. An
        index outside the strip draws nothing: a bad value never reads past
        the picture. */
    static bool drawStripFrame (juce::Graphics& g, const juce::Image& strip, int index, int frameHeight);
    /** The same for this widget, which keeps count of the frames it asked for
        and could not show whole: a frame outside the strip, or one wider or
        taller than the widget (cut off at its edge). A negative index asks
        for nothing and a widget given no picture has nothing to show. */
    void drawFrame (juce::Graphics& g, const juce::Image& strip, int index, int frameHeight) const;
    void drawFrame (juce::Graphics& g, int index, int frameHeight) const { drawFrame (g, image, index, frameHeight); }

    /** Frames refused or cut off since the count was last cleared (message thread only). */
    mutable int refusedFrames = 0;

    /** Text over the picture, in the rectangle (offsets, component size), no ellipsis. */
    void drawText (juce::Graphics& g, const juce::String& text, int width, int height) const;

    juce::Image image;
    juce::Font font { "Helvetica", 8.5f, juce::Font::plain };
    juce::Colour textColour { 0xffffffff };
    int textOffsetX = 0;
    int textOffsetY = 0;
    juce::Justification justification { juce::Justification::centred };
};
