/*
 * Paints one of two stacked frames according to a flag and ignores the mouse. setOn() asks for a
 * repaint only when the flag really changes.
 */
#include "ui/foundation/KVStateIndicator.h"

KVStateIndicator::KVStateIndicator (const juce::Image& strip) : KVImageControl (strip)
{
    setInterceptsMouseClicks (false, false);
    if (strip.isValid())
        setSize (strip.getWidth(), strip.getHeight() / 2);
}

void KVStateIndicator::setOn (bool shouldBeOn)
{
    if (on == shouldBeOn)
        return;
    on = shouldBeOn;
    repaint();
}

void KVStateIndicator::paint (juce::Graphics& g)
{
    drawFrame (g, on ? 1 : 0, getHeight());
}
