/*
 * Finds embedded PNGs by symbol, so that "hoverVeil" looks up "hoverVeil_png", and decodes them
 * through the cache.
 */
#include "ui/foundation/KVPictures.h"

#include "KGRTBinaryData.h"

const void* KVPictures::data (const juce::String& symbol, int& size)
{
    size = 0;
    const auto resource = symbol + "_png";
    const char* bytes = KGRTBinaryData::getNamedResource (resource.toRawUTF8(), size);
    // A miss reports size 0 whatever the lookup wrote.
    if (bytes == nullptr)
        size = 0;
    return bytes;
}

juce::Image KVPictures::get (const juce::String& symbol)
{
    int size = 0;
    const void* bytes = data (symbol, size);
    return bytes != nullptr ? juce::ImageCache::getFromMemory (bytes, size) : juce::Image();
}
