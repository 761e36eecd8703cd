#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** What a host's plug-in list keeps of a VST3 bundle, read from its factory's
    class list alone: no instance of the plug-in is made. A host scans a
    bundle once and keeps the result; making (and dropping) an instance on
    every run would add a whole instance's start to each one. */
class BundleDescription
{
public:
    /** The bundle's first audio processor class, described as the framework's
        own scan describes it (name, vendor, version, category and the ids it
        matches classes by); null when the bundle has no such class or cannot
        be opened this way. */
    static std::unique_ptr<juce::PluginDescription> read (const juce::File& bundle);
};
