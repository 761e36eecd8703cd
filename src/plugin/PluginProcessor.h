#pragma once

#include "amp/graph/KVGuitarAmpModule.h"
#include "control/LocalCtrlModule.h"
#include "engine/KVInstrument.h"
#include "engine/SRCWrapper.h"
#include "fx/KVFxModuleV1.h"
#include "generators/KVUtility.h"
#include "params/KVHostNotifier.h"
#include "params/LocalParameters.h"
#include "plugin/KGRTConfigurator.h"
#include "plugin/KVMidiKeyboardState.h"
#include "plugin/KVPluginExtAPI.h"
#include "plugin/LocalPluginController.h"
#include "shared/KVBuildWorker.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class KVSamplePool;

/** The plug-in's audio processor: one per instance. It builds the engine in a
    fixed order, chooses the engine rate, runs the per-block audio path, loads
    sample databases on its own thread and answers the host's state and
    descriptor queries. */
class Kgrt3AudioProcessor : public juce::AudioProcessor,
                            public juce::Thread,
                            public KVPluginExtAPI,
                            public juce::ChangeBroadcaster
{
public:
    static constexpr int converterChunkFrames = 1024;
    static constexpr int defaultBufSize = 8192;
    static constexpr int offlineLoadWaitMs = 60000;

    Kgrt3AudioProcessor();
    ~Kgrt3AudioProcessor() override;

    // Audio path.
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Descriptor.
    const juce::String getName() const override { return "Korvane Guitar RT"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    /** The one program is the instrument itself: hosts list it by the product's name. */
    const juce::String getProgramName (int) override { return getName(); }
    void changeProgramName (int, const juce::String&) override {}
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    // Host state.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // KVPluginExtAPI.
    KVMidiKeyboardState& getKeyboardState() override { return keyboardState; }
    void setParameterFromGUI (int index, float value, KVAutomationControl* source) override;
    void setParameterFromAudio (int index, float value) override;
    void setInstDir (const juce::String& folder) override;
    bool saveStateToFile (const juce::String& path) override;
    bool loadStateFromFile (const juce::String& path) override;
    void suspendAudioIO (bool shouldSuspend) override { suspendProcessing (shouldSuspend); }
    bool isHostNonRealtime() const override { return isNonRealtime(); }
    void updateBpm (double bpm, int timeSigDenominator) override;

    // Sample-database loading.
    void changeDB (const std::string& dbName, bool removeOld, bool = false, bool = false);
    void run() override;
    void unloadInst();
    void loadTunings();
    void waitForLoadingThread() const;

    juce::String getLoadingStatus() const;
    bool hasActiveEditor() const { return getActiveEditor() != nullptr; }

    KVInstrument& getInstrument() { return instrument; }
    KVFxModuleV1& getFxModule() { return fxModule; }
    KNGParameterList& getParameterList() { return parameterList; }
    KGLocalPluginController& getPluginController() { return pluginController; }
    KNGLocalCtrlModule& getCtrlModule() { return ctrlModule; }
    SRCWrapper* getSRCWrapper() { return srcWrapper.get(); }
    int getBufSize() const { return bufSize; }
    /** Hands the export settings (mode, humanisation, string force, channels) to the riff and tab exports. */
    void applyMidiExportSettings();

private:
    static bool startUpProcess();
    static int readBufSize();
    static juce::String makeThreadName();

    void finishInstrument();
    void wireGenerators();
    void loadDefaultContent();
    void readTransport (juce::AudioPlayHead::PositionInfo& info, bool& hasPosition);
    void followHostTransport (const juce::AudioPlayHead::PositionInfo& info, bool hasPosition);
    void followTabWithHost (const juce::AudioPlayHead::PositionInfo& info);
    void convertHostMidi (const juce::MidiBuffer& midi);
    void render (juce::AudioBuffer<float>& buffer);
    void copyMidiOut (juce::MidiBuffer& midi);
    void setLoadingStatus (const juce::String& text);
    void showLoadingInEditor();
    /** While no block runs, the host's thread: what other threads changed
        plays from the next block's first frame. */
    void settleBeforeFirstBlock();
    /** A host state blob restored once the host prepared the instance,
        before its first block: read, applied and built in place, as the
        preparation applies it, while the blocks keep off the engine. False
        (nothing read or applied) when a block has run since the
        preparation, or before it. */
    bool restoreBeforeFirstBlock (const void* data, int sizeInBytes);
    /** Whether this block may run the engine: a restore may be building it.
        Offline the block waits for the restore; in real time it never
        waits, and is told to stay off (its lock not taken). */
    bool keepEngineForBlock (std::unique_lock<std::mutex>& engine);

    const bool startedUp;                // first-start installation and language: before anything reads a setting
    KVBuildWorker buildWorker;           // builds for changes applied on the audio thread; stopped first on destruction
    juce::String loadingStatus;          // guarded by statusLock
    juce::CriticalSection statusLock;
    KVMidiKeyboardState keyboardState;
    int bufSize;
    KVSamplePool* samplePool;
    KVInstrument instrument;
    KGLocalPluginController pluginController;
    KNGParameterList parameterList;
    KVHostNotifier hostNotifier { parameterList };   // before the list goes: stopped first
    KGRTConfigurator configurator;
    KNGLocalCtrlModule ctrlModule;
    KVFxModuleV1 fxModule;
    KVGuitarAmpModule ampModule;
    std::unique_ptr<SRCWrapper> srcWrapper;
    KVUtility::Generator randomDraws;    // this instance's random draws (audio thread)
    // A block ran the engine since the last prepareToPlay: the audio thread
    // sets it while it holds engineLock, a restore reads it under that lock.
    std::atomic<bool> blockSincePrepare { false };
    // Held by every block that runs the engine, and by a restore while it
    // applies and builds a state before the first block.
    std::mutex engineLock;

    std::vector<std::string> heldDatabases;   // databases this instance counts in the pool (loading thread)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Kgrt3AudioProcessor)
};
