#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Helpers shared by the readers and writers of the user files (chord banks,
    strum patterns, riffs, effect, amplifier and instrument presets). */
class KVUserFileXml
{
public:
    /** JUCE's default XML text format: UTF-8 declaration, CR LF line ends,
        start tags wrapped at 60 columns. */
    static juce::XmlElement::TextFormat getWriteFormat();

    /** Writes the element to the file through a temporary file, so a failed
        write never leaves half a file behind; true when the file was written. */
    static bool writeToFile (const juce::XmlElement& element, const juce::File& file);

    /** No user file comes near this size; a larger file is not read at all. */
    static constexpr juce::int64 maxFileSize = 16 * 1024 * 1024;

    /** Parses a whole document; null for a missing, unreadable, oversized or non-XML file. */
    static std::unique_ptr<juce::XmlElement> readFromFile (const juce::File& file);

    /** Parses a document from bytes; null unless they are well-formed UTF-8
        (the framework's parser steps past the end of a cut-off character). */
    static std::unique_ptr<juce::XmlElement> parseBytes (const void* data, size_t size);

    /** The integer of an attribute read like atoi: leading blanks, an optional
        sign, the digits up to the first other character; 0 without digits.
        The fallback when the attribute is absent. Never overflows. */
    static int readInt (const juce::XmlElement& element, const juce::String& attribute, int fallback);
    static int parseInt (const juce::String& text);

    /** readInt of a number the file counts from 1 (slots, steps, positions),
        returned counted from 0; the fallback is counted from 1 too. The most
        negative number stays itself instead of overflowing: still out of range. */
    static int readIndexFromOne (const juce::XmlElement& element, const juce::String& attribute, int fallback);

    /** A double read like strtod: 0 when the text does not start with a number;
        texts that would give infinity or NaN read as 0. */
    static double parseDouble (const juce::String& text);

    /** The index of the attribute's text in the table (exact), or the fallback
        when the attribute is absent or not in the table. */
    static int readIndex (const juce::XmlElement& element, const juce::String& attribute,
                          const juce::String* table, int size, int fallback);
    static int readIndex (const juce::XmlElement& element, const juce::String& attribute,
                          const juce::StringArray& table, int size, int fallback);

    /** True when a name read from a file can serve as a file name inside its
        folder: not empty, not "." or "..", no path separator, no control character. */
    static bool isSafeFileName (const juce::String& name);

    /** The file folder/name.extension, or an invalid file when the name is not
        safe (so a name from outside never addresses a file outside the folder). */
    static juce::File getFileInFolder (const juce::String& folder, const juce::String& name,
                                       const juce::String& extension);
};
