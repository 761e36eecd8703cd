#include "engine/KVDBConfigReader.h"
#include "presets/KVUserFileXml.h"

namespace
{
bool isBase64Character (juce::juce_wchar c)
{
    return c == '+' || c == '.' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
} // namespace

bool KVDBConfigReader::decode (const juce::String& text, juce::MemoryBlock& result)
{
    const int dot = text.indexOfChar ('.');
    if (dot < 0)
        return false;

    const auto lengthText = text.substring (0, dot).trim();
    if (lengthText.isEmpty() || ! lengthText.containsOnly ("0123456789"))
        return false;

    // The stated length must fit the characters that follow; a hostile length
    // would otherwise make the decoder allocate whatever it says.
    juce::int64 characters = 0;
    for (auto p = text.getCharPointer() + dot + 1; ! p.isEmpty(); ++p)
        if (isBase64Character (*p))
            ++characters;

    const auto length = lengthText.getLargeIntValue();
    if (lengthText.length() > 12 || length > (characters * 6) / 8)
        return false;

    return result.fromBase64Encoding (text);
}

juce::String KVDBConfigReader::encode (const juce::String& xmlText)
{
    juce::MemoryBlock block (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    return block.toBase64Encoding();
}

KVDBConfigReader::Status KVDBConfigReader::read (const juce::String& path, std::unique_ptr<juce::XmlElement>& document)
{
    document.reset();
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return Status::missingFile;

    const juce::File file (path);
    if (! file.existsAsFile())
        return Status::missingFile;
    if (file.getSize() > maxFileBytes)
        return Status::badDocument;

    juce::String text;
    {
        juce::FileInputStream stream (file);
        if (! stream.openedOk())
            return Status::unreadable;
        text = stream.readEntireStreamAsString();
    }

    juce::MemoryBlock decoded;
    if (! decode (text, decoded) || decoded.getSize() == 0)
        return Status::badDocument;

    auto parsed = KVUserFileXml::parseBytes (decoded.getData(), decoded.getSize());
    if (parsed == nullptr || ! parsed->getTagName().equalsIgnoreCase ("DBConfigs"))
        return Status::badDocument;

    document = std::move (parsed);
    return Status::ok;
}
