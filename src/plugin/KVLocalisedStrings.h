#pragma once

#include <juce_core/juce_core.h>

/** The process-wide choice of the user-interface language and the
    translation table installed for it. Message thread only. */
class KVLocalisedStrings
{
public:
    /** Selects the language with this name ("Chinese", ignoring case, selects
        Chinese; anything else English). When the selection changes, writes the
        setting "Language" and installs the language's translation file as
        JUCE's current mappings. */
    static void selectLanguage (const juce::String& name);

    static juce::String getTranslationFileName (int languageIndex);

    static int langType_;                       // -1 until a language is selected
    static const juce::String langStrings[2];   // "English", "Chinese"
};
