/*
 * Draws a resting or hovered frame and writes the value's name over it, leaving out the text when
 * the value has no name.
 */
#include "ui/pages/strum/KVFieldPopUpButton.h"

void KVFieldPopUpButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const int frames = numFrames (getHeight());
    if (frames > 0)
        drawFrame (g, (isMouseOver || isButtonDown) && frames > 1 ? 1 : 0, getHeight());
    const int nameIndex = state - firstValue();
    if (juce::isPositiveAndBelow (nameIndex, names.size()))
        drawText (g, names[nameIndex], getWidth(), getHeight());
}
