#include "engine/KVDBConfigDocument.h"
#include "presets/KVUserFileXml.h"

#include <cstring>
#include <iterator>

namespace
{
bool isXmlSpace (char c) { return c == ' ' || (c >= 9 && c <= 13); }

bool isXmlNameChar (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':'
           || c == '.';
}

bool configTextStartsWith (const char* text, size_t size, const char* prefix)
{
    const auto length = std::strlen (prefix);
    return size >= length && std::memcmp (text, prefix, length) == 0;
}
} // namespace

/** One pass over a plain document; any construct it does not take (text,
    CDATA, a DTD, numeric entities, names beyond ASCII, a malformed tag)
    makes it give up, and the framework's reader decides. */
class KVDBConfigDocument::Reader
{
public:
    explicit Reader (const char* text) : p (text) {}

    bool readDocument (Element& root) { return skipSpace() && readElement (root, 0); }

    /** Whether the framework's reader, given these bytes, reads them as the
        plain UTF-8 text this reader takes: no UTF-8 byte-order mark (the
        caller has ruled out UTF-16 and cut the text at a zero), valid UTF-8,
        and no processing instruction after the declaration (such a file is
        refused, since the framework's reader loops on it). */
    static bool isPlainText (const char* bytes, size_t size)
    {
        if (size == 0 || size > (size_t) KVUserFileXml::maxFileSize * 4 || configTextStartsWith (bytes, size, "\xEF\xBB\xBF")
            || ! juce::CharPointer_UTF8::isValidString (bytes, (int) size))
            return false;

        const char* body = bytes;
        const char* end = bytes + size;
        while (body < end && isXmlSpace (*body))
            ++body;
        if (body < end && (unsigned char) *body >= 0x80)
            return false;   // perhaps a wider blank, which the framework trims too
        const auto bodySize = (size_t) (end - body);
        size_t from = 0;
        if (configTextStartsWith (body, bodySize, "<?"))
            if (const auto* close = static_cast<const char*> (memmem (body, bodySize, "?>", 2)))
                from = (size_t) (close - body);
        return memmem (body + from, bodySize - from, "<?", 2) == nullptr;
    }

private:
    static constexpr int maxDepth = 32;
    // An element's attributes as they are read: its children follow them.
    std::vector<std::pair<std::string, std::string>> pending;
    const char* p;

    /** Skips blanks, comments and processing instructions; false at the end
        of the text or in one left open. */
    bool skipSpace()
    {
        for (;;)
        {
            while (isXmlSpace (*p))
                ++p;
            if (*p == 0)
                return false;
            if (p[0] == '<' && p[1] == '!' && p[2] == '-' && p[3] == '-')
            {
                const char* close = std::strstr (p + 4, "-->");
                if (close == nullptr)
                    return false;
                p = close + 3;
                continue;
            }
            if (p[0] == '<' && p[1] == '?')
            {
                const char* close = std::strstr (p + 2, "?>");
                if (close == nullptr)
                    return false;
                p = close + 2;
                continue;
            }
            return true;
        }
    }

    bool readName (std::string& name)
    {
        const char* start = p;
        while (isXmlNameChar (*p))
            ++p;
        name.assign (start, p);
        return p != start;
    }

    bool readElement (Element& element, int depth)
    {
        pending.clear();
        if (depth > maxDepth || *p != '<')
            return false;
        ++p;
        if (! readName (element.tag))
            return false;
        for (;;)
        {
            if (! skipSpace())
                return false;
            if (p[0] == '/' && p[1] == '>')
            {
                p += 2;
                takePending (element);
                return true;
            }
            if (*p == '>')
            {
                ++p;
                takePending (element);
                return readChildren (element, depth);
            }
            std::string name, value;
            if (! readName (name) || ! skipSpace() || *p != '=')
                return false;
            ++p;
            if (! skipSpace() || ! readQuoted (value))
                return false;
            pending.emplace_back (std::move (name), std::move (value));
        }
    }

    /** Gives the element the attributes read for it, in one allocation. */
    void takePending (Element& element)
    {
        element.attributes.assign (std::make_move_iterator (pending.begin()), std::make_move_iterator (pending.end()));
        pending.clear();
    }

    bool readChildren (Element& element, int depth)
    {
        for (;;)
        {
            if (! skipSpace() || *p != '<' || p[1] == '!')
                return false;
            if (p[1] == '/')
            {
                // The framework's reader takes any closing tag as this element's.
                const char* close = std::strchr (p, '>');
                if (close == nullptr)
                    return false;
                p = close + 1;
                return true;
            }
            element.children.emplace_back();
            if (! readElement (element.children.back(), depth + 1))
                return false;
        }
    }

    bool readQuoted (std::string& value)
    {
        const char quote = *p;
        if (quote != '"' && quote != '\'')
            return false;
        ++p;
        for (;;)
        {
            const char* start = p;
            while (*p != quote && *p != '&' && *p != 0)
                ++p;
            value.append (start, p);
            if (*p == quote)
            {
                ++p;
                return true;
            }
            if (*p == 0 || ! readEntity (value))
                return false;
        }
    }

    bool readEntity (std::string& value)
    {
        static constexpr std::pair<const char*, char> entities[] = {
            { "amp;", '&' }, { "quot;", '"' }, { "apos;", '\'' }, { "lt;", '<' }, { "gt;", '>' }
        };
        for (const auto& [name, character] : entities)
        {
            const auto length = std::strlen (name);
            size_t matched = 0;
            while (matched < length && juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) p[1 + matched]) == name[matched])
                ++matched;
            if (matched == length)
            {
                value += character;
                p += 1 + length;
                return true;
            }
        }
        return false;
    }
};

const std::string& KVDBConfigDocument::Element::operator[] (const char* name) const
{
    static const std::string none;
    const auto length = std::strlen (name);
    for (const auto& attribute : attributes)
        if (attribute.first.size() == length && std::memcmp (attribute.first.data(), name, length) == 0)
            return attribute.second;
    return none;
}

const KVDBConfigDocument::Element* KVDBConfigDocument::Element::firstChildNamed (const char* name) const
{
    for (const auto& child : children)
        if (juce::String (child.tag).equalsIgnoreCase (name))
            return &child;
    return nullptr;
}

int KVDBConfigDocument::Element::readInt (const char* name) const
{
    return juce::CharPointer_UTF8 ((*this)[name].c_str()).getIntValue32();
}

juce::int64 KVDBConfigDocument::Element::readInt64 (const char* name) const
{
    return juce::CharPointer_UTF8 ((*this)[name].c_str()).getIntValue64();
}

double KVDBConfigDocument::Element::readDecimal (const char* name) const
{
    return juce::CharPointer_UTF8 ((*this)[name].c_str()).getDoubleValue();
}

bool KVDBConfigDocument::parse (const void* data, size_t size, Element& root)
{
    root = {};
    if (data == nullptr || size == 0)
        return false;

    if (parsePlain (data, size, root))
        return true;

    root = {};
    auto parsed = KVUserFileXml::parseBytes (data, size);
    if (parsed == nullptr)
        return false;
    copy (*parsed, root);
    return true;
}

bool KVDBConfigDocument::parsePlain (const void* data, size_t size, Element& root)
{
    root = {};
    if (data == nullptr || size == 0)
        return false;

    const auto* bytes = static_cast<const char*> (data);
    if (configTextStartsWith (bytes, size, "\xFF\xFE") || configTextStartsWith (bytes, size, "\xFE\xFF"))
        return false;   // UTF-16
    const auto* zero = static_cast<const char*> (std::memchr (bytes, 0, size));
    if (zero != nullptr)
        size = (size_t) (zero - bytes);
    if (! Reader::isPlainText (bytes, size))
        return false;

    // The reader needs the zero that ends the text: bytes that hold one are
    // read where they are (a configuration is large).
    std::string copied;
    if (zero == nullptr)
        copied.assign (bytes, size);
    if (Reader (zero != nullptr ? bytes : copied.c_str()).readDocument (root))
        return true;
    root = {};
    return false;
}

void KVDBConfigDocument::copy (const juce::XmlElement& source, Element& target)
{
    target.tag = source.getTagName().toStdString();
    target.attributes.clear();
    target.children.clear();
    for (int i = 0; i < source.getNumAttributes(); ++i)
        target.attributes.emplace_back (source.getAttributeName (i).toStdString(), source.getAttributeValue (i).toStdString());
    for (auto* child : source.getChildIterator())
    {
        target.children.emplace_back();
        copy (*child, target.children.back());
    }
}
