#pragma once

#include <juce_core/juce_core.h>

/** The product's persistent settings: text values in property-list files,
    one file per section, addressed by section, application name and key.

    readKey answers "FileNotFound" when the section's file is missing and
    "KeyNotFound" when the file cannot be read or holds no such key; callers
    convert the text themselves. A write replaces the file as a whole through
    a temporary file, so a reader never sees half a file.

    Message thread and loading thread; never the audio thread. */
class KVProperty
{
public:
    static juce::var readKey (juce::String section, juce::String appName, juce::String key);
    static void setKey (juce::String section, juce::String appName, juce::String key, juce::String value);

    /** The settings file of a section: <maker folder>/<app>/Configs/com.korvane.<app>.<section>.plist,
        where an application name containing "_ext" uses its part before the first "_" as folder. */
    static juce::File getSettingsFile (const juce::String& section, const juce::String& appName);

    /** The element holding the key and value pairs: the document element when it
        is a "dict", else its first "dict" child (tags compared ignoring case). */
    static juce::XmlElement* findSettingsElement (juce::XmlElement& document);

    static juce::XmlElement::TextFormat getWriteFormat();
};
