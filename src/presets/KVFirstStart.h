#pragma once

#include <juce_core/juce_core.h>

/** Makes a fresh installation work: creates the product's folders, writes the
    settings files with the product's defaults when they are missing (a
    settings file that cannot be read is kept aside as ".corrupt" and written
    anew) and installs the factory content that is missing or that an earlier
    version installed and the user never changed. Message thread; idempotent. */
class KVFirstStart
{
public:
    static void install();

    /** The default settings of a section, as key and value pairs in order. */
    static juce::StringPairArray getDefaultSettings (const juce::String& section);

    /** The folder the sample library is read from unless "InstDir" says otherwise. */
    static juce::String getDefaultInstrumentFolder();

private:
    static void createFolders();
    static void installSettingsFile (const juce::String& section);
    static void installFactoryContent();
    /** Writes the embedded resource to the target when the target is missing
        or still holds, unchanged, what an earlier version installed. */
    static void installResource (const char* resourceName, const juce::File& target);
    static bool isUntouchedEarlierVersion (const char* resourceName, const juce::File& file,
                                           const char* current, size_t currentSize);
};
