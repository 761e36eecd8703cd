/*
 * Maps a stage name and sample rate to an embedded XML resource and parses it into a document the
 * caller owns.
 */
#include "amp/double/AmpStateDocuments.h"

#include "KGRTBinaryData.h"

namespace AmpStateDocuments
{
juce::String rateKey (float sampleRate)
{
    // The cast drops the fraction: 44100.9 gives "44100", while 96000 matches no case and gives
    // "other".
    const auto whole = (long long) sampleRate;
    if (whole == 44100 || whole == 48000 || whole == 88200)
        return juce::String (whole);
    return "other";
}

juce::String resourceName (const juce::String& stage, const juce::String& rate)
{
    return "ampstate_" + stage + "_" + rate + "_xml";
}

std::unique_ptr<juce::XmlElement> load (const juce::String& stage, float sampleRate)
{
    int size = 0;
    const auto name = resourceName (stage, rateKey (sampleRate));
    const char* data = KGRTBinaryData::getNamedResource (name.toRawUTF8(), size);
    if (data == nullptr || size <= 0)
        return nullptr;
    return juce::parseXML (juce::String::fromUTF8 (data, size));
}
} // namespace AmpStateDocuments
