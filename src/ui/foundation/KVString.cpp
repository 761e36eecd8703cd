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
    drawFrame (g, frame, getHeight());
}
