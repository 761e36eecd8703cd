/*
 * Reads and writes user files as XML and converts their attribute text into numbers, table indices
 * and file names. readFromFile loads the bytes and leaves the checks on their content to
 * parseBytes, which screens them before JUCE's parser runs. The number readers build on parseInt
 * and parseDouble, which give a usable value for any text, so callers only need to check ranges.
 * The functions share no state.
 */
#include "presets/KVUserFileXml.h"

#include <cmath>
#include <cstring>
#include <limits>

juce::XmlElement::TextFormat KVUserFileXml::getWriteFormat()
{
    juce::XmlElement::TextFormat format;
    format.lineWrapLength = 60;
    format.newLineChars = "\r\n";
    return format;
}

bool KVUserFileXml::writeToFile (const juce::XmlElement& element, const juce::File& file)
{
    // The parent folder must already exist; it is not created here.
    if (file == juce::File() || file.isDirectory() || ! file.getParentDirectory().isDirectory())
        return false;

    // The temporary file lies beside the target and replaces it only after a complete write. Its
    // destructor removes it if the write fails.
    juce::TemporaryFile temp (file);
    if (! element.writeTo (temp.getFile(), getWriteFormat()))
        return false;
    return temp.overwriteTargetFileWithTemporary();
}

std::unique_ptr<juce::XmlElement> KVUserFileXml::readFromFile (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > maxFileSize)
        return nullptr;
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return nullptr;
    return parseBytes (bytes.getData(), bytes.getSize());
}

std::unique_ptr<juce::XmlElement> KVUserFileXml::parseBytes (const void* data, size_t size)
{
    // The upper limit, 64 MiB, also keeps the casts of size to int below in range.
    if (data == nullptr || size == 0 || size > (size_t) maxFileSize * 4)
        return nullptr;
    const auto* bytes = static_cast<const uint8_t*> (data);
    // A UTF-16 byte-order mark of either byte order skips the UTF-8 checks, since zero bytes are
    // normal in such text.
    const bool utf16 = size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF));
    if (! utf16)
    {
        // The text ends at a zero byte, as the parser would read it; what
        // follows could hold anything the check below has not seen.
        const auto* zero = std::memchr (data, 0, size);
        if (zero != nullptr)
            size = (size_t) (static_cast<const uint8_t*> (zero) - bytes);
        if (size == 0 || ! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (data), (int) size))
            return nullptr;
        // A byte-order mark with nothing after it: the framework's conversion
        // would read the byte past the buffer to see that the text is empty.
        if (size == 3 && juce::CharPointer_UTF8::isByteOrderMark (data))
            return nullptr;
    }
    const auto text = juce::String::createStringFromData (data, (int) size);
    // The framework's parser loops for ever on a processing instruction that
    // stands among an element's children before text; no file of ours holds
    // one after the declaration.
    const auto body = text.trimStart();
    const int declarationEnd = body.startsWith ("<?") ? body.indexOf ("?>") : -1;
    // The search starts at the end of the declaration, or at 0 when there is none. A declaration
    // that is never closed is therefore found itself and rejected, as is "<?" inside a comment.
    if (body.indexOf (juce::jmax (0, declarationEnd), "<?") >= 0)
        return nullptr;
    return juce::parseXML (text);
}

int KVUserFileXml::parseInt (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (p.isWhitespace())
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    long long value = 0;
    while (p.isDigit())
    {
        value = value * 10 + (*p - '0');
        // The value is held at one above the int maximum, so long digit runs cannot overflow.
        // Negated, that is exactly the int minimum; a positive one is lowered to the maximum
        // below.
        if (value > std::numeric_limits<int>::max())
            value = (long long) std::numeric_limits<int>::max() + 1;
        ++p;
    }

    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max())
        value = std::numeric_limits<int>::max();
    return (int) value;
}

int KVUserFileXml::readInt (const juce::XmlElement& element, const juce::String& attribute, int fallback)
{
    if (! element.hasAttribute (attribute))
        return fallback;
    return parseInt (element.getStringAttribute (attribute));
}

int KVUserFileXml::readIndexFromOne (const juce::XmlElement& element, const juce::String& attribute, int fallback)
{
    const int number = readInt (element, attribute, fallback);
    // "3" gives 2, and a missing attribute with fallback 0 gives -1, which callers can reject as
    // out of range.
    return number == std::numeric_limits<int>::min() ? number : number - 1;
}

double KVUserFileXml::parseDouble (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (p.isWhitespace())
        ++p;
    // Text starting with a letter, such as "nan", ends here; a result that is not finite is caught
    // after the conversion.
    if (! (p.isDigit() || *p == '-' || *p == '+' || *p == '.'))
        return 0.0;

    const double value = juce::CharacterFunctions::readDoubleValue (p);
    return std::isfinite (value) ? value : 0.0;
}

int KVUserFileXml::readIndex (const juce::XmlElement& element, const juce::String& attribute,
                              const juce::String* table, int size, int fallback)
{
    if (! element.hasAttribute (attribute))
        return fallback;
    const auto text = element.getStringAttribute (attribute);
    // The caller vouches for size here, as a plain pointer carries no length. The first of equal
    // entries wins.
    for (int i = 0; i < size; ++i)
        if (table[i] == text)
            return i;
    return fallback;
}

int KVUserFileXml::readIndex (const juce::XmlElement& element, const juce::String& attribute,
                              const juce::StringArray& table, int size, int fallback)
{
    if (! element.hasAttribute (attribute))
        return fallback;
    const auto text = element.getStringAttribute (attribute);
    // A size larger than the array is cut to its length.
    for (int i = 0; i < juce::jmin (size, table.size()); ++i)
        if (table[i] == text)
            return i;
    return fallback;
}

bool KVUserFileXml::isSafeFileName (const juce::String& name)
{
    // Both kinds of slash are refused on every platform, so a file made on one system is judged
    // alike on another.
    if (name.isEmpty() || name == "." || name == ".." || name.containsAnyOf ("/\\"))
        return false;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return false;
    return true;
}

juce::File KVUserFileXml::getFileInFolder (const juce::String& folder, const juce::String& name,
                                           const juce::String& extension)
{
    // An invalid File is returned for a relative folder too, so callers must check the result
    // before using it.
    if (! isSafeFileName (name) || ! juce::File::isAbsolutePath (folder))
        return {};
    return juce::File (folder).getChildFile (name + "." + extension);
}
