#pragma once

#include <juce_graphics/juce_graphics.h>

/** The kit's embedded pictures by the symbol of the picture manifest. */
class KVPictures
{
public:
    /** The PNG bytes of a picture, or null (size 0) when there is none of that name. */
    static const void* data (const juce::String& symbol, int& size);

    /** The decoded picture, shared through JUCE's image cache; a null image when unknown. */
    static juce::Image get (const juce::String& symbol);
};
