/*
 * Loads a whole tab file into memory and hands it out front to back as bytes, little-endian
 * integers and texts. The reads share one position, and one that would pass the end throws the
 * failure text instead of returning a value. Texts go through decodeText, which settles their
 * encoding.
 */
#include "tab/KVTabInput.h"

bool KVTabInput::openFile (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > maxFileBytes)
        return false;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;

    // The size limit checked above keeps the cast to int below in range; a short read counts as a
    // failure.
    const auto size = (size_t) in.getTotalLength();
    data.resize (size);
    if (size > 0 && in.read (data.data(), (int) size) != (int) size)
        return false;
    pos = 0;
    return true;
}

uint8_t KVTabInput::readU8()
{
    if (pos >= data.size())
        throw failure;
    return data[pos++];
}

int32_t KVTabInput::readI16()
{
    const uint32_t lo = readU8();
    const uint32_t hi = readU8();
    // The cast through int16_t extends the sign: the bytes FE FF give 0xFFFE, which becomes -2.
    return (int32_t) (int16_t) (lo | (hi << 8));
}

int32_t KVTabInput::readI32()
{
    if (getRemaining() < 4)
        throw failure;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= (uint32_t) data[pos + (size_t) i] << (8 * i);
    pos += 4;
    return (int32_t) v;
}

void KVTabInput::skip (size_t count)
{
    if (getRemaining() < count)
        throw failure;
    pos += count;
}

juce::String KVTabInput::readTextBlock()
{
    const int32_t n = readI32();
    if (n <= 0)
        return {};
    return readFixedText ((size_t) n);
}

juce::String KVTabInput::readFixedText (size_t n)
{
    if (getRemaining() < n)
        throw failure;
    const uint8_t* bytes = data.data() + pos;
    pos += n;

    // Guitar Pro texts start with their own length byte; it stays the text's
    // first character and bounds the bytes that follow (padding after it may
    // hold anything).
    if (n == 0 || bytes[0] == 0)
        return {};
    // With n = 31 and a first byte of 24, 24 bytes are decoded and the last 6 are padding; a first
    // byte of 200 is cut to 30.
    const size_t len = juce::jmin ((size_t) bytes[0], n - 1);
    return juce::String::charToString ((juce::juce_wchar) bytes[0]) + decodeText (bytes + 1, len);
}

void KVTabInput::requireRoom (int64_t count, int64_t bytesEach) const
{
    // Dividing rather than multiplying keeps a huge count from overflowing: with 100 bytes left
    // and 8 a record, 12 records pass and 13 throw.
    if (count > 0 && count > (int64_t) getRemaining() / juce::jmax ((int64_t) 1, bytesEach))
        throw failure;
}

juce::String KVTabInput::decodeText (const uint8_t* bytes, size_t size)
{
    size_t len = 0;
    while (len < size && bytes[len] != 0)
        ++len;
    if (len == 0)
        return {};

    auto* chars = reinterpret_cast<const char*> (bytes);
    if (juce::CharPointer_UTF8::isValidString (chars, (int) len))
        return juce::String::fromUTF8 (chars, (int) len);

    // Windows-1252: Latin-1 with printable characters in 0x80..0x9F.
    static const juce::juce_wchar cp1252[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
        0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178
    };
    juce::String text;
    text.preallocateBytes (len * 3);
    for (size_t i = 0; i < len; ++i)
    {
        const auto b = bytes[i];
        // Byte 0x93 becomes cp1252[19], the left double quote 0x201C.
        text += (juce::juce_wchar) (b >= 0x80 && b < 0xA0 ? cp1252[b - 0x80] : (juce::juce_wchar) b);
    }
    return text;
}
