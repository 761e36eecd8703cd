/*
 * Maps a language name to an index, stores a changed choice and installs its translation table.
 */
#include "plugin/KVLocalisedStrings.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVProperty.h"

// Matches neither index, so the first selection takes effect even when it is English.
int KVLocalisedStrings::langType_ = -1;
const juce::String KVLocalisedStrings::langStrings[2] = { "English", "Chinese" };

juce::String KVLocalisedStrings::getTranslationFileName (int languageIndex)
{
    return languageIndex == 1 ? "Translation_CN.txt" : "Translation_EN.txt";
}

void KVLocalisedStrings::selectLanguage (const juce::String& name)
{
    const int index = name.equalsIgnoreCase (langStrings[1]) ? 1 : 0;
    if (index == langType_)
        return;

    langType_ = index;
    auto& appInfo = LocalAppInfo::getInstance();
    KVProperty::setKey ("info", appInfo.getAppName(), "Language", langStrings[index]);

    const juce::File file (appInfo.getLocalisationPath() + "/" + getTranslationFileName (index));
    // JUCE takes ownership of the new table and deletes the one it replaces.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (file, false));
}
