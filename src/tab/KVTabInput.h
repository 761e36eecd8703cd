#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>
#include <vector>

/** A bounded little-endian byte reader over a file held in memory. Every
    read past the end throws the loader's failure text, so a truncated or
    damaged file can never hand a reader a value that the file did not hold. */
class KVTabInput
{
public:
    /** The failure every tab reader throws; the loader catches it. */
    static constexpr const char* failure = "load tab failed";

    /** Files larger than this are refused before any reading. */
    static constexpr int64_t maxFileBytes = 8 * 1024 * 1024;

    /** Songs beyond these sizes are refused, so that a small hostile file
        cannot make the readers allocate without bound. */
    static constexpr int64_t maxMeasures = 250000;   // measure headers x tracks
    static constexpr int64_t maxBeats = 1000000;     // beats of all measures of all tracks

    KVTabInput() = default;
    explicit KVTabInput (std::vector<uint8_t> bytes) : data (std::move (bytes)) {}

    /** Reads a whole file; false when it cannot be read or is too large. */
    bool openFile (const juce::File& file);

    size_t getPosition() const { return pos; }
    size_t getRemaining() const { return data.size() - pos; }
    size_t getSize() const { return data.size(); }
    bool atEnd() const { return pos >= data.size(); }
    const std::vector<uint8_t>& getData() const { return data; }

    uint8_t readU8();
    int32_t readI8() { return (int32_t) (int8_t) readU8(); }
    int32_t readI16();
    int32_t readI32();
    void skip (size_t count);

    /** An int32 length N then N bytes; N <= 0 gives an empty text. */
    juce::String readTextBlock();
    /** n bytes taken whole as a text: the length byte (kept as the first
        character) and up to that many following bytes, cut at a zero byte. */
    juce::String readFixedText (size_t n);

    /** Throws unless `count` records of at least `bytesEach` bytes can still
        follow; keeps hostile counts from allocating or looping without bound. */
    void requireRoom (int64_t count, int64_t bytesEach) const;

    /** Text from bytes up to the first zero: UTF-8 when valid, else read as
        Windows-1252, the usual 8-bit encoding of older tab files. */
    static juce::String decodeText (const uint8_t* bytes, size_t size);

private:
    std::vector<uint8_t> data;
    size_t pos = 0;
};
