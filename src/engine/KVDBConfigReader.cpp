/*
 * Turns a base-64 configuration file into its XML tree, and text back into base-64. Both read
 * overloads go through readDecoded, which checks the path, loads the bytes and picks a decoder:
 * decodeAscii for plain ASCII, decode for the rest, which hands the work to the framework. Either
 * decoder accepts the stated length only if the characters can fill it, and only then sizes the
 * block. The overloads then parse the decoded bytes, check the root tag and hand over the result
 * last, so a failed read leaves the caller's document empty.
 */
#include "engine/KVDBConfigReader.h"
#include "presets/KVUserFileXml.h"

#include <cstring>

namespace
{
// Must accept the same 64 characters as the table's alphabet flags; it takes wide characters,
// which could lie beyond the table's 128 entries.
bool isBase64Character (juce::juce_wchar c)
{
    return c == '+' || c == '.' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

/** Each ASCII character's part in the framework's memory-block decoding:
    from "+" to "z" a six-bit value (characters outside the alphabet count as
    0), and whether it is one of the alphabet's 64. */
struct ConfigBase64Table
{
    unsigned char value[128] {};
    bool decoded[128] {};
    bool alphabet[128] {};

    constexpr ConfigBase64Table()
    {
        // A character's place is its value: "." is 0, "A" 1, "a" 27, "0" 53 and "+" 63.
        constexpr char encoding[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
        // Characters below "+", such as spaces and line ends, stay unmarked and are skipped, while
        // one like "/" takes up six zero bits.
        for (int c = '+'; c <= 'z'; ++c)
            decoded[c] = true;
        for (int v = 0; v < 64; ++v)
        {
            value[(int) encoding[v]] = (unsigned char) v;
            alphabet[(int) encoding[v]] = true;
        }
    }
};

constexpr ConfigBase64Table configBase64Table;

/** Six bits per decoded character from the lowest bit upward, the bits
    beyond the block's size dropped, as the framework decodes. */
void decodeAsciiBase64 (const char* characters, size_t count, juce::MemoryBlock& result)
{
    auto* out = static_cast<unsigned char*> (result.getData());
    const auto size = result.getSize();
    size_t written = 0;
    unsigned int bits = 0, bitCount = 0;
    const auto& table = configBase64Table;
    for (size_t i = 0; i < count && written < size; ++i)
    {
        // Between line ends, four characters make three whole bytes.
        if (bitCount == 0 && i + 4 <= count && written + 3 <= size)
        {
            const auto* four = reinterpret_cast<const unsigned char*> (characters + i);
            if (table.decoded[four[0]] && table.decoded[four[1]] && table.decoded[four[2]] && table.decoded[four[3]])
            {
                const unsigned int group = (unsigned int) table.value[four[0]] | (unsigned int) table.value[four[1]] << 6
                                         | (unsigned int) table.value[four[2]] << 12 | (unsigned int) table.value[four[3]] << 18;
                out[written] = (unsigned char) group;
                out[written + 1] = (unsigned char) (group >> 8);
                out[written + 2] = (unsigned char) (group >> 16);
                written += 3;
                // The loop's own step adds the fourth character.
                i += 3;
                continue;
            }
        }
        const auto c = (unsigned char) characters[i];
        // A skipped character leaves the carried bits alone, so a group may be split by a line
        // end. After four decoded characters the carry is back at zero and the fast path resumes.
        if (! configBase64Table.decoded[c])
            continue;
        bits |= (unsigned int) configBase64Table.value[c] << bitCount;
        bitCount += 6;
        if (bitCount >= 8)
        {
            out[written++] = (unsigned char) bits;
            bits >>= 8;
            bitCount -= 8;
        }
    }
    if (bitCount > 0 && written < size)
        out[written] = (unsigned char) bits;
}

bool configTextIsAscii (const char* text, size_t count)
{
    // Any byte of 0x80 or more leaves its high bit in the union, so one comparison at the end
    // covers the whole text. Empty text counts as ASCII.
    unsigned char any = 0;
    for (size_t i = 0; i < count; ++i)
        any |= (unsigned char) text[i];
    return any < 0x80;
}
} // namespace

bool KVDBConfigReader::decode (const juce::String& text, juce::MemoryBlock& result)
{
    const auto* bytes = text.toRawUTF8();
    const auto byteCount = std::strlen (bytes);
    if (configTextIsAscii (bytes, byteCount))
        return decodeAscii (bytes, byteCount, result);

    const int dot = text.indexOfChar ('.');
    if (dot < 0)
        return false;

    const auto lengthText = text.substring (0, dot).trim();
    // A minus sign is not a digit, so a negative length fails here.
    if (lengthText.isEmpty() || ! lengthText.containsOnly ("0123456789"))
        return false;

    // The stated length must fit the characters that follow; a hostile length
    // would otherwise make the decoder allocate whatever it says.
    juce::int64 characters = 0;
    for (auto p = text.getCharPointer() + dot + 1; ! p.isEmpty(); ++p)
        if (isBase64Character (*p))
            ++characters;

    const auto length = lengthText.getLargeIntValue();
    // Twelve digits always fit 64 bits, so the comparison cannot be fooled by overflow. Four
    // characters hold 24 bits: a length of 3 passes, 4 does not.
    if (lengthText.length() > 12 || length > (characters * 6) / 8)
        return false;

    return result.fromBase64Encoding (text);
}

// Every byte must be below 0x80, because the bytes index the tables directly. The result is
// untouched when this returns false.
bool KVDBConfigReader::decodeAscii (const char* text, size_t count, juce::MemoryBlock& result)
{
    // Only the first dot ends the length; later ones are data with value 0.
    const auto* dot = static_cast<const char*> (std::memchr (text, '.', count));
    if (dot == nullptr)
        return false;

    const auto lengthText = juce::String (text, (size_t) (dot - text)).trim();
    if (lengthText.isEmpty() || ! lengthText.containsOnly ("0123456789"))
        return false;

    const auto* characters = dot + 1;
    const auto characterCount = count - (size_t) (characters - text);
    juce::int64 alphabetCharacters = 0;
    // Counts alphabet characters only, so ones that merely decode as 0 cannot justify a larger
    // length.
    for (size_t i = 0; i < characterCount; ++i)
        alphabetCharacters += configBase64Table.alphabet[(unsigned char) characters[i]] ? 1 : 0;

    const auto length = lengthText.getLargeIntValue();
    if (lengthText.length() > 12 || length > (alphabetCharacters * 6) / 8)
        return false;

    // The framework reads the length as an int, as written before the dot.
    result.setSize (0);
    // Growing from empty with the zero flag clears the whole block, so no old content remains in
    // it.
    result.setSize ((size_t) juce::String (text, (size_t) (dot - text)).getIntValue(), true);
    decodeAsciiBase64 (characters, characterCount, result);
    return true;
}

juce::String KVDBConfigReader::encode (const juce::String& xmlText)
{
    // The byte count leaves out the terminating zero, so the encoded length covers the text alone.
    juce::MemoryBlock block (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    return block.toBase64Encoding();
}

KVDBConfigReader::Status KVDBConfigReader::readDecoded (const juce::String& path, juce::MemoryBlock& decoded)
{
    // Tested before a File is made, as the framework's File expects an absolute path.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return Status::missingFile;

    const juce::File file (path);
    if (! file.existsAsFile())
        return Status::missingFile;
    // Checked before reading, which bounds the memory used and keeps the size within the int that
    // createStringFromData takes.
    if (file.getSize() > maxFileBytes)
        return Status::badDocument;

    juce::MemoryBlock bytes;
    {
        juce::FileInputStream stream (file);
        if (! stream.openedOk())
            return Status::unreadable;
        stream.readIntoMemoryBlock (bytes);
    }

    // A plain ASCII file (every configuration written) is decoded from its
    // bytes, up to a first zero byte as its text would end there; anything
    // else (a byte-order mark, other encodings) becomes text as before.
    if (bytes.isEmpty())
        return Status::badDocument;
    const auto* data = static_cast<const char*> (bytes.getData());
    const auto textBytes = strnlen (data, bytes.getSize());
    const bool ok = configTextIsAscii (data, bytes.getSize())
                        ? decodeAscii (data, textBytes, decoded)
                        : decode (juce::String::createStringFromData (data, (int) bytes.getSize()), decoded);
    // A stated length of 0 decodes successfully but holds no document.
    if (! ok || decoded.getSize() == 0)
        return Status::badDocument;
    return Status::ok;
}

KVDBConfigReader::Status KVDBConfigReader::read (const juce::String& path, std::unique_ptr<juce::XmlElement>& document)
{
    // Cleared first, so no earlier document survives a failure.
    document.reset();
    juce::MemoryBlock decoded;
    if (const auto status = readDecoded (path, decoded); status != Status::ok)
        return status;

    auto parsed = KVUserFileXml::parseBytes (decoded.getData(), decoded.getSize());
    if (parsed == nullptr || ! parsed->getTagName().equalsIgnoreCase ("DBConfigs"))
        return Status::badDocument;

    document = std::move (parsed);
    return Status::ok;
}

KVDBConfigReader::Status KVDBConfigReader::read (const juce::String& path, KVDBConfigDocument::Element& document)
{
    document = {};
    juce::MemoryBlock decoded;
    if (const auto status = readDecoded (path, decoded); status != Status::ok)
        return status;

    decoded.append ("", 1);   // ends the text, so the reader reads it in place
    // Parsed into a local, so a tree that fails the parse or the root check never reaches the
    // caller.
    KVDBConfigDocument::Element parsed;
    if (! KVDBConfigDocument::parse (decoded.getData(), decoded.getSize(), parsed)
        || ! juce::String (parsed.tag).equalsIgnoreCase ("DBConfigs"))
        return Status::badDocument;

    document = std::move (parsed);
    return Status::ok;
}
