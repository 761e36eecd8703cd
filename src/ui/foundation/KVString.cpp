#include "ui/foundation/KVString.h"

KVString::KVString (const juce::Image& strip) : KVImageControl (strip)
{
    setInterceptsMouseClicks (false, false);
    startTimer (31);
}

void KVString::step()
{
    const int frames = juce::jmax (1, numFrames (getHeight()));
    const int next = vibrating ? (frame + 1) % frames : 0;
    if (next != frame)
    {
        frame = next;
        repaint();
    }
}

void KVString::paint (juce::Graphics& g)
{
    const bool edged = isColourSpecified (edgeColourId) || getLookAndFeel().isColourSpecified (edgeColourId);
    if (edged && image.isValid())
    {
        // The frame's shape, filled with the edge colour one pixel above and
        // below, then the picture itself over it.
        const int h = getHeight();
        const auto shape = image.getClippedImage ({ 0, frame * h, image.getWidth(), h });
        g.setColour (findColour (edgeColourId));
        for (int dy : { -1, 1 })
            g.drawImageAt (shape, 0, dy, true);
    }
    drawFrame (g, frame, getHeight());
}
