#pragma once

#include "generators/KVChordFile.h"
#include "generators/KVRiff.h"
#include "generators/KVSEQPattern.h"
#include "params/KNGChordSlots.h"
#include "params/KVParamBool.h"
#include "params/KVParamFloat.h"
#include "params/KVParamFloatLog.h"
#include "params/KVParamInt.h"
#include "params/KNGStateAccess.h"
#include "params/KVParameterList.h"
#include "params/KVPendingChanges.h"
#include "presets/KVChordBankFile.h"
#include "presets/KVPatternFile.h"
#include "presets/KVRiffFile.h"
#include "presets/KVPresetManager.h"
#include "shared/KVLatestValues.h"
#include "shared/KVSnapshotSlots.h"

#include <array>
#include <atomic>
#include <memory>
#include <unordered_map>

class AmpProcessor;
class KGLocalPluginController;
class KVBuildWorker;
class KVFxModuleV1;
class KVGuitarAmpModule;
class KNGLocalCtrlModule;
class KVAutoModWheel;
class KVVodivuzi;
class KVSequencer;
class KVRiffer;
class KVTabPlayer;
class KVClock;
struct KVCtrlMsg;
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
    static constexpr int tabTrackId = 412;          // its range follows the loaded song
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

    /** The names a choice parameter is written and read as; null for other ids. */
    const juce::StringArray* getChoiceNames (int id) const;

    /** The value text of the state and preset files, and back. A choice is
        written as its name and read as a name only (ignoring case; "Sound
        Mode" exactly, or as its number); false keeps the value unchanged. */
    juce::String convertParameterToString (int id, float value) const;
    bool convertStringToParameter (int id, const juce::String& text, float& value) const;

    /** The instance-state document (owned by the caller). */
    std::unique_ptr<juce::XmlElement> saveState();
    /** Applies an instance-state document under any root tag; false (no
        document) leaves the instance as it was. */
    bool loadState (const juce::XmlElement* state);

    /** Loads a tab file into the tab player; on success it is the tab a
        saved state names. False keeps the current song and path. */
    bool loadTab (const juce::String& path);
    /** The tab file last loaded, empty when none. Any thread but the audio thread. */
    juce::String getTabPath() const;


    /** Reads a chord bank file into the 24 slots (their parameters, then the
        slots); false leaves the bank as it was. */
    bool loadChords (KVChordFile file);
    /** Reads a strum-pattern file into the slot of "S-Pattern Index"; false leaves the slot. */
    bool loadPattern (KVSEQPattern pattern);
    /** A "User" chord of a bank as the chord its frets form on the current
        tuning (root, type, and the preset position its frets equal, else the
        user's position); any other slot as it is. */
    KVChordSlotData recogniseUserChord (const KVChordSlotData& slot) const;
    /** A chord bank's slots and key applied as a load applies them. */
    void applyChordBank (const KVChordBankData& bank);
    /** The bank in use as a chord-bank file carries it. */
    KVChordBankData getChordBank() const;

    /** A loaded pattern's sync setting acts on the sequencer again. */
    void reapplyPatternSync();
    /** A strum pattern as its file carries it, into or out of slot 0..7. */
    void setStrumPattern (int slot, const KVPatternData& data);
    KVPatternData getStrumPattern (int slot) const;

    /** Message thread: hands the content of strum pattern slot 0..7 to the
        audio thread (after a load or an edit). */
    void publishPattern (int slot);

    /** Reads a riff file into the riff page's riff and hands it to the riffer;
        false (the riff unchanged) for a missing or broken file. */
    bool loadRiff (KVRiff riff);
    /** A riff as its file carries it, into or out of the riff page's riff. */
    void setRiff (const KVRiffData& data);
    KVRiffData getRiffData() const;

    /** Audio thread: a change that another thread made, applied as it would
        have been there (loading: the list was applying a state then). */
    void applyPostedChange (int id, float value, bool loading);

    /** The audio thread at the end of a block (processed or bypassed):
        applies, in the order they were made, the side effects other threads
        left waiting. */
    void applyPendingChanges();
    /** The host's thread while no block can run (it prepares the instance,
        or restores a state before the first block): applies them as
        applyPendingChanges does, but what a live change would have built on
        the build worker and taken over later (a head, filter designs, the
        reverb's response) is built here and in place, so that the next block
        plays it. */
    void applyPendingChangesWhileNoBlockRuns();
    bool hasPendingChanges() const { return ! pendingChanges.isEmpty(); }

    /** The host's thread, before it restores a state in place while the
        engine is kept from the blocks (no block runs it): changes the audio
        thread makes from here on (a host's automation sent with the blocks)
        are held and applied after the restore's own, and one it has begun
        is finished first. endInPlaceRestore once the restore's
        changes are applied. */
    void beginInPlaceRestore();
    void endInPlaceRestore();

    /** A state's articulation and capo-window position: through the engine
        while it runs, directly before. Either reads back at once. */
    void applyArticulation (int code);
    void applyCapoPosition (int fret);
    int getArticulation() const;
    int getCapoPosition() const;

    /** Rebuilds chord slot 0..24 from its parameters; a change outside a load
        marks the bank modified. */
    void setChord (int slot, bool loading);

    /** Points the strummer and the pattern sequencer at the chord of the mode
        in use: the detected chord in detect mode, else the selected slot.
        The first prepareToPlay calls it, since a state or the host may have
        chosen the mode before the engine ran. Audio thread or before the
        engine first runs; never allocates. */
    void followActiveChord();

    /** Moves the capo window towards a wanted fret: not below "M-Capo", not
        above 10 (18 with "M-Capo Logic Switch" on). */
    void moveCapoWindow (int wanted);

    /** Switches the amplifier rack's four mixer channels (mic 1, mic 2, room,
        DI) on or off after their stored solos and mutes; a channel already in
        that state keeps its running fade. */
    void updateAmpChannelStatus();

    /** The steps around a state or preset load that act on the racks: the EQ
        bands are rebuilt once after all their parameters, the reverb reloads
        its response (a user response may have changed under the same type),
        the mixer's channels follow the loaded solos and mutes. Like the
        parameters' own effects they run on the audio thread, in order with
        them, while the engine runs; at once before. */
    enum class LoadStep { eqBegins, eqEnds, reverbEnds, mixerFollows };
    void runLoadStep (LoadStep step);

    /** The pedal the triple and the double head take for their channel and
        mode in use: board on with a preset pedal, or board off. */
    void tripleChannelChanged();
    void doubleChannelChanged();

    /** Whether a change of id acts on objects the audio thread renders with. */
    static bool changesEngine (int id);

    void setControllerRow (int row, int id) override;
    void requestControllerLearn (int id) override;

    /** The library of a kind; for sample tunings, the one of the database in use. */
    KVPresetManager* getPresetManager (PresetType type) const;
    /** The sample-tuning library of selectable database 0..n-1 (null outside). */
    KVPresetManager* getTuningManager (int database) const;

    KGLocalPluginController* pluginController;
    KNGLocalCtrlModule* ctrlModule = nullptr;
    KVAutoModWheel* autoModWheel = nullptr;
    KVVodivuzi* strummer = nullptr;
    KVSequencer* sequencer = nullptr;
    KVRiffer* riffer = nullptr;
    KVTabPlayer* tabPlayer = nullptr;
    KVFxModuleV1* fxRack = nullptr;         // the effects rack enters itself here when built
    KVBuildWorker* buildWorker = nullptr;   // builds for changes applied on the audio thread (owned by the processor)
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
    // Entry k: string 6 - k (0 the lowest string), zero-based channel; the play state's table.
    std::array<int32_t, 6>& midiGuitarChannels = playState.midiGuitarChannels;
    int midiExportMode = 1;
    bool midiExportByChannel = false;
    bool& midiGuitarMode = playState.midiGuitarEnabled;
    bool midiOutEnabled = false;   // setting "midiOut"

    // Plain fields of the performance logic.
    float savedPlayMode = 0.0f;     // "Play Mode" when the riff player started
    float savedAutoLegato = 0.0f;   // "Auto Legato" when the riff player started
    int capoLogic = 1;              // copy of "M-Capo Logic Switch" for the on-screen keyboard
    // The play state's fields under the names the pages use.
    int32_t& articulationCode = playState.articulationCode;
    int32_t& capoPosition = playState.capoPosition;
    int32_t& forcedString = playState.forcedString;
    bool& capoSetMode = playState.capoSetMode;
    int strumNoteVelocity = 90;
    int ampPageView = 0;
    // The mixer mutes each channel had before a solo overrode them (mic 1, mic 2, room, DI).
    std::array<bool, 4> channelMuteMemory { false, true, true, true };
    bool tuneSaved = true;
    juce::String pageName { "main" };

    // The user content the generators play. The chord slots are rebuilt on
    // the audio thread once the engine runs; the patterns and the riff are
    // edited on the message thread and reach the audio thread as copies.
    KNGChordSlots chordSlots { *this };
    KVChordFile currentChordFile;            // key: the bank's transposition; unmodified: as loaded or saved
    std::array<KVSEQPattern, 8> strumPatterns;   // the strum page's patterns; the sequencer points at one
    KVRiff currentRiff;                      // the riff page's riff; the riffer edits it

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

    // Keys of the waiting side effects beyond the parameter ids.
    static constexpr int articulationKey = numParameters;
    static constexpr int positionKey = numParameters + 1;
    static constexpr int firstChordSlotKey = numParameters + 2;
    static constexpr int firstLoadStepKey = firstChordSlotKey + KNGChordSlots::numSlots;
    static constexpr int numLoadSteps = 4;
    static_assert (firstLoadStepKey + numLoadSteps <= KVPendingChanges::maxKeys, "pending keys");

    /** Whether a change made on this thread must wait for the audio thread. */
    bool mustWaitForEngine() const;
    /** Whether what a change builds (filters, responses, voices) must be
        built on the build worker: applied on the audio thread of a running
        engine that renders in real time. */
    bool buildsElsewhere() const;
    bool noBlockRuns = false;   // applyPendingChangesWhileNoBlockRuns is under way
    /** Audio thread, a change of any parameter: at once, or behind a
        waiting change of the same parameter or a restore in place. */
    void applyOnAudioThread (KVParam& param, int id, float value);
    /** The calling thread is applying the waiting changes. */
    bool drainsPendingChanges() const;
    /** Counts a change the audio thread applies while it does. */
    struct DirectChange
    {
        explicit DirectChange (KNGParameterList& list);
        ~DirectChange();
        KNGParameterList& list;
    };
    /** The audio thread's changes made while a restore builds the engine in
        place: the last value of each, posted once the restore is in (by the
        audio thread, at its next change or block end), so that they follow
        the restore's own. */
    KVLatestValues<0, numParameters> heldDuringRestore;
    /** A change made during a restore in place by any thread but the
        restore's own, of any parameter: stored and held (the audio thread
        and another may offer the same key; the last store stands); false
        when no restore runs or the restore makes it. */
    bool holdDuringRestore (KVParam& param, int id, float value);
    /** Audio thread: posts the changes held during the last restore, once
        it has ended; one held during an earlier restore only where the
        later one left the parameter as the change set it. */
    void postHeldDuringRestore();
    static bool stillHolds (const KVParam& param, float value);
    std::atomic<int> directChanges { 0 };
    std::atomic<bool> inPlaceRestore { false };
    std::atomic<juce::Thread::ThreadID> restoringThread { nullptr };   // the thread running a restore in place
    std::atomic<uint32_t> restoreNumber { 0 };                          // restores in place begun
    std::array<std::atomic<uint32_t>, numParameters> heldInRestore {};  // the restore each held change was made in
    std::atomic<juce::Thread::ThreadID> drainingThread { nullptr };
    /** The track parameter ranges over the loaded song's tracks (its declared range without a song). */
    void followTrackCount();
    void applyPendingChange (int key, float value, bool loading);
    void applyLoadStep (LoadStep step);

    juce::String tabPath;                                // guarded by tabPathLock
    juce::CriticalSection tabPathLock;
    KVPendingChanges pendingChanges;                     // any thread posts, the audio thread applies
    std::array<std::atomic<float>, numParameters> engineValues {};   // the value each parameter's effects last ran with (any thread)
    // The waiting change the audio thread applies now; store() asks on every
    // thread (a change of a parameter that touches no engine object runs where it is made).
    std::atomic<int> applyingPostedId { -1 };
    struct StringHash
    {
        size_t operator() (const juce::String& s) const noexcept { return (size_t) s.hashCode64(); }
    };

    void readSettings();
    void declareParameters();
    void setInstanceDefaults();
    void wireParameters();

    /** The cases of the dispatch: each stores its value (or, for the play
        toggles, the state of its player) and applies it to what the id drives.
        Runs on the audio thread, or on any thread for changes that touch
        nothing the audio thread renders with, or before the engine first runs.
        loading: a whole state is being applied (no messages, no starts). */
    /** old: the value the parameter's effects last ran with. */
    void applyParameterChange (int id, float value, float old, bool loading);
    void applyPan (float value);
    void applyMainChange (int id, float value, float old, bool loading);   // main page: 0..17
    void applyStrumChange (int id, float value, bool loading);       // strummer and sequencer: 18..33
    void applyRiffTabChange (int id, float value);                   // riff and tab pages: 34..59
    void applyEffectsChange (int id, float value);                   // effects rack: 60..204
    void applyAmpChange (int id, float value, bool loading);         // amplifier heads, cabinet, pedals
    void applyCabinetChange (int id, float value);                   // cabinet and mixer: 281..297
    void applyMixerSwitch (int id, bool loading);                    // solos and mutes: 426..435
    void selectAmpHead (int index);
    /** Audio thread: posts the build of the head last chosen to the build
        worker; one that finds its queue full waits for a later block. */
    void postHeadBuild();
    /** Block end: a head build the queue could not take is posted again. */
    void retryHeadBuild();
    AmpProcessor* headToBuild = nullptr;   // audio thread: a chosen head whose build waits for room in the queue
    void applyJC120Switch (int id, float value);
    void applyTripleHeadChange (int id, float value);               // the triple head: 237..258
    void applyDoubleHeadChange (int id, float value);               // the double head: 259..280
    void applyPedalPreset (int type);
    void applyPreODSwitch (int id, bool on);
    void applyChampKnob (int id, float value);
    void applyThreeChannelPedal (int outcome, int switchId, int typeId);
    void applyPlayingChange (int id, float value, float old, bool loading);   // playing options: 298..325, 463..467
    void applyPlayToggle (int id, float value, bool loading);        // patterns and players: 406..412
    void applyEngineSetting (int id, float value);                   // engine settings: 413..425
    void applyChordChange (int id, float value, float old, bool loading);     // 28, 29 and 327..405

    // Steps that several cases share.
    void store (int id, float value);
    void setFromAudio (int id, float value);
    void releaseSoundingVoices();
    void queueCtrlMsg (const KVCtrlMsg& msg);
    void queueNoiseNote (int groupId);
    void queueMidiEvent (int status, int data1, int data2);
    void raiseFlag (int flag);
    bool editorOpen() const;
    static bool clockOn (const KVClock* clock);
    void stopGeneratorClock (KVClock* clock);
    double patternTempoRatio() const;
    void pointStrummerAtActiveChord();
    /** The keys the pattern sequencer strums: the detected chord's notes, or the selected slot's key. */
    void sequenceChordKeys (bool detected);
    void transpose (int from, int to);
    /** The chord roots' values moved by a transposition (mod 12). */
    void shiftChordRoots (int from, int to);
    /** Off the audio thread, before a change is left to it: what the change
        does to other parameters' values happens at once, as the value itself. */
    void moveValuesAtOnce (int id, float value);
    void applyBend (float value, float old, bool loading);
    void applyVibrato (float value, float old, bool loading);
    void applyMaxVoices (float value);
    /** Builds the voices a count asks for: on the build worker when the audio
        thread asks, else here. */
    void buildVoicesFor (int count);
    /** Off the audio thread, before a change is left to it: builds what the
        change will switch to (voices), so that the audio thread only switches. */
    void buildAhead (int id, float value);

    // The parameter objects, grouped by kind; the table points at each.
    std::array<KVParamFloat, numFloatParams> floatParams;
    std::array<KVParamFloatLog, numFloatLogParams> floatLogParams;
    std::array<KVParamInt, numIntParams> intParams;
    std::array<KVParamBool, numBoolParams> boolParams;

    std::unordered_map<juce::String, int, StringHash> nameToIndex;

    // The audio thread's copies of the strum patterns, one per slot: the
    // message thread or a loading thread publishes, the audio thread shares
    // them without a lock, and no copy is ever freed on the audio thread.
    KVSnapshotSlots<KVSEQPattern, 8> patternSnapshots;
    std::array<std::unique_ptr<KVPresetManager>, numPresetTypes> presetManagers;   // none for the effects rack and the tunings
    std::vector<std::unique_ptr<KVPresetManager>> tuningManagers;                  // one per selectable database
};
