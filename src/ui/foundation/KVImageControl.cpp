#include "ui/foundation/KVImageControl.h"

KVImageControl::KVImageControl (const juce::Image& picture) : image (picture) {}

int KVImageControl::numFrames (int frameHeight) const
{
    return image.isValid() && frameHeight > 0 ? image.getHeight() / frameHeight : 0;
}

void KVImageControl::drawFrame (juce::Graphics& g, const juce::Image& strip, int index, int frameHeight)
{
    if (! strip.isValid() || frameHeight <= 0 || index < 0 || (index + 1) * frameHeight > strip.getHeight())
        return;
    g.drawImage (strip, 0, 0, strip.getWidth(), frameHeight, 0, index * frameHeight, strip.getWidth(), frameHeight);
}

void KVImageControl::drawText (juce::Graphics& g, const juce::String& text, int width, int height) const
{
    if (text.isEmpty())
        return;
    g.setFont (font);
    g.setColour (textColour);
    g.drawText (text, textOffsetX, textOffsetY, width, height, justification, false);
}
