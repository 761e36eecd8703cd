#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The two halves of a point picture, for an owner that paints its points
    itself: the normal point above, the highlighted one below. */
struct KVPoint
{
    KVPoint (const void* pngData, int size);
    explicit KVPoint (const juce::Image& strip);

    juce::Image normalImage;
    juce::Image highlightedImage;
    int radius = 0;   // half the picture's width
    bool highlighted = false;
};
