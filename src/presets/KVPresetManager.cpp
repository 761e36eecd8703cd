#include "presets/KVPresetManager.h"
#include "params/LocalParameters.h"
#include "plugin/LocalAppInfo.h"

static juce::StringArray extensionsOf (PresetType type)
{
    switch (type)
    {
        case instrumentPreset:   return { juce::String (LocalAppInfo::getInstance().getAppName()).toLowerCase() + "state" };
        case compressorPreset:   return { "fxcompstate" };
        case delayPreset:        return { "fxechostate" };
        case eqPreset:           return { "fxeqstate" };
        case reverbPreset:       return { "fxreverbstate" };
        case chordBankPreset:    return { "chords" };
        case strumPatternPreset: return { "strumseq" };
        case riffPreset:         return { "griff" };
        case ampPreset:          return { "gamp" };
        case tuningPreset:
        {
            auto& info = LocalAppInfo::getInstance();
            juce::StringArray names;
            for (int i = 0; i < info.getNumSupportedDB(); ++i)
                names.add (info.getSupportedDBName (i));
            return names;
        }
        default:                 return {};
    }
}

KVPresetManager::KVPresetManager (PresetType t, KNGParameterList* list)
    : type (t), parameterList (list), extensions (extensionsOf (t))
{
}

bool KVPresetManager::loadPreset (const juce::String& path)
{
    if (type != instrumentPreset)
        return false;

    const juce::File file (path);
    if (! file.existsAsFile())
        return false;

    auto document = juce::XmlDocument::parse (file);
    if (document == nullptr || ! parameterList->loadState (document.get()))
        return false;

    currentPath = path;
    return true;
}

void KVPresetManager::usePreset (const juce::String& path, bool)
{
    if (juce::File (path).existsAsFile())
        currentPath = path;
}
