#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Writes the settings pages' choices to the product's settings (section
    "info") and tells the user about a setting that did not reach its file
    (the file is missing or cannot be written), instead of showing the change
    as kept. Message thread. */
class KVSettingsWriter
{
public:
    /** Writes and reads back; false (after reporting) when the value was not kept. */
    bool write (const juce::String& key, const juce::String& value);
    bool writeFlag (const juce::String& key, bool on) { return write (key, on ? "true" : "false"); }

    /** Reads a setting of section "info" as text ("KeyNotFound"/"FileNotFound" when absent). */
    static juce::String read (const juce::String& key);

    /** Hears the key of a setting that could not be written; by default a warning box. */
    std::function<void (const juce::String& key)> reportFailure;

    static juce::String failureText (const juce::String& key);
};
