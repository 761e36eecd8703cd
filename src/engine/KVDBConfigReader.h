#pragma once

#include "engine/KVDBConfigDocument.h"

#include <juce_core/juce_core.h>

#include <memory>

/** Reads a database configuration file: base-64 text in the framework's
    memory-block form ("<byte length>." then six bits per character from the
    alphabet ".", "A".."Z", "a".."z", "0".."9", "+") that decodes to a UTF-8
    XML document whose root is "DBConfigs".

    The document is decoded and parsed in memory: no temporary file is
    written, so concurrent loaders (several processes of one host included)
    cannot disturb each other. Loading thread. */
class KVDBConfigReader
{
public:
    enum class Status
    {
        ok,
        missingFile,   // empty path, no such file, or a folder
        unreadable,    // the file exists but cannot be read
        badDocument    // not base-64, not XML, or the root is not DBConfigs
    };

    /** Largest configuration file accepted; real ones are a few megabytes. */
    static constexpr juce::int64 maxFileBytes = 64 * 1024 * 1024;

    /** Decodes base-64 text; false for text without a length and ".", or whose
        stated length is negative or larger than its characters can hold. */
    static bool decode (const juce::String& text, juce::MemoryBlock& result);

    /** Encodes a document as the configuration file's text. */
    static juce::String encode (const juce::String& xmlText);

    /** Reads, decodes and parses the file; the document is returned only for ok. */
    static Status read (const juce::String& path, std::unique_ptr<juce::XmlElement>& document);

    /** The same, as plain records (the loader's form): the same statuses and
        the same tree as the framework's document. */
    static Status read (const juce::String& path, KVDBConfigDocument::Element& document);

private:
    static Status readDecoded (const juce::String& path, juce::MemoryBlock& decoded);
    static bool decodeAscii (const char* text, size_t count, juce::MemoryBlock& result);
};
