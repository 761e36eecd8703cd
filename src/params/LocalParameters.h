#pragma once

#include "generators/KVChordFile.h"
#include "generators/KVRiff.h"
#include "generators/KVSEQPattern.h"
#include "params/KVParameterList.h"
#include "presets/KVPresetManager.h"

#include <array>
#include <memory>

class KGLocalPluginController;
class KNGLocalCtrlModule;
class KVAutoModWheel;
class KVVodivuzi;
class KVSequencer;
class KVRiffer;
class KVTabPlayer;
class Kgrt3AudioProcessor;

/** The product's parameter list: every parameter of the instrument, the
    instance's user content (chord bank, strum patterns, riff) and its
    preset managers. */
class KNGParameterList final : public KVParameterList
{
public:
    static constexpr int numParameters = 468;

    KNGParameterList (KVPluginExtAPI* api, KVInstrument* instrument, KGLocalPluginController* controller);
    ~KNGParameterList() override;

    int getNumParameters() const override { return numParameters; }
    float getParameter (int id) const override;
    void setParameter (int id, float value) override;

    /** Creates the parameters the host sees. */
    void initParams (Kgrt3AudioProcessor* processor);

    /** The instance-state document (owned by the caller). */
    std::unique_ptr<juce::XmlElement> saveState();
    /** Applies an instance-state document; false leaves the instance as it was. */
    bool loadState (const juce::XmlElement* state);

    bool loadChords (KVChordFile file);
    bool loadPattern (KVSEQPattern pattern);
    bool loadRiff (KVRiff riff);

    KVPresetManager* getPresetManager (PresetType type) const { return presetManagers[(size_t) type].get(); }

    KGLocalPluginController* pluginController;
    KNGLocalCtrlModule* ctrlModule = nullptr;
    KVAutoModWheel* autoModWheel = nullptr;
    KVVodivuzi* strummer = nullptr;
    KVSequencer* sequencer = nullptr;
    KVRiffer* riffer = nullptr;
    KVTabPlayer* tabPlayer = nullptr;

    KVChordFile defaultChordFile;
    std::array<KVSEQPattern, 8> defaultPatterns;
    KVRiff defaultRiff;
    juce::String defaultTabPath;
    juce::String tuningFilePath;
    bool midiOutEnabled = false;   // setting "midiOut"

private:
    std::array<float, numParameters> values {};
    std::array<std::unique_ptr<KVPresetManager>, numPresetTypes> presetManagers;
};
