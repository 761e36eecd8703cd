#pragma once

#include "generators/KVChordFile.h"
#include "generators/KVRiff.h"
#include "generators/KVSEQPattern.h"
#include "params/KVParamBool.h"
#include "params/KVParamFloat.h"
#include "params/KVParamFloatLog.h"
#include "params/KVParamInt.h"
#include "params/KNGStateAccess.h"
#include "params/KVParameterList.h"
#include "presets/KVPresetManager.h"

#include <array>
#include <memory>
#include <unordered_map>

class KGLocalPluginController;
class KVFxModuleV1;
class KVGuitarAmpModule;
class KNGLocalCtrlModule;
class KVAutoModWheel;
class KVVodivuzi;
class KVSequencer;
class KVRiffer;
class KVTabPlayer;
class Kgrt3AudioProcessor;

/** The product's parameter list: every parameter of the instrument, declared
    from the one declaration table, the instance's user content (chord bank,
    strum patterns, riff), its settings and its preset managers.

    Every change of a parameter ends in doSetParameter, whatever its source
    (widgets, the engine, the host, a state or a preset). */
class KNGParameterList final : public KVParameterList
{
public:
    static constexpr int numParameters = KVParamSpec::numParams;
    static constexpr int numFloatParams = 178;
    static constexpr int numFloatLogParams = 8;
    static constexpr int numIntParams = 178;
    static constexpr int numBoolParams = 104;

    // Ids with behaviour of their own in the list.
    static constexpr int panId = 3;
    static constexpr int muteDepthId = 23;          // kept in seconds, read in milliseconds
    static constexpr int riffThemeId = 44;          // fixed at 1
    static constexpr int playModeId = 308;
    static constexpr int autoLegatoId = 309;
    static constexpr int numHostParamsId = 326;     // marker, drives nothing
    static constexpr int velSensitivityId = 415;    // kept as a fraction, read in percent
    static constexpr int soundModeId = 299;

    KNGParameterList (KVPluginExtAPI* api, KVInstrument* instrument, KGLocalPluginController* controller);
    ~KNGParameterList() override;

    int getNumParameters() const override { return numParameters; }
    float getParameter (int id) const override;
    void setParameter (int id, float value) override;
    void initParams (juce::AudioProcessor& processor) override;
    void initParamsThatNeedSR() override;
    void beginParameterChangeGesture (int id) override;
    void endParameterChangeGesture (int id) override;

    /** Creates the parameters the host sees in the plug-in's processor. */
    void initParams (Kgrt3AudioProcessor* processor);

    /** Where every change takes effect: stores the value (pushing it to the host
        unless the host sent it) and applies it to the object the id drives.
        Ids outside the table, NaN and infinity change nothing; other values
        are clamped to the parameter's range. Any thread. */
    void doSetParameter (int id, float value);

    /** The id of a short name compared after lower-casing, or -1. */
    int findParameterId (const juce::String& shortName) const;

    /** The value text of the state and preset files, and back. */
    juce::String convertParameterToString (int id, float value) const;
    bool convertStringToParameter (int id, const juce::String& text, float& value) const;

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
    KVFxModuleV1* fxRack = nullptr;         // the effects rack enters itself here when built
    KVGuitarAmpModule* ampRack = nullptr;   // the amplifier rack likewise

    // Output gains derived from "M-Pan"; no id, not in the table.
    KVParamFloat panGainLeft;
    KVParamFloat panGainRight;

    const juce::StringArray soundModeNames { "Stereo", "DI" };

    // Settings read at construction (section "info").
    bool dialogsOnTop = true;
    bool animationOff = false;
    bool tooltipsOff = false;
    int keyboardSkin = 1;
    bool riffExportHum = true;
    bool riffExportStrumF = true;
    bool riffAutoScroll = true;
    bool riffGridShown = true;
    int riffNoteDisplay = 1;
    std::array<int, 6> midiGuitarChannels { 5, 4, 3, 2, 1, 0 };   // entry k: string 6 - k, zero-based channel
    int midiExportMode = 1;
    bool midiExportByChannel = false;
    bool midiGuitarMode = false;
    bool midiOutEnabled = false;   // setting "midiOut"

    // Plain fields of the performance logic.
    float savedPlayMode = 0.0f;     // "Play Mode" when the riff player started
    float savedAutoLegato = 0.0f;   // "Auto Legato" when the riff player started
    int capoLogic = 1;              // copy of "M-Capo Logic Switch" for the on-screen keyboard
    int articulationCode = 86;
    int capoPosition = 0;
    int forcedString = -1;
    bool capoSetMode = false;
    int strumNoteVelocity = 90;
    int ampPageView = 0;
    bool tuneSaved = true;
    juce::String pageName { "main" };

    KVChordFile defaultChordFile;
    std::array<KVSEQPattern, 8> defaultPatterns;
    KVRiff defaultRiff;
    juce::String chordPath, patternPath, riffPath;
    juce::String defaultTabPath;
    juce::String tuningFilePath;

    /** The instance-state document's view of this list (articulation, position,
        user content, learned controllers, database). */
    KNGStateAccess& getStateAccess() { return *stateAccess; }

private:
    std::unique_ptr<KNGStateAccess> stateAccess;
    struct StringHash
    {
        size_t operator() (const juce::String& s) const noexcept { return (size_t) s.hashCode64(); }
    };

    void readSettings();
    void declareParameters();
    void setInstanceDefaults();
    void wireParameters();

    /** The dispatch point: applies a stored value to what the id drives.
        Objects that the audio thread renders with must not be changed here
        directly; their cases queue the change to the audio thread. */
    void applyParameterChange (int id, float value);
    void applyPan (float value);
    void applyPerformanceChange (int id);   // main, strum, riff and tab pages: 0..59
    void applyEffectsChange (int id);       // effects rack: 60..204
    void applyAmpChange (int id);           // amplifier heads, cabinet, pedals: 205..297, 426..462
    void applyPlayingChange (int id);       // playing options and engine settings: 298..325, 406..425, 463..467
    void applyChordChange (int id);         // chord slots and selection: 327..405

    // The parameter objects, grouped by kind; the table points at each.
    std::array<KVParamFloat, numFloatParams> floatParams;
    std::array<KVParamFloatLog, numFloatLogParams> floatLogParams;
    std::array<KVParamInt, numIntParams> intParams;
    std::array<KVParamBool, numBoolParams> boolParams;

    std::unordered_map<juce::String, int, StringHash> nameToIndex;
    std::array<std::unique_ptr<KVPresetManager>, numPresetTypes> presetManagers;
};
