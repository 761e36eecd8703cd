#pragma once

#include "engine/KVAudioModule.h"
#include "engine/KVMidiEvent.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>
#include <array>
#include <list>
#include <string>
#include <vector>

class KVClock;
class KVConfigurator;
class KVControlModule;
class KVFxModuleV1;
class KVPluginExtAPI;
class KVSample;
class KVSamplePool;
class SwitchableAmpProcessor;

/** One level meter: attack/release envelope with a decaying peak. */
struct KVLevelMeter
{
    float attack = 0.0f, release = 0.0f, coefficient = 0.0f, envelope = 0.0f;
    float peakDecay = 0.0f, peak = 0.0f;
    int32_t state = 0;

    void setSampleRate (float rate);
    void update (float absoluteSample);
};

/** The instrument of one plug-in instance: renders the engine in slices of
    512 frames, hands events to the control module and the voice pool, ticks
    the running clocks and mixes the voices.

    processAudio and convertMessageToMidi run on the audio thread; the
    settings fields are written by the parameter dispatch. */
class KVModControl;

class KVInstrument
{
public:
    static constexpr int sliceFrames = 512;
    static constexpr int maxEvents = 1000;

    KVInstrument (int numChannels, bool diskStreaming, int bufferFrames, int maxVoices,
                  KVSamplePool* pool, KVPluginExtAPI* api);
    ~KVInstrument();

    /** Fills the velocity curve: entry v = v / 127. */
    void initVelocityCurve();

    /** Starts a host block of `hostFrames` frames: the time base's position
        and MIDI output positions count from its first frame. Called before
        anything of the block runs, on the thread that runs the block. */
    void beginHostBlock (int hostFrames = 0);

    /** From now on the running clocks belong to the thread that runs the
        host blocks (prepareToPlay, once the preparing thread has set them). */
    void handClocksToBlocks() { clocksHandedToBlocks.store (true); }
    /** Whether the calling thread may touch the running clocks and their
        timing now: the thread of the last host block, or any thread before
        the clocks were handed to the blocks (setting up, tests). Other
        threads hand their changes over (KVGridHandOver). */
    bool ownsClocksHere() const
    {
        return ! clocksHandedToBlocks.load() || clockThread.load() == juce::Thread::getCurrentThreadId();
    }
    /** Ends the host block's rendering: what plays from now until the next
        block sounds from that block's first frame. */
    void endHostBlock() { blockRendered = true; }
    /** Whether a host block is being run: what starts now has a frame in it. */
    bool isInHostBlock() const { return ! blockRendered; }

    /** Renders a mono or stereo block of engine frames, slice by slice. */
    void processAudio (float* const* channels, int numChannels, int numFrames);

    /** The engine frame being rendered, counted from the host block's first
        frame; after the block, the number of engine frames it had. */
    int getBlockFrame() const { return blockFrame; }

    /** Runs one frame of every running clock in list order; clocks that
        finished or were turned off leave the list. */
    void tickClocks();
    /** Moves a running clock to the end of the list, so that a clock started
        again from another clock's hit is ticked in this frame too, as a clock
        started fresh would be. The clock being ticked stays where it is. */
    void moveClockToEnd (KVClock* clock);

    /** Writes a note message to midiOut (types 0, 1 and 3, when reported or forced). */
    void convertMessageToMidi (KVCtrlMsg& msg);

    /** Appends a clock to the running list (the clocks' owner: ownsClocksHere). */
    void addClock (KVClock* clock);
    void removeClock (KVClock* clock);

    /** Stops every running clock, forgets the held notes and fades every
        voice out within a short fade, hold pedal or not (a host stop). */
    void reset();

    /** A host's all-notes-off (CC123) or all-sound-off (CC120): as a host
        stop, with the players stopped too. Audio thread. */
    void panic();

    /** Whether an event is a host's all-notes-off or all-sound-off. */
    static bool isPanic (const KVMidiEvent& event);

    /** Sets the engine rate (the processor's prepareToPlay). Never waits for
        a voice rebuild: while one runs, the rebuild applies the rate to the
        voices it makes before it lets them go. */
    void setSamplerate (float rate);

    /** Resets every voice and gives the pool maxVoices voices, building only
        those it never had, sized for the latest engine rate (the loading
        thread, or a max-voices change with processing kept out). Voices are
        never built and resized at once. */
    void rebuildVoices();

    /** Builds voices until the pool holds count, sized for the latest rate,
        while processing goes on. Any thread but the audio thread. */
    void reserveVoices (int count);

    // Settings (written by the parameter dispatch and the processor).
    int32_t numChannels;
    bool diskStreaming;
    int32_t dsBufferFrames;
    int32_t maxVoices;
    std::string dbName = "unnamed";
    int32_t activeVoiceCount = 0;
    float streamMemoryMB = 0.0f;
    std::atomic<float> sampleRate { 44100.0f };   // prepareToPlay writes it while a load may read it
    std::atomic<int> voiceRate { 44100 };   // the rate voices must be sized for (any thread)
    juce::CriticalSection voicesLock;       // held while the voices are rebuilt or resized
    KVSample* lastSample = nullptr;
    bool doubling = false;
    int32_t extraLayers = 0;
    float bendFactor = 1.0f;
    float pitchFactor1 = 1.0f;
    float pitchFactor2 = 1.0f;
    int32_t masterTune = 440;
    int32_t sampleVersion = 0;
    float velocityCurve[128] = {};
    std::vector<int32_t> velocityLayerSplits;
    std::vector<KVMidiEvent> midiEvents;        // audio thread
    int32_t cycleMode = 0;
    KVControlModule* controlModule = nullptr;
    KVAudioModule audioModule;
    KVFxModuleV1* fxRack = nullptr;
    SwitchableAmpProcessor* ampRack = nullptr;
    KVPluginExtAPI* pluginApi;
    KVLevelMeter meterLeft, meterRight;
    const int32_t* stringChannels = nullptr;    // owned by the parameter list
    std::vector<std::vector<std::vector<float>>> layerBuffers;
    KVConfigurator* configurator = nullptr;
    std::list<KVClock*> clocks;                 // the clocks' owner only (ownsClocksHere)
    juce::MidiBuffer midiOut;                   // audio thread
    int32_t currentFrame = 0;
    int32_t frameCounter = 0;
    float eventPositionFactor = 1.0f;
    /** One frame of the voices summed per bus: the main and bend buses and
        extra layers 1..5, left/right. */
    struct FrameSums
    {
        float mainLeft = 0.0f, mainRight = 0.0f, bendLeft = 0.0f, bendRight = 0.0f;
        float layerMain[10] = {};
        float layerBend[10] = {};
    };
    KVModControl* modControl = nullptr;         // set by the configurator that owns it

    static juce::CriticalSection instrumentCreateFinishCS_;

private:
    void processBlock (float* const* channels, int numChannels, int numFrames);
    void mixVoices (FrameSums& sums);
    /** Adds one frame of a voice to its bus. */
    void addVoiceFrame (const KVVoice& voice, float l, float r, FrameSums& sums) const;
    /** Frames from frame f on that every voice can render on its own, one
        voice after the other: 1 when they must go frame by frame. */
    int voiceRunLength (int f, int numFrames);
    /** Renders a run of frames voice after voice into runSums. */
    void mixVoiceRun (int frames);
    /** Adds count frames of a voice, rendered into runLeft and runRight, to its bus in runBuses. */
    void addVoiceRun (const KVVoice& voice, int count);
    /** The sums of a frame as slots: main left and right, bend left and right, then the extra layers' main and bend pairs. */
    static constexpr int busSlots = 4 + 2 * 2 * KVAudioModule::maxExtraLayers;
    static float& slotOf (FrameSums& sums, int slot);
    void sumLayers (int frame, FrameSums& sums);
    void finishSlice (float* const* channels, int numChannels, int numFrames);
    void dropClock (std::list<KVClock*>::iterator it);
    void sizeVoicesFor (int rate);   // voicesLock
    /** Runs work under voicesLock, then sizes every voice for the latest rate. */
    template <typename Work>
    void withVoicesSized (Work&& work);

    // The walk over the running clocks, so that a clock removed from inside a
    // hit (its own, or another) never leaves the walk on an erased node.
    bool walkingClocks = false;
    // Unused list nodes: clocks are linked and unlinked by moving nodes
    // between the two lists, so starting a clock on the audio thread does
    // not allocate.
    std::list<KVClock*> spareClockNodes;
    static constexpr int spareClockNodeCount = 256;
    bool currentClockErased = false;
    // The clock inside its tick, and whether it is an auto-delete clock that
    // left the list from inside its own hit: the walk deletes it once its
    // tick returns.
    KVClock* tickingClock = nullptr;
    bool deleteTickedClock = false;
    std::list<KVClock*>::iterator walkCurrent, walkNext;
    int movesThisWalk = 0;
    static constexpr int maxMovesPerWalk = 64;

    // A run of frames, summed voice after voice (audio thread). Summing each
    // frame's voices in the same order as frame by frame keeps the mix the same.
    std::array<FrameSums, sliceFrames> runSums {};
    std::array<float, sliceFrames> runLeft {}, runRight {};   // one voice's run
    std::array<std::array<float, sliceFrames>, busSlots> runBuses {};   // a run's sums, slot by slot
    uint32_t runSlotsUsed = 0;   // bit s: runBuses[s] holds this run's sums
    int runFrames = 0;
    static_assert (busSlots <= 32, "one bit per slot");

    int sliceStart = 0;   // engine frames rendered before the current slice, this block
    int blockFrame = 0;   // the engine frame of the host block being run (audio thread)
    int hostBlockFrames = 0;
    bool blockRendered = false;

    // Who owns the running clocks (see ownsClocksHere); any thread reads them.
    std::atomic<bool> clocksHandedToBlocks { false };
    std::atomic<juce::Thread::ThreadID> clockThread { nullptr };
};
