#include "params/LocalParameters.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVProperty.h"

#include <cmath>

KNGParameterList::KNGParameterList (KVPluginExtAPI* api, KVInstrument* inst, KGLocalPluginController* controller)
    : KVParameterList (api, inst), pluginController (controller)
{
    auto& info = LocalAppInfo::getInstance();
    midiOutEnabled = KVProperty::readKey ("info", info.getAppName(), "midiOut").toString().equalsIgnoreCase ("true");

    for (int t = 0; t < numPresetTypes; ++t)
        if (t != fxRackPreset)
            presetManagers[(size_t) t] = std::make_unique<KVPresetManager> ((PresetType) t, this);

    defaultChordFile.folder = info.getChordPath();
    defaultChordFile.name = "Default";
    for (size_t i = 0; i < defaultPatterns.size(); ++i)
    {
        defaultPatterns[i].folder = info.getPatternPath();
        defaultPatterns[i].name = "Default " + juce::String ((int) i + 1);
    }
    defaultRiff.folder = info.getRiffPath();
    defaultRiff.name = "Default";
    defaultTabPath = info.getTabPath() + "/Welcome.gpx";
}

KNGParameterList::~KNGParameterList() = default;

float KNGParameterList::getParameter (int id) const
{
    if (id < 0 || id >= numParameters)
        return 0.0f;
    return values[(size_t) id];
}

void KNGParameterList::setParameter (int id, float value)
{
    if (id < 0 || id >= numParameters || ! std::isfinite (value))
        return;
    values[(size_t) id] = value;
}

void KNGParameterList::initParams (Kgrt3AudioProcessor*)
{
}

std::unique_ptr<juce::XmlElement> KNGParameterList::saveState()
{
    auto state = std::make_unique<juce::XmlElement> ("KTG_STATE");
    state->setAttribute ("Name", presetText);
    state->setAttribute ("Ver", "3.5.0");
    return state;
}

bool KNGParameterList::loadState (const juce::XmlElement* state)
{
    if (state == nullptr || ! state->getTagName().equalsIgnoreCase ("KTG_STATE"))
        return false;

    loadingState = true;
    presetText = state->getStringAttribute ("Name", presetText);
    loadingState = false;
    return true;
}

bool KNGParameterList::loadChords (KVChordFile)
{
    return false;
}

bool KNGParameterList::loadPattern (KVSEQPattern)
{
    return false;
}

bool KNGParameterList::loadRiff (KVRiff)
{
    return false;
}
