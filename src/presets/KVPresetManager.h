#pragma once

#include "presets/PresetType.h"

#include <juce_events/juce_events.h>

class KNGParameterList;

/** The library of one preset kind: its folder, its current preset, loading.
    Message thread. */
class KVPresetManager : public juce::ActionBroadcaster
{
public:
    KVPresetManager (PresetType type, KNGParameterList* list);

    PresetType getType() const { return type; }

    /** File extensions of the kind, without the dot, the main one first. */
    const juce::StringArray& getWantedExtensions() const { return extensions; }

    /** Loads a preset file into the instrument; true on success. */
    bool loadPreset (const juce::String& path);

    /** Marks the preset with that path as the current one. */
    void usePreset (const juce::String& path, bool keepFields);

    const juce::String& getCurrentPath() const { return currentPath; }

private:
    PresetType type;
    KNGParameterList* parameterList;
    juce::StringArray extensions;
    juce::String currentPath;
};
