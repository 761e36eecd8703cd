#pragma once

#include "engine/KVCtrlMsg.h"
#include "generators/KVAutoModWheelV1.h"
#include "generators/KVAutoPitchWheel.h"
#include "generators/KVClock.h"
#include "generators/KVGridClock.h"
#include "generators/KVCtrlMsgDelay.h"
#include "generators/KVRiff.h"
#include "generators/KVSnapshotRing.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>
#include <vector>

class KVInstrument;
class KVPluginController;
class KVPluginExtAPI;
class KVVodivuzi;

/** The riff player and the riff's editing state: plays the edited riff in
    time with the host once per grid step (string notes with articulations,
    legato, bends and vibrato, FX sounds, strums, the metronome), keeps the
    undo history, hands edited copies to the audio thread, edits, generates,
    imports and exports riffs.

    Threads: onHit, turnOn/turnOff and adoptRiff run on the audio thread
    (the clocks' owner, KVInstrument::ownsClocksHere); editing, history,
    dice, import and export run on the message thread and touch only
    editedRiff. The grid and the step set from the message thread reach the
    clock through KVGridClock's hand-over. */
class KVRiffer : public KVGridClock, public KVFileExporter
{
public:
    static constexpr int maxStrings = 6;
    static constexpr int fxLane = 6;
    static constexpr int strumLane = 7;
    static constexpr int snapshotSlots = 10;

    explicit KVRiffer (KVInstrument* inst, KVPluginExtAPI* pluginApi = nullptr,
                       KVPluginController* pluginController = nullptr, KVVodivuzi* strummer = nullptr);
    ~KVRiffer() override;

    /** Binds what the processor supplies after construction. */
    void bind (KVPluginExtAPI* pluginApi, KVPluginController* pluginController, KVVodivuzi* strummer,
               const int32_t* openStringNotes, const int32_t* stringChannels);

    // Playback --------------------------------------------------------------
    void turnOn (double step, double multiplier, double* quartersPerFrame, double startQuarter,
                 bool hitAtStart, bool autoDelete, bool followHost) override;
    void turnOff() override;

    /** Starts playing at the host position with the step the sync toggle asks for. */
    void startPlaying (bool syncToHost, double hostTempo, double* quartersPerFrame, double hostQuarter);

    /** Parameter 41: the edited riff's own grid, the clock rewound, and the
        step 1 (sync on) or host tempo / riff tempo. Any thread (see KVGridClock). */
    void applySyncToggle (bool syncOn, double hostTempo);

    /** The velocity a string note plays (and exports) with. */
    int playedVelocity (int storedVelocity);

    /** True when the metronome clicks at position p of a measure. */
    static bool metronomeClicks (int timeSignature, int quantize, int stepsPerMeasure, int p);

    // Snapshots and history (message thread, except adoptRiff) -------------
    void notifyRiffChanged();
    /** Audio thread, once per slice: plays the newest waiting copy. */
    void adoptRiff();
    void riffInital (bool notify);
    void riffModified();
    bool undo();
    bool redo();

    // Editing (message thread) ----------------------------------------------
    /** The grid of a time signature at the current quantize and the edited
        riff's measures; the clock rewound. Any thread (see KVGridClock). */
    void setTimeSignature (int index);
    KVRiffNote* addNote (int begin, int lane, int fret, int velocity, bool withChord);
    void removeNote (int step, int lane, bool all);
    void setChord (KVRiffNote* strumNote, bool write);
    void copyNoteOnString (int step, int lane, int offset);
    void cutInterMeasureNote (int measure, int lane, bool keepOutside);
    /** The first note of a lane covering a step, or nullptr. */
    KVRiffNote* findCovering (int lane, int step);

    // Random riffs (message thread) -----------------------------------------
    void dice();
    void setDiceScaleKey (int key);
    /** Copies a chord template (record of KVScale::scalePresets_) into the dice settings in the current key. */
    void setDiceTemplate (int templateId);

    // MIDI files (message thread) --------------------------------------------
    juce::String generateFile() override;
    /** Rebuilds the edited riff from a MIDI file; false (riff unchanged) when it cannot be read. */
    bool convertMidiToRiff (const juce::String& path, int startMeasure, bool toStrumLane, int lowestFret,
                            bool fromPattern);

    // The product's mapping ----------------------------------------------------
    virtual int getArticulationKeyswitch (int articulation, bool firstOfHit, bool forExport) = 0;
    virtual int getFxNote (int fx) = 0;
    virtual int getHarmonicNote (int lane, int fret, int velocity);
    virtual int getDefaultFxArticulation() const = 0;
    /** The acronym of an articulation ("PM" marks a palm mute, "NH" a natural harmonic). */
    virtual juce::String getArticulationAcronym (int articulation) const = 0;

    std::shared_ptr<KVRiff> playingRiff;      // audio thread

    // The grid as last set, for the editor and the export: written by
    // setTimeSignature on the thread that sets it; the clock plays the copy
    // it was handed (playedGrid).
    int32_t timeSignature = 2;
    int32_t quantize = 2;
    int32_t ticksPerStep = 120;
    // Performance settings: written by the parameter dispatch (any thread),
    // read on the audio thread and by the export; single words, no lock.
    int32_t swing = 0;
    int32_t velocityHumanise = 0;
    int32_t velocityProportion = 100;
    int32_t durationProportion = 100;
    int32_t totalSteps = 16;
    int32_t stepsPerMeasure = 16;
    int32_t stringCount = 6;
    const int32_t* openNotes = nullptr;       // the control module's open strings
    const int32_t* channelTable = nullptr;    // per-string MIDI channels - 1
    int32_t stringKeySwitchBase = 36;
    bool exportStringKeySwitches = true;
    bool exportHumanise = true;
    bool channelExportMode = false;           // setting "midiExportMode" is "channel"
    bool strumming = false;                   // audio thread
    std::array<bool, maxStrings> legatoPending {};   // audio thread
    KVRiff* editedRiff = nullptr;             // owned by the parameter list; message thread
    juce::OwnedArray<KVRiff> history;         // message thread
    int32_t historyPosition = 0;
    int32_t insertVelocity = 70;
    bool metronomeOn = false;
    int32_t metronomeSound = 0;
    int32_t metronomeVelocity = 100;

    int32_t diceNoteCount = 6;
    int32_t diceKey = 0;
    int32_t diceTemplateId = 12;
    juce::String diceTemplateName;
    uint8_t diceMask[12] = {};
    int32_t diceStyle = 0;
    int32_t diceVelocityVariation = 30;
    bool diceRecord = true;

    static const int32_t diceStepWeightsForGuitar_[4][11][32];

    KVPluginExtAPI* api = nullptr;
    KVInstrument* instrument;
    KVPluginController* controller = nullptr;
    std::unique_ptr<KVAutoModWheelV1> modWheelClock;
    KVVodivuzi* vodivuzi = nullptr;

    /** Audio thread (controller message 17): releases everything short and
        strums the chord with the values the riff editor stored below. */
    void playClickStrum (double* quartersPerFrame, double hostQuarter);

    // For the editor's strum click (controller message 17).
    bool clickDownStroke = true;
    bool clickMuted = false;
    int32_t clickVelocity = 100;
    double clickStrumTime = 12.0;
    double clickMultiplier = 0.002;

    /** The open-string note of a string lane (standard tuning when unbound). */
    int openNote (int lane) const;

protected:
    bool onHit() override;

private:
    /** The note of a lane that sounds at a step (its first and last steps included), or null. */
    static const KVRiffNote* covering (const std::list<KVRiffNote>& list, int step);
    bool endsNow (const KVRiffNote& n, int cur, int prev) const;
    void startStrum (const KVRiff& riff, const KVRiffNote& first, int cur, int prev);
    void startDelay (const KVCtrlMsg* msg, const KVMidiEvent* event, double delaySteps, bool hitAtStart, bool follow);
    void startBend (int lane, const KVRiffNote& note);
    void setParameter (int id, float value);
    void sendToEngine (KVCtrlMsg& msg);
    juce::MidiMessageSequence renderMidi();
    void exportNoteMidi (juce::MidiMessageSequence& track, const KVRiffNote& note, int lane, double keySwitchTime,
                         double noteTime, double delay, double offOffset, bool strumStarts);
    void placeImportedNote (int lane, int fret, int velocity, int b, int e, int fxIndex);

    KVSnapshotRing<KVRiff, snapshotSlots> ring;
    std::array<std::unique_ptr<KVCtrlMsgDelay>, 24> delayPool;      // reused, never allocated while playing
    std::array<std::unique_ptr<KVAutoPitchWheel>, maxStrings> bendPool;
};
