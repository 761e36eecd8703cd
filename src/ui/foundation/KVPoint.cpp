#include "ui/foundation/KVPoint.h"

KVPoint::KVPoint (const void* pngData, int size)
    : KVPoint (pngData != nullptr && size > 0 ? juce::ImageCache::getFromMemory (pngData, size) : juce::Image())
{
}

KVPoint::KVPoint (const juce::Image& strip)
{
    // An invalid picture leaves both halves empty; the owner draws nothing.
    if (! strip.isValid())
        return;
    const int w = strip.getWidth(), h = strip.getHeight() / 2;
    normalImage = strip.getClippedImage ({ 0, 0, w, h });
    highlightedImage = strip.getClippedImage ({ 0, h, w, h });
    radius = w / 2;
}
