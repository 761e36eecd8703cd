/*
 * Draws single frames from a vertical film strip, and text over them, for widgets that inherit
 * this class. drawStripFrame checks the range and draws; drawFrame wraps it and counts what could
 * not be shown whole.
 */
#include "ui/foundation/KVImageControl.h"

KVImageControl::KVImageControl (const juce::Image& picture) : image (picture) {}

int KVImageControl::numFrames (int frameHeight) const
{
    // Integer division drops a partial frame: a picture 100 high with frames of 30 holds 3.
    return image.isValid() && frameHeight > 0 ? image.getHeight() / frameHeight : 0;
}

bool KVImageControl::drawStripFrame (juce::Graphics& g, const juce::Image& strip, int index, int frameHeight)
{
    // The frame's lower edge must lie inside the strip. With a height of 90 and frames of 30,
    // index 2 ends at 90 and is drawn, while index 3 would need 120.
    if (! strip.isValid() || frameHeight <= 0 || index < 0 || (index + 1) * frameHeight > strip.getHeight())
        return false;
    g.drawImage (strip, 0, 0, strip.getWidth(), frameHeight, 0, index * frameHeight, strip.getWidth(), frameHeight);
    return true;
}

void KVImageControl::drawFrame (juce::Graphics& g, const juce::Image& strip, int index, int frameHeight) const
{
    if (! strip.isValid() || index < 0)
        return;
    const bool drawn = drawStripFrame (g, strip, index, frameHeight);
    // This class is no component itself, so the cast finds the widget that inherits it. Without
    // one there is no size to compare and the frame counts as fitting.
    const auto* widget = dynamic_cast<const juce::Component*> (this);
    const bool fits = widget == nullptr || (strip.getWidth() <= widget->getWidth() && frameHeight <= widget->getHeight());
    // A frame too large for the widget has already been drawn by now; it is counted all the same.
    if (! drawn || ! fits)
        ++refusedFrames;
}

void KVImageControl::drawText (juce::Graphics& g, const juce::String& text, int width, int height) const
{
    if (text.isEmpty())
        return;
    g.setFont (font);
    g.setColour (textColour);
    g.drawText (text, textOffsetX, textOffsetY, width, height, justification, false);
}
