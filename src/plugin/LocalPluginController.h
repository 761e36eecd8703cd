#pragma once

#include "plugin/KVPluginController.h"

#include <array>

class KNGLocalCtrlModule;
class KVClock;
class KVInstrument;

/** The dirty flags, by index. */
enum KGGuiFlag : int
{
    kgFlagTempo = 0,
    kgFlagKeyboardSkin = 1,
    kgFlagStrokeUp = 2,          // pick stroke from string 0 to string 5
    kgFlagStrokeDown = 3,        // pick stroke from string 5 to string 0
    kgFlagPickToNote = 4,
    kgFlagPatternDisplay = 5,
    kgFlagRiffPosition = 6,
    kgFlagRiffChanged = 7,
    kgFlagRiffBoxes = 8,         // the riff page's quantize and time-signature choices
    kgFlagTabPosition = 10,
    kgFlagSongLoaded = 11,
    kgFlagAlwaysOnTop = 12,
    kgFlagTooltips = 13,
    kgFlagSoundingNotes = 14,
    kgFlagArticulation = 15,
    kgFlagFretBoard = 16,
    kgFlagForcedString = 17,
    kgFlagKeySwitches = 18,
    kgFlagPatternLoaded = 19,
    kgFlagDatabaseSelected = 20,
    kgFlagRiffPage = 24
};

/** A command for the audio thread, applied at the end of the next block.
    (Parameter changes wait in the parameter list's own queue, which the
    controller drains first.) */
struct KGEngineCommand
{
    enum Kind : int
    {
        resetControlModule,     // the module's host-stop reset
        resetInstrument,        // stop every running clock, release every voice
        shiftCapoWindow,        // value: semitones the "Capo" value moved
        refreshOpenStrings,     // re-read the string tunings
        setArticulation,        // value: articulation code 86..92
        setLearnPending,        // value: parameter id waiting for a controller, -1 none
        setControllerRow,       // row of the MIDI controller map, value: parameter id or -1
        startClock,             // clock with step and multiplier, hit at start, following the host
        stopClock               // clock
    };

    Kind kind = resetControlModule;
    int value = 0;
    int row = 0;
    KVClock* clock = nullptr;
    double step = 1.0;
    double multiplier = 1.0;
};

/** The clicked strum note of the riff page: direction, palm mute, velocity,
    strum time (ms) and the riff tempo as quarter notes per millisecond. */
struct KGPendingStrum
{
    bool upwards = false;        // clear: strum type 2 (descending), set: type 0
    bool palmMute = false;
    int velocity = 100;
    int strumTimeMs = 30;
    double quartersPerMs = 0.002;
    bool hasFrets = false;                              // the strummer's chord takes these frets first
    std::array<int32_t, 6> frets { -1, -1, -1, -1, -1, -1 };   // -1: the string is not strummed
};

/** What the tab messages (18..26) need of the tab player. */
class KGTabTarget
{
public:
    virtual ~KGTabTarget() = default;
    virtual bool hasSong() const = 0;
    virtual int getCurrentMeasure() const = 0;
    virtual int getNumMeasures() const = 0;
    virtual bool measureHasMarker (int measure) const = 0;
    virtual bool jumpToBeat (int measure, int beat) = 0;
    virtual void setPlaying (bool shouldPlay) = 0;
};

/** What the flags do on screen; the editor's pages act on them. */
class KGPageActions
{
public:
    virtual ~KGPageActions() = default;
    virtual void applyGuiFlag (int flag) = 0;
    /** Every parameter-bound widget checks its parameter for a change. */
    virtual void refreshWidgets() {}
};

/** The product's controller: plays the editor's queued notes and messages
    and the parameter dispatch's engine commands on the audio thread, and
    applies the engine's reports and dirty flags on the message thread. */
class KGLocalPluginController : public KVPluginController
{
public:
    /** The order in which the timer acts on raised flags. */
    static constexpr int flagOrder[21] = { 0, 1, 14, 16, 15, 17, 18, 2, 3, 4, 5, 19, 6, 7, 8, 24, 10, 11, 20, 12, 13 };

    explicit KGLocalPluginController (Kgrt3AudioProcessor* processor);
    ~KGLocalPluginController() override;

    void processProcUpdate() override;
    void processGuiUpdate() override;

    /** Any thread: queue a parameter side effect for the audio thread. */
    bool postEngineCommand (const KGEngineCommand& command);

    /** Message thread: the riff page's clicked strum note, read by message type 17. */
    void setPendingStrum (const KGPendingStrum& strum);

    /** Starts one strum of the current chord (message type 17). Audio thread. */
    void startStrum (const KGPendingStrum& strum);

    /** Replaces the tab player as the target of the tab messages (null: the tab player). */
    void setTabTarget (KGTabTarget* target) { tabTarget = target; }
    /** Message thread: the pages that act on the flags (null until the editor builds them). */
    void setPageActions (KGPageActions* actions) { pageActions = actions; }

    /** The pick's stroke time in ms for strum time s and strum time mode t. */
    static int pickStrokeMs (int strumTime, int timeMode);
    /** Where a scrolling view scrolls to keep column x in view; -1 when it stays. */
    static int scrollTargetFor (int x, int visibleWidth, int leftEdge, int contentWidth);

private:
    class PlayerTabTarget;

    void playQueuedMidiEvents();
    void applyEngineCommands();
    void applyEngineCommand (const KGEngineCommand& command);
    void dispatchCtrlMsg (KVCtrlMsg& msg);
    void dispatchTabMsg (const KVCtrlMsg& msg);
    void applyReport (const KVCtrlMsg& msg);
    KGTabTarget& getTabTarget();

    Queue<KGEngineCommand> engineCommands;     // any thread -> audio thread
    KGPendingStrum pendingStrum;               // guarded by pendingLock
    juce::SpinLock pendingLock;                // message thread writes; audio thread only tries
    KGPendingStrum lastPendingStrum;           // audio thread
    std::unique_ptr<KGTabTarget> playerTabTarget;
    KGTabTarget* tabTarget = nullptr;          // audio thread
    KGPageActions* pageActions = nullptr;      // message thread
};
