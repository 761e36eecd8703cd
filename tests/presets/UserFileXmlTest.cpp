#include "engine/KVDBConfigReader.h"
#include "presets/KVUserFileXml.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{
juce::File writeBytes (const char* name, const std::string& bytes)
{
    auto file = TestFolders::getRoot().getChildFile (name);
    EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    return file;
}
} // namespace

// The framework's parser steps past the end of text that stops inside a
// UTF-8 character, reading beyond the buffer or running on for good.
TEST (UserFileXml, TextCutOffInsideACharacterIsRefused)
{
    const std::string cases[] = {
        "<Riff Name=\"a\">\xF0",
        "<Chords>\xE2\x82",
        "<Pattern><Note/>\xC3",
        "<Infos a=\"\xF0\x9F\x98\"/>",
        std::string ("<a>\xFF</a>"),
        std::string ("\xEF\xBB\xBF"),   // a byte-order mark and nothing else
    };
    for (const auto& bytes : cases)
    {
        EXPECT_EQ (KVUserFileXml::parseBytes (bytes.data(), bytes.size()), nullptr) << bytes;
        EXPECT_EQ (KVUserFileXml::readFromFile (writeBytes ("cut.xml", bytes)), nullptr) << bytes;
    }
}

TEST (UserFileXml, WellFormedTextStillReads)
{
    const std::string cases[] = {
        "<Riff Name=\"caf\xC3\xA9 \xF0\x9F\x8E\xB8\"/>",
        "\xEF\xBB\xBF<Riff Name=\"bom\"/>",
        std::string ("\xFF\xFE<\0R\0i\0f\0f\0/\0>\0", 16),
    };
    for (const auto& bytes : cases)
    {
        auto xml = KVUserFileXml::readFromFile (writeBytes ("good.xml", bytes));
        ASSERT_NE (xml, nullptr) << bytes;
        EXPECT_EQ (xml->getTagName(), "Riff");
    }
}

TEST (UserFileXml, DatabaseConfigurationCutOffInsideACharacterIsABadDocument)
{
    const std::string text = "<DBConfigs DBName=\"Cut\">\xF0";
    const auto file = writeBytes ("Cut_DBConfig.cf", juce::MemoryBlock (text.data(), text.size()).toBase64Encoding().toStdString());
    std::unique_ptr<juce::XmlElement> document;
    EXPECT_EQ (KVDBConfigReader::read (file.getFullPathName(), document), KVDBConfigReader::Status::badDocument);
    EXPECT_EQ (document, nullptr);
}

// A processing instruction among an element's children, before text, sends
// the framework's parser round for ever.
TEST (UserFileXml, InstructionsAfterTheDeclarationAreRefused)
{
    const std::string cases[] = {
        "<?xml version=\"1.0\"?>\r\n<Chords><?xml version=\"1.0\"?>x</Chords>",
        "<Infos><SampleInfo><?x?>text</SampleInfo></Infos>",
        "<?xml version=\"1.0\"",
    };
    for (const auto& bytes : cases)
        EXPECT_EQ (KVUserFileXml::parseBytes (bytes.data(), bytes.size()), nullptr) << bytes;
    const std::string declared = "\r\n <?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Chords Key=\"G\"/>";
    ASSERT_NE (KVUserFileXml::parseBytes (declared.data(), declared.size()), nullptr);
}

// Slots, steps and positions are counted from 1 in the files: the count down
// to an index must not overflow at the most negative number a file can give.
TEST (UserFileXml, NumbersCountedFromOneBecomeIndicesWithoutOverflow)
{
    const struct { const char* text; int fallback; int index; } cases[] = {
        { "1", 0, 0 },
        { "24", 0, 23 },
        { "0", 0, -1 },
        { "-5", 0, -6 },
        { "-2147483648", 0, std::numeric_limits<int>::min() },
        { "-99999999999", 0, std::numeric_limits<int>::min() },
        { "99999999999", 0, std::numeric_limits<int>::max() - 1 },
        { nullptr, 1, 0 },
        { nullptr, 0, -1 },
    };
    for (const auto& c : cases)
    {
        juce::XmlElement element ("Chord");
        if (c.text != nullptr)
            element.setAttribute ("ID", c.text);
        EXPECT_EQ (KVUserFileXml::readIndexFromOne (element, "ID", c.fallback), c.index) << (c.text != nullptr ? c.text : "absent");
    }
}
