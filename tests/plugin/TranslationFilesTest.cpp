// The two translation files the product installs: every text the editor asks
// for in English has its Chinese entry, so a Chinese user never meets a bare key.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
juce::StringPairArray mappingsOf (const char* name)
{
    const juce::File file (juce::String (KGRT_SOURCE_DIR) + "/resources/" + name);
    return juce::LocalisedStrings (file.loadFileAsString(), false).getMappings();
}

bool hasChineseCharacter (const juce::String& text)
{
    for (auto c : text)
        if (c >= 0x4e00 && c <= 0x9fff)
            return true;
    return false;
}
} // namespace

TEST (TranslationFiles, EveryEnglishKeyHasAChineseEntryWrittenInChinese)
{
    const auto english = mappingsOf ("Translation_EN.txt");
    const auto chinese = mappingsOf ("Translation_CN.txt");
    ASSERT_GT (english.size(), 0);
    // Names and acronyms read the same in both languages.
    const juce::StringArray keptAsWritten { "MIDI", "ProducedStaff" };
    for (const auto& key : english.getAllKeys())
    {
        SCOPED_TRACE (key.toStdString());
        ASSERT_TRUE (chinese.containsKey (key));
        if (! keptAsWritten.contains (key))
            EXPECT_TRUE (hasChineseCharacter (chinese[key])) << chinese[key];
    }
}
