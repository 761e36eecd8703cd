#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <utility>
#include <vector>

/** A database configuration's or tuning file's XML held as plain records:
    each element's tag, its attributes in document order and its child
    elements (a text child is an element with an empty tag whose one
    attribute "text" holds it), the same tree the framework's XML reader
    builds.

    The framework's reader pools every attribute name and links every node
    on its own; a library's configuration holds thousands of takes of twenty
    attributes each (a tuning file an entry per take), so building the
    loader's tree that way was the largest part of starting an instance.
    parse() reads the plain form these files take (elements, quoted
    attributes, the five named entities, comments, a declaration) in one
    pass and hands anything else to the framework's reader, so a document
    always gives the tree that reader would give. Loading thread. */
class KVDBConfigDocument
{
public:
    struct Element
    {
        std::string tag;
        std::vector<std::pair<std::string, std::string>> attributes;   // name and value, UTF-8
        std::vector<Element> children;

        /** The first attribute with this name (compared exactly), or empty text. */
        const std::string& operator[] (const char* name) const;

        /** The first child whose tag matches, ignoring case, or null. */
        const Element* firstChildNamed (const char* name) const;

        /** Integers and decimals read as the framework's strings read them. */
        int readInt (const char* name) const;
        juce::int64 readInt64 (const char* name) const;
        double readDecimal (const char* name) const;
    };

    /** Parses a UTF-8 document of size bytes (a zero byte ends it earlier);
        false where the framework's reader finds no document. */
    static bool parse (const void* data, size_t size, Element& root);

    /** The one-pass reader alone: false where it gives the document up to
        the framework's reader (or finds none). */
    static bool parsePlain (const void* data, size_t size, Element& root);

    /** The records of a tree the framework's reader built. */
    static void copy (const juce::XmlElement& source, Element& target);

private:
    class Reader;
};
