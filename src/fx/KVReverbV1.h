#pragma once

#include "amp/graph/BiquadFilter.h"
#include "amp/graph/KVFadeOut.h"
#include "fx/KVIRData.h"
#include "fx/KVInputHistory.h"
#include "fx/KVWaveHistory.h"
#include "fx/PartitionedConvolver.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

/** The stereo convolution reverb: four built-in rooms and an optional user
    response. A response is sized, shelved and made into a convolution engine,
    and the unit then crossfades from the engine it plays to the new one over
    0.05 s. The new engine is first fed the last seconds of the input, so it
    takes over with the tail of what was played rather than from silence (the
    wet level holds while the room is changed); a new engine that arrives
    while a crossfade runs waits for its end. The output gain is applied
    before the convolution; switching off fades the output over 0.1 s.

    Parameter changes run on the calling thread and do all response work
    there, the engine's building included; the audio thread only convolves,
    fades and meters, and lets the engines rest while the input has stayed
    silent for longer than the responses last. A finished engine waits in a
    hand-over that the audio thread takes at the start of its next block
    (only a preparation, when no block runs, installs it directly); the
    engine it replaces goes back through the hand-over and is freed by the
    thread that hands the next one over. */
class KVReverbV1
{
public:
    static constexpr int reservedLead = 96000;
    static constexpr int numBuiltIn = 4;
    static const std::array<float, 5> levelCompensation;
    static const juce::StringArray typeNames;

    KVReverbV1();

    /** Rates the engines, shelves and fade, then rebuilds and reloads the
        current response. Off the audio thread. Until the first preparation
        the unit has no engines and renders silence. */
    void prepareToPlay (float rate, int maxBlock);
    bool isPrepared() const { return spec.sampleRate > 0.0; }
    void setSampleRate (float rate);

    /** Rates the unit as prepareToPlay does but leaves its engine unbuilt: a
        preparation at the host's rate usually follows and builds it there.
        Settings changed meanwhile wait for that build. Off the audio thread. */
    void rateWithoutEngine (float rate, int maxBlock);
    /** Audio thread: true once, when the unit plays while its engine waits
        unbuilt; the caller then has buildPendingEngine run off the audio thread. */
    bool takeEngineRequest() { return enginePending.load() && ! engineRequested.exchange (true); }
    /** Off the audio thread: builds the engine left unbuilt, at the unit's
        rate, and hands it over (nothing when a preparation built it first). */
    void buildPendingEngine();

    /** Makes the current copy of a response and hands it to the audio
        thread, which loads it into the idle engine and switches. */
    void loadIRToConvolver (int type);

    /** Audio thread: one block of one or two channels from input to output. */
    void process (juce::dsp::ProcessContextNonReplacing<float>& context);

    /** Audio thread, every block even while the reverb is silent: takes an
        engine handed over since the last block, feeds it the input it has not
        heard yet (a block or two) and starts the crossfade to it; while a
        crossfade runs the engine waits (replaced by any newer one). Never
        allocates, frees or waits. */
    void takePendingResponse();

    // Parameter thread.
    void setOn (bool on);
    void startFadeOut();
    /** Both engines are cleared before the next block; a fading or silenced
        reverb sounds again from silence. */
    void requestEngineReset()
    {
        engineResetRequested = true;
        fadeCommand = cancelFade;
        silenced = false;
    }
    void setBassOn (bool on);
    void setTrebleOn (bool on);
    void setType (int type);
    void setRoomSize (int size);
    void setPreDelayMs (int ms);
    void setBassGain (float db);
    void setTrebleGain (float db);
    void setVolumeDb (float db);
    void setSendDb (float db);

    /** A user response from a WAVE file as response 4; an empty path removes it.
        A file that cannot be used leaves no response 4 and says why. */
    juce::Result setUserImpulseResponse (const juce::String& path);
    juce::String getUserImpulseResponsePath() const { return userPath; }

    /** Parameter thread: settings changed from beginChanges to endChanges
        process the response as they arrive but build one engine, at the end
        (type and size moved together cost one build, not two). */
    void beginChanges() { deferringLoads = true; }
    void endChanges();

    /** After a state or preset: rebuilds and reloads the current response. */
    void reapplyCurrent();

    /** Whether the rack must run the reverb: on and not silenced, or fading. */
    bool isRunning() const { return (reverbOn.load() && ! silenced.load()) || getFadePosition() >= 0; }
    bool isOn() const { return reverbOn.load(); }
    /** Audio thread: where the fade-out stands (0 once asked for, -1 idle). */
    int getFadePosition() const
    {
        const int command = fadeCommand.load();
        return command == startFade ? 0 : command == cancelFade ? -1 : fadeOut.position;
    }
    float getOutputGain() const { return outputGain.load(); }
    /** The pre-delay in frames at the engine's rate. */
    int getPreDelaySamples() const { return preDelaySamples; }
    int getNumResponses() const { return (int) responses.size(); }
    int getType() const { return type; }
    float getSampleRate() const { return (float) spec.sampleRate; }

    /** Reverb page: a copy of the current response from its first frame
        (after the lead), taken under the lock that guards the rebuilding. */
    juce::AudioBuffer<float> copyCurrentResponse (float& responseRate);

    /** What a response's processed copy is made from: the type, size and
        shelves (a shelf's gain counts only while the shelf is on). */
    struct ResponseShape
    {
        int type = 2, roomSize = 100;
        bool bassOn = false, trebleOn = false;
        float bassGain = 0.0f, trebleGain = 0.0f;
        bool operator== (const ResponseShape& o) const
        {
            return type == o.type && roomSize == o.roomSize && bassOn == o.bassOn && trebleOn == o.trebleOn
                && (! bassOn || bassGain == o.bassGain) && (! trebleOn || trebleGain == o.trebleGain);
        }
    };
    /** Reverb page: response shape.type from its first frame, processed as
        shape says. That is a copy of the unit's own processed response when
        the unit last made it so; otherwise (the settings still wait for the
        next block, or no block or preparation has run) it is processed here
        from the response as read, which takes up to a few hundred
        milliseconds: the page asks for it on a thread of its own. Off the
        audio thread; waits for a rebuild in progress. */
    juce::AudioBuffer<float> copyResponse (const ResponseShape& shape, float& responseRate);
    /** Moves each time a processed response is in place (any thread). */
    int getResponseGeneration() const { return responseGeneration.load(); }
    /** How many of copyResponse's copies were sized and shelved from the
        response as read, the unit's own not being in that shape (tests). */
    int getResponsesShapedForCopies() const { return responsesShapedForCopies.load(); }

    /** What the last load put ahead of the response, in frames at the
        response's own rate (tests and page). */
    int getLoadedLeadFrames() const { return loadedLeadFrames.load(); }
    /** How many responses were made and given to the engines so far: each
        one is a full copy, sizing and shelving of a response (tests). */
    int getResponseLoads() const { return responseLoads.load(); }

    std::array<KVWaveHistory, 4> history {
        KVWaveHistory { 44100.0f, 20.0f, -60.0f, 0.001f }, KVWaveHistory { 44100.0f, 20.0f, -60.0f, 0.001f },
        KVWaveHistory { 44100.0f, 20.0f, -60.0f, 0.001f }, KVWaveHistory { 44100.0f, 20.0f, -60.0f, 0.001f } };
    std::atomic<bool> historyWanted { false };   // written by the reverb page
    /** Set by the reverb page: new send levels are kept but not applied, so
        that the send stays where it is while presets change. */
    std::atomic<bool> sendLocked { false };
    juce::String presetName { "Preset" };

private:
    /** What a loaded response was made from: the engines need no new
        response while these stay the same. */
    struct ResponseInputs
    {
        int type = -1, roomSize = 0, preDelaySamples = 0, userResponse = 0;
        bool bassOn = false, trebleOn = false;
        float bassGain = 0.0f, trebleGain = 0.0f;
        double rate = 0.0;
        bool operator== (const ResponseInputs& o) const
        {
            return type == o.type && roomSize == o.roomSize && preDelaySamples == o.preDelaySamples
                && userResponse == o.userResponse && bassOn == o.bassOn && trebleOn == o.trebleOn
                && bassGain == o.bassGain && trebleGain == o.trebleGain && rate == o.rate;
        }
    };
    ResponseInputs currentInputs() const;
    /** Response t (in range), read from its bytes when first used; under responseLock. */
    KVIRData& decodedResponse (int t);

    void updateOutputGain();
    /** Rates the fade, shelves and pre-delay and drops an engine handed over at the old rate. */
    void rateUnits (float rate);
    void reload (bool resetShelfFlags, bool sizing, bool shelving);
    /** Gives the engines the current response now, or at endChanges while changes are gathered. */
    void loadCurrent();
    /** The copy of response t the engines are given; empty when there is none. */
    juce::AudioBuffer<float> makeEngineResponse (int t, float& rate, int& lead);
    std::unique_ptr<PartitionedConvolver> makeEngine (const juce::AudioBuffer<float>& response, float rate, int& tailFrames) const;
    void installEngine (std::unique_ptr<PartitionedConvolver>& engine, int tailFrames);
    void handOver (juce::AudioBuffer<float>&& response, float rate);
    /** Off the audio thread: feeds a new engine the input kept in the
        history, up to its response's length, then what arrived meanwhile;
        the frames fed (from, to) as counted by the history. */
    std::pair<juce::int64, juce::int64> warm (PartitionedConvolver& incoming) const;
    /** Feeds an engine history frames [from, to) in pieces of at most
        `piece` frames through two input and two output channels, its output unheard. */
    void feed (PartitionedConvolver& target, juce::int64 from, juce::int64 to, float* const* input,
               float* const* output, int piece) const;
    /** Audio thread: the input since an engine's warming, fed before it is played. */
    void catchUp (PartitionedConvolver& incoming, juce::int64 fedFrom, juce::int64 fedTo);
    /** Audio thread: one piece through the engine played and, while a new
        engine fades in, the one it replaces. */
    void convolve (const juce::dsp::AudioBlock<float>& in, const juce::dsp::AudioBlock<float>& out, int channels, int n);
    /** After one shelf's gain changed: re-applies it to the current response and reloads. */
    void reshelve (bool lowChanged);
    /** Tunes both shelves for the response they filter; under responseLock. */
    void tuneShelvesFor (const KVIRData& r);
    void feedHistory (const juce::dsp::AudioBlock<const float>& in, const juce::dsp::AudioBlock<float>& out, int n);
    /** Audio thread: counts silent input; true when the engines can rest for this piece. */
    bool restsOn (const juce::dsp::AudioBlock<const float>& in, int channels, int n);

    // The engine played, and the one it replaces while the crossfade runs
    // (kept, not freed, after it: the next hand-over takes it away).
    std::unique_ptr<PartitionedConvolver> engine, fadingEngine;
    int crossfadeFrames = 2205;        // 0.05 s
    int crossfadePosition = -1;        // audio thread; -1: no crossfade
    std::vector<float> crossfadeGains;   // crossfadeFrames + 1 gains, set with the rate
    // What the engines were fed (after the output gain), for new engines to
    // warm on: written by the audio thread, read by the threads that build.
    // A second and a half: input older than that sounds in the large hall's
    // tail some 20 dB down (about 1 % of its energy), not worth feeding.
    static constexpr double historySeconds = 1.5;
    KVInputHistory inputHistory;
    juce::AudioBuffer<float> fadingWork;
    juce::dsp::ProcessSpec spec { 0.0, 512, 2 };
    std::atomic<float> outputGain { 1.0f };
    juce::String userPath;
    BiquadFilter lowShelf { 2 }, highShelf { 2 };
    int preDelaySamples = 0;
    /** The pre-delay in frames at a response's rate. */
    int leadFramesAt (float rate) const;
    std::vector<std::unique_ptr<KVIRData>> responses;
    std::mutex responseLock;           // parameter thread against the reverb page; never the audio thread
    bool ready = false;
    juce::AudioBuffer<float> work;
    KVFadeOut fadeOut { FadeType::Decibel };
    std::atomic<bool> silenced { false };
    std::atomic<bool> engineResetRequested { false };
    // The fade's position belongs to the audio thread; the parameter side
    // only asks for a fade to start or stop, taken at the next block.
    enum { noFadeChange, startFade, cancelFade };
    std::atomic<int> fadeCommand { noFadeChange };
    std::atomic<int> loadedLeadFrames { 0 };
    std::atomic<int> responseLoads { 0 };
    std::atomic<int> responseGeneration { 0 };
    std::atomic<int> responsesShapedForCopies { 0 };
    ResponseShape processedShape { -1 };   // under responseLock: what the current type's copy was made from
    /** After the current type's copy was processed; under responseLock. */
    void noteProcessed();
    ResponseInputs loadedInputs;       // what the last load was made from
    bool deferringLoads = false;       // parameter thread: between beginChanges and endChanges
    bool loadDeferred = false;         // parameter thread: a load waits for endChanges

    // Engines on their way to the audio thread: three slots, one the
    // handing thread fills, one the audio thread took last, and one between
    // them; the exchange swaps the middle one with either side. An engine
    // not taken before the next one arrives is replaced (and freed) by the
    // handing thread, and so is the engine the audio thread retired into the
    // slot it took: the audio thread frees nothing.
    struct ResponseSlot
    {
        std::unique_ptr<PartitionedConvolver> engine;
        int tailFrames = 0;
        juce::int64 fedFrom = 0, fedTo = 0;   // the history frames the engine was warmed on
    };
    static constexpr int freshResponse = 4;   // flag beside the middle slot's index
    std::array<ResponseSlot, 3> responseSlots;
    std::atomic<int> middleSlot { 1 };
    int handingSlot = 0;               // under handOverLock
    int takenSlot = 2;                 // audio thread
    std::mutex handOverLock;           // the threads that hand responses over; never the audio thread
    bool loadEnginesDirectly = false;  // while preparing: no block runs
    std::atomic<bool> enginePending { false };     // rated without an engine; the next build makes it
    std::atomic<bool> engineRequested { false };   // the audio thread asked for that build

    // Input at or below this level (-180 dB) counts as silence.
    static constexpr float restLevel = 1.0e-9f;
    std::array<int, 2> engineTails { 0, 0 };   // audio thread (or a preparation): frames the played and the fading engine sound on
    int silentFrames = 0;                      // audio thread: silent input frames in a row
    std::atomic<int> userResponseChanges { 0 };   // counts replacements of the user response (any thread)
    int type = 2;
    int roomSize = 100;
    int preDelayMs = 0;
    float bassGain = 0.0f, trebleGain = 0.0f;
    float sendLevel = -6.0f, volume = 0.0f;
    bool bassOn = false, trebleOn = false;
    std::atomic<bool> reverbOn { false };
};
