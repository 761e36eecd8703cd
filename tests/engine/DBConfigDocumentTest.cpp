/*
 * Holds the sample library's own configuration reading against the framework's. Each text is
 * parsed once by the framework's XML reader, whose tree is copied into plain records, and once by
 * the reader under test; the two trees are then compared node by node. The same comparison is made
 * for raw text, for encoded configuration files with odd bytes, and for the base64 decoding
 * beneath them. Several tables also state the expected outcome, so two readers that fail alike do
 * not pass unnoticed.
 */
#include "SamplePoolFixture.h"

#include "engine/KVDBConfigDocument.h"
#include "engine/KVDBConfigReader.h"
#include "engine/KVDBConfigWriter.h"
#include "presets/KVUserFileXml.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
/** The records the framework's reader gives for these bytes; false when it finds no document. */
bool frameworkRecords (const std::string& text, KVDBConfigDocument::Element& records)
{
    // On failure records is left untouched. The first test relies on this, as it compares the
    // still empty expected tree with what a refused parse leaves behind.
    auto parsed = KVUserFileXml::parseBytes (text.data(), text.size());
    if (parsed == nullptr)
        return false;
    KVDBConfigDocument::copy (*parsed, records);
    return true;
}

/** Where two trees first differ, or empty when they are the same. */
std::string firstDifference (const KVDBConfigDocument::Element& a, const KVDBConfigDocument::Element& b,
                             const std::string& at = "/")
{
    // Compares tag, attributes and number of children before going deeper. The count has to come
    // before the loop, which indexes both child lists with the same i.
    if (a.tag != b.tag)
        return at + ": tag '" + a.tag + "' against '" + b.tag + "'";
    if (a.attributes != b.attributes)
        return at + a.tag + ": attributes differ";
    if (a.children.size() != b.children.size())
        return at + a.tag + ": " + std::to_string (a.children.size()) + " children against "
               + std::to_string (b.children.size());
    // Each level adds its tag and the child's index to the path, so a wrong tag on the second
    // child of a root R is reported at /R/1/. The search stops at the first difference, depth
    // first.
    for (size_t i = 0; i < a.children.size(); ++i)
        if (auto d = firstDifference (a.children[i], b.children[i], at + a.tag + "/" + std::to_string (i) + "/"); ! d.empty())
            return d;
    return {};
}

/** A configuration as the library generator writes it, with names that
    need entities and a packed file name beyond ASCII. */
KVDBConfigWriter writtenConfig()
{
    KVDBConfigWriter config ("KGRTFg");
    config.addCompactFile ("KGRTFg-1.kvp");
    config.addCompactFile ("Doppel & \"Co\".kvp");
    config.addGroup ({ 84, "Sus", 0.002, 1.5, -6.25, 0.3 });
    config.addGroup ({ 13, "Slide <Up> & 'Down'", 0.0, 0.0, 0.0, 0.0 });
    config.addCycle ({ 1, 84, 40, 44, 1, 127, 0 });
    config.addCycle ({ 2, 13, 45, 45, 64, 127, 1 });
    for (int take = 1; take <= 3; ++take)
    {
        KVDBConfigWriter::Sample s;
        s.sampleId = 100 + take;
        // Take 3 names the second group and, below, cycle 2, which belongs to that group's id 13;
        // takes 1 and 2 stay with group 84 and cycle 1. The references therefore agree throughout
        // the document.
        s.groupName = take == 3 ? "Slide <Up> & 'Down'" : "Sus";
        s.rootNote = 40;
        // Too large for 32 bits, so a position cut to an int anywhere on the way would change the
        // text.
        s.endSamplePos = 123456789012LL;
        s.gain = 0.7071;
        s.tune = -12;
        s.cycleGroupId = take == 3 ? 2 : 1;
        s.cycle = take;
        s.compactFileName = "KGRTFg-1.kvp";
        s.offset = 4096 * take;
        config.addSample (s);
    }
    return config;
}
} // namespace

// Wherever the one-pass reader answers, it gives the framework's tree; what
// it gives up the framework reads, so a configuration always loads as it did.
TEST (DBConfigDocument, ReadsEveryDocumentAsTheFrameworkReadsIt)
{
    // plain states whether the one-pass reader must take the text itself. Where it is false, that
    // reader has to decline, whether or not the framework can make a document of the text. The
    // last entry gives its length, 10 characters, a zero byte and 4 more, because a string built
    // from the literal alone would stop at the zero.
    const struct { const char* name; std::string text; bool plain; } cases[] = {
        { "generated", writtenConfig().getDocument().toString (KVUserFileXml::getWriteFormat()).toStdString(), true },
        { "one line", "<DBConfigs DBName=\"A\"><GroupConfigs><G GroupID=\"1\" Name=\"x\"/></GroupConfigs></DBConfigs>", true },
        { "single quotes and blanks", "<DBConfigs  DBName = 'A'\r\n\tOther=\"q'q\" >\r\n <S a='1' b=\"2\"/>\n</DBConfigs>", true },
        { "named entities in any case", "<R v=\"&amp;&lt;&gt;&quot;&apos;&AMP;&Lt;x\"/>", true },
        { "comments between and inside tags", "<!-- a --><R <!-- b --> a=\"1\"><!--c--><S/><!-- d --></R>", true },
        { "declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<R a=\"1\"/>", true },
        { "leading blanks before the declaration", "  \n<?xml version=\"1.0\"?><R/>", true },
        { "values beyond ASCII", "<R name=\"D\xc3\xb6ppel \xe2\x82\xac\"/>", true },
        { "repeated attribute", "<R a=\"1\" a=\"2\"/>", true },
        { "deeper elements", "<R><A><B><C x=\"1\"/></B></A><D/></R>", true },
        { "any closing tag closes", "<R><A></B><C/></R>", true },
        { "trailing text after the root", "<R a=\"1\"/> trailing <junk", true },
        { "line ends inside a value", "<R a=\"one\r\ntwo\"/>", true },
        { "text child", "<R><A/>some text<B/></R>", false },
        { "CDATA child", "<R><![CDATA[<raw>]]><A/></R>", false },
        { "numeric entity", "<R a=\"&#65;&#x42;\"/>", false },
        { "unknown entity", "<R a=\"&nbsp;\"/>", false },
        { "DTD", "<!DOCTYPE R [ <!ENTITY e \"v\"> ]><R a=\"1\"/>", false },
        { "name beyond ASCII", "<R \xc3\xa9t\xc3\xa9=\"1\"/>", false },
        { "UTF-8 byte-order mark", "\xEF\xBB\xBF<R a=\"1\"/>", false },
        { "gap after the opening bracket", "< R a=\"1\"/>", false },
        { "unquoted value", "<R a=1 b=\"2\"/>", false },
        { "missing equals", "<R a \"1\"/>", false },
        { "truncated tag", "<R a=\"1\"", false },
        { "unclosed element", "<R><A/>", false },
        { "unclosed value", "<R a=\"1/>", false },
        { "unclosed comment", "<R><!-- open </R>", false },
        { "processing instruction after the declaration", "<?xml version=\"1.0\"?><R><?pi x?></R>", false },
        { "processing instruction without a declaration", "<R a=\"<?\"/>", false },
        { "not XML", "just some text, no markup", false },
        { "blanks only", " \r\n\t ", false },
        { "invalid UTF-8", "<R a=\"\xff\xfe\"/>", false },
        { "zero byte ends the text", std::string ("<R a=\"1\"/>\0<S/>", 15), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KVDBConfigDocument::Element expected, plain, read;
        const bool frameworkReads = frameworkRecords (c.text, expected);
        const bool plainReads = KVDBConfigDocument::parsePlain (c.text.data(), c.text.size(), plain);
        EXPECT_EQ (plainReads, c.plain) << "whether the one-pass reader takes the document";
        if (plainReads)
        {
            // The one-pass reader may not accept a text that the framework refuses; without a
            // framework tree the comparison below would mean nothing.
            ASSERT_TRUE (frameworkReads);
            EXPECT_EQ (firstDifference (plain, expected), "");
        }
        // parse is the entry with the fallback, so unlike parsePlain it must agree with the
        // framework on every case. The trees are compared after a refusal too, which means a
        // failed parse has to leave read as an empty element.
        ASSERT_EQ (KVDBConfigDocument::parse (c.text.data(), c.text.size(), read), frameworkReads);
        EXPECT_EQ (firstDifference (read, expected), "");
    }
}

// The loader's reading of a configuration file gives the same statuses and
// tree as the document the framework reads from it.
TEST (DBConfigDocument, ReadingAFileGivesTheFrameworksTree)
{
    const auto folder = samplepool_test::instrumentFolder();
    const auto file = folder.getChildFile ("Records_DBConfig.cf");
    ASSERT_TRUE (writtenConfig().write (file));

    std::unique_ptr<juce::XmlElement> document;
    KVDBConfigDocument::Element records, expected;
    // The two overloads read the same file, one into an XML document and the other straight into
    // records. Copying the document into records makes them comparable.
    ASSERT_EQ (KVDBConfigReader::read (file.getFullPathName(), document), KVDBConfigReader::Status::ok);
    ASSERT_EQ (KVDBConfigReader::read (file.getFullPathName(), records), KVDBConfigReader::Status::ok);
    KVDBConfigDocument::copy (*document, expected);
    EXPECT_EQ (firstDifference (records, expected), "");
    const auto* groups = records.firstChildNamed ("groupconfigs");
    ASSERT_NE (groups, nullptr);
    // Groups keep the order in which they were written: index 0 is Sus and index 1 the name with
    // entities, which must come back decoded.
    ASSERT_EQ (groups->children.size(), 2u);
    EXPECT_EQ (groups->children[1]["Name"], "Slide <Up> & 'Down'");
    EXPECT_DOUBLE_EQ (groups->children[0].readDecimal ("Sustain"), -6.25);

    // No status is listed here; the two overloads only have to agree. TextRoot has a text child,
    // which the one-pass reader declines in the table above, so that file goes through the
    // fallback.
    const struct { const char* name; juce::String text; } others[] = {
        { "NotBase64", "this is not base sixty-four" },
        { "NotXml", KVDBConfigReader::encode ("just some text, no markup") },
        { "WrongRoot", KVDBConfigReader::encode ("<Other DBName=\"WrongRoot\"/>") },
        { "TextRoot", KVDBConfigReader::encode ("<DBConfigs DBName=\"T\">text<GroupConfigs/></DBConfigs>") },
    };
    for (const auto& c : others)
    {
        SCOPED_TRACE (c.name);
        const auto other = folder.getChildFile (juce::String (c.name) + "_DBConfig.cf");
        ASSERT_TRUE (other.replaceWithText (c.text));
        const auto frameworkStatus = KVDBConfigReader::read (other.getFullPathName(), document);
        EXPECT_EQ (KVDBConfigReader::read (other.getFullPathName(), records), frameworkStatus);
        // Trees are compared only after a successful read, since otherwise document need not hold
        // one that belongs to this file.
        if (frameworkStatus == KVDBConfigReader::Status::ok)
        {
            KVDBConfigDocument::copy (*document, expected);
            EXPECT_EQ (firstDifference (records, expected), "");
        }
    }
    EXPECT_EQ (KVDBConfigReader::read (folder.getChildFile ("Absent_DBConfig.cf").getFullPathName(), records),
               KVDBConfigReader::Status::missingFile);

    // Files as bytes: a byte-order mark, text ending at a zero byte, text
    // that is not ASCII, a single byte and an empty file read as their text
    // (as the framework makes it from the file) decodes and parses.
    const auto encoded = KVDBConfigReader::encode (writtenConfig().getDocument().toString (KVUserFileXml::getWriteFormat()));
    // The byte count leaves out the string's closing zero, so the images contain a zero byte only
    // where one is put in below.
    const auto ascii = [] (const juce::String& text) { return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); };
    auto withMark = ascii (encoded);
    withMark.insert ("\xef\xbb\xbf", 3, 0);
    auto cutByZero = ascii (encoded);
    // The text ends at the zero byte, so only its first 60 bytes count and most of the document is
    // lost. That is why the table calls it unreadable.
    cutByZero.insert ("\0", 1, 60);
    auto endedByZero = ascii (encoded);
    // Here the zero byte follows the complete text, so nothing is lost, and the invalid byte
    // behind it must not be looked at.
    endedByZero.append ("\0\xff", 2);
    auto accented = ascii (encoded);
    // A two-byte UTF-8 character in the middle of the encoded data. The document must still read,
    // so the decoder has to pass over it without shifting the characters that follow.
    accented.insert ("\xc3\xa9", 2, 40);
    // readable fixes the outcome apart from the comparison with the framework. The single
    // character 0 fails for want of the dot that ends the length; the decoder test below accepts 0
    // with a dot.
    const struct { const char* name; juce::MemoryBlock bytes; bool readable; } images[] = {
        { "Marked", withMark, true }, { "CutByZero", cutByZero, false }, { "EndedByZero", endedByZero, true },
        { "Accented", accented, true }, { "OneByte", ascii ("0"), false }, { "Empty", {}, false },
    };
    for (const auto& c : images)
    {
        SCOPED_TRACE (c.name);
        const auto other = folder.getChildFile (juce::String (c.name) + "_DBConfig.cf");
        // (writing no bytes would delete the file)
        ASSERT_TRUE (c.bytes.isEmpty() ? other.deleteFile() && other.create().wasOk()
                                       : other.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        juce::MemoryBlock decoded;
        std::unique_ptr<juce::XmlElement> fromText;
        // The reference path: the file as text, decoded, then parsed. fromText stays null when
        // decoding fails, gives no bytes or gives no XML, and the reader's status must be ok
        // exactly when it is set.
        if (KVDBConfigReader::decode (other.loadFileAsString(), decoded) && ! decoded.isEmpty())
            fromText = KVUserFileXml::parseBytes (decoded.getData(), decoded.getSize());
        const auto status = KVDBConfigReader::read (other.getFullPathName(), records);
        EXPECT_EQ (status == KVDBConfigReader::Status::ok, fromText != nullptr);
        EXPECT_EQ (status == KVDBConfigReader::Status::ok, c.readable);
        EXPECT_EQ (KVDBConfigReader::read (other.getFullPathName(), document), status);
        if (fromText != nullptr)
        {
            KVDBConfigDocument::copy (*fromText, expected);
            EXPECT_EQ (firstDifference (records, expected), "");
        }
    }
}

// The decoder gives the framework's bytes for every text it accepts: whole
// and cut lengths, line ends, characters outside the alphabet.
TEST (DBConfigReader, DecodesAsTheFrameworkDecodes)
{
    // A fixed seed gives the same bytes in every run, so a failing text can be produced again.
    std::mt19937 random (7);
    // fitsItsLength marks texts the decoder must accept. The others may be refused, but once
    // accepted they too must match the framework.
    struct Text { juce::String text; bool fitsItsLength; };
    std::vector<Text> texts;
    // One, two and three bytes are 8, 16 and 24 bits, and only the last fills whole characters of
    // six bits. The small sizes therefore cover every kind of ending, and the large ones long
    // runs.
    for (const int bytes : { 1, 2, 3, 4, 5, 64, 1000, 4099 })
    {
        juce::MemoryBlock block ((size_t) bytes);
        for (size_t i = 0; i < block.getSize(); ++i)
            block[i] = (char) (random() & 0xff);
        const auto text = block.toBase64Encoding();
        // The encoded form is the byte count, a dot and the characters. Cutting at the first dot
        // matters, because the alphabet itself contains a dot.
        const auto body = text.fromFirstOccurrenceOf (".", false, false);
        texts.push_back ({ text, true });
        // Line ends go in after 12 and 40 characters. For the shortest texts the later pieces are
        // empty, so the line ends simply trail the data.
        texts.push_back ({ text.substring (0, 12) + "\r\n" + text.substring (12, 40) + "\n" + text.substring (40), true });
        // 5 bytes become a stated length of 2 with the characters of all 5, and 1 byte becomes 0.
        // The stated length decides, and the surplus characters are ignored.
        texts.push_back ({ juce::String (bytes / 2) + "." + body, true });   // a shorter length
        // Characters between "+" and "z" outside the alphabet count as zeros
        // (the stated length may then no longer fit the alphabet's characters).
        texts.push_back ({ " " + juce::String (bytes) + " ." + body.replace ("A", "-").replace ("z", ","), false });
    }
    texts.push_back ({ "0.", true });
    // The slash and the colon lie between + and z but outside the alphabet. Six characters carry
    // 36 bits, more than the 16 needed for two bytes, so the text still fits its length.
    texts.push_back ({ "2.AB/C:D", true });

    for (const auto& [text, fitsItsLength] : texts)
    {
        juce::MemoryBlock ours, framework;
        const bool decoded = KVDBConfigReader::decode (text, ours);
        if (fitsItsLength)
            ASSERT_TRUE (decoded) << text.substring (0, 40);
        if (! decoded)
            continue;
        // Whatever our decoder accepts the framework must accept as well, and the blocks are then
        // compared in size and content.
        ASSERT_TRUE (framework.fromBase64Encoding (text));
        EXPECT_EQ (ours, framework) << text.substring (0, 40);
    }
}
