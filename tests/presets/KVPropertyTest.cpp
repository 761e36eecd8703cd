/*
 * Checks KVProperty, which reads and writes single keys in per-application plist files. Each test
 * puts a known text in place with writeSettings, calls readKey or setKey, and looks at the
 * returned text or the file itself. Failures come back as the texts "FileNotFound" and
 * "KeyNotFound", not as errors. The tests share one settings file on disk, so each must set up or
 * delete it before relying on its content.
 */
#include "presets/KVProperty.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

namespace
{
const char* kApp = "KGRTTEST";

juce::File settingsFile (const char* section = "info")
{
    return KVProperty::getSettingsFile (section, kApp);
}

// The folder is created first because replaceWithText cannot write into a missing one. ASSERT_TRUE
// leaves only this helper when it fails; the calling test goes on.
void writeSettings (const juce::String& text, const char* section = "info")
{
    auto file = settingsFile (section);
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (text));
}

juce::String read (const char* key, const char* section = "info")
{
    return KVProperty::readKey (section, kApp, key).toString();
}

// One document with the awkward cases together: a trailing blank, an empty element, a repeated
// key, a string that merely has a key's text, and a key with nothing after it.
const char* kPlist =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"x.dtd\">\n"
    "<plist version=\"1.0\"><dict>\n"
    "<key>InstDir</key><string>/lib/guitar </string>\n"
    "<key>midiOut</key><true/>\n"
    "<key>Twice</key><string>first</string>\n"
    "<key>Twice</key><string>second</string>\n"
    "<string>InstDir</string><string>after a string</string>\n"
    "<key>Empty</key><string></string>\n"
    "<key>Last</key>\n"
    "</dict></plist>\n";
} // namespace

TEST (KVProperty, SettingsFilePathFollowsTheApplicationName)
{
    const auto maker = TestFolders::getMakerFolder().getFullPathName();
    EXPECT_EQ (KVProperty::getSettingsFile ("info", "KGRT").getFullPathName(),
               maker + "/KGRT/Configs/com.korvane.KGRT.info.plist");
    // The part from the underscore on is dropped for the folder but kept in the file name, so
    // KGRT_ext2 shares the folder of KGRT.
    EXPECT_EQ (KVProperty::getSettingsFile ("info", "KGRT_ext2").getFullPathName(),
               maker + "/KGRT/Configs/com.korvane.KGRT_ext2.info.plist");
    EXPECT_EQ (KVProperty::getSettingsFile ("inst", "KGRT_EXT9").getFullPathName(),
               maker + "/KGRT/Configs/com.korvane.KGRT_EXT9.inst.plist");
}

TEST (KVProperty, SentinelsForMissingFilesFoldersAndKeys)
{
    settingsFile().deleteFile();
    EXPECT_EQ (read ("InstDir"), "FileNotFound");
    KVProperty::setKey ("info", kApp, "InstDir", "x");
    EXPECT_FALSE (settingsFile().exists()) << "setKey creates no file";

    settingsFile().createDirectory();
    EXPECT_EQ (read ("InstDir"), "FileNotFound") << "a folder in the file's place";
    settingsFile().deleteRecursively();

    // Text that cannot be parsed and a plist without a dict both count as a missing key. setKey
    // must not rewrite either, or it would destroy a file it could not understand.
    for (const char* text : { "not xml at all", "<plist><array/></plist>" })
    {
        writeSettings (text);
        EXPECT_EQ (read ("InstDir"), "KeyNotFound");
        KVProperty::setKey ("info", kApp, "InstDir", "x");
        EXPECT_EQ (settingsFile().loadFileAsString(), text) << "left byte for byte unchanged";
    }
}

TEST (KVProperty, ReadsValuesAsStored)
{
    writeSettings (kPlist);
    const struct { const char* key; const char* value; } cases[] = {
        { "InstDir", "/lib/guitar " },     // trailing blank kept
        { "instdir", "KeyNotFound" },      // keys are case-sensitive
        { "midiOut", "" },                 // an empty element reads as the empty text
        { "Twice", "first" },              // the first occurrence wins
        { "Empty", "" },
        { "Last", "KeyNotFound" },         // a key with no value after it
        { "Missing", "KeyNotFound" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (read (c.key), c.value) << c.key;

    writeSettings ("<DICT><key>A</key><string>1</string></DICT>");
    EXPECT_EQ (read ("A"), "1") << "a document element that is the dict itself, in capitals";
}

TEST (KVProperty, WritesReplaceTheFirstValueOrAppendAtTheEnd)
{
    // Covers the ways a write can land: on the first of two equal keys, in an empty string, over a
    // true element, and as a new pair.
    writeSettings (kPlist);
    KVProperty::setKey ("info", kApp, "Twice", "changed");
    KVProperty::setKey ("info", kApp, "Empty", "filled");
    KVProperty::setKey ("info", kApp, "midiOut", "true");
    KVProperty::setKey ("info", kApp, "NewKey", "new value");

    EXPECT_EQ (read ("Twice"), "changed");
    EXPECT_EQ (read ("Empty"), "filled");
    EXPECT_EQ (read ("midiOut"), "true");
    EXPECT_EQ (read ("NewKey"), "new value");
    EXPECT_EQ (read ("InstDir"), "/lib/guitar ") << "other settings untouched";

    // The rewritten file has its own header with CRLF line ends, loses the DOCTYPE and keeps the
    // plist version. A new key goes behind all others, just before the dict closes.
    const auto text = settingsFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"));
    EXPECT_FALSE (text.contains ("DOCTYPE"));
    EXPECT_TRUE (text.contains ("<plist version=\"1.0\">"));
    EXPECT_TRUE (text.trimEnd().endsWith ("<key>NewKey</key>\r\n    <string>new value</string>\r\n  </dict>\r\n</plist>"));
}

TEST (KVProperty, KeyStandingLastGetsAValueWithoutDamage)
{
    writeSettings (kPlist);
    // "Last" has no element after it to replace, so a value has to be inserted for it; reading
    // "Twice" as well shows that the earlier pairs survived.
    KVProperty::setKey ("info", kApp, "Last", "now set");
    EXPECT_EQ (read ("Last"), "now set");
    EXPECT_EQ (read ("Twice"), "first");
}
