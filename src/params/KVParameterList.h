#pragma once

#include "control/KNGPlayState.h"
#include "params/KVParamTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

class KVInstrument;
class KVParam;
class KVPluginExtAPI;
class MultiParamControl;

/** How the processor, the pages and the control module reach the instrument's
    parameters, with the tables every parameter operation shares and the
    transport state the generators read. */
class KVParameterList
{
public:
    static constexpr int numMidiSources = 132;   // velocities, pressure, pitch wheel, controllers 0..127

    KVParameterList (KVPluginExtAPI* api, KVInstrument* instrument);
    virtual ~KVParameterList();

    KVParameterList (const KVParameterList&) = delete;
    KVParameterList& operator= (const KVParameterList&) = delete;

    virtual int getNumParameters() const = 0;
    /** The value of id in its own units; 0 for ids that are not parameters. */
    virtual float getParameter (int id) const = 0;
    /** Stores and applies a value (NaN and infinity refused, numbers clamped to the range). */
    virtual void setParameter (int id, float value) = 0;
    /** Applies every default and creates the host parameters in the processor. */
    virtual void initParams (juce::AudioProcessor& processor) = 0;
    virtual void initParamsThatNeedSR() = 0;
    /** Frame a widget drag for the host. Message thread. */
    virtual void beginParameterChangeGesture (int id) = 0;
    virtual void endParameterChangeGesture (int id) = 0;

    /** Message thread: puts parameter id (or -1) into a row of the MIDI
        controller map, and asks the control module to bind the next incoming
        source to id (-1 withdraws the request). Once the engine runs, the
        audio thread owns the map and the request, so they travel there. */
    virtual void setControllerRow (int row, int id);
    virtual void requestControllerLearn (int id);

    /** The parameter object of id, or null outside the table. */
    KVParam* getParam (int id) const { return (unsigned) id < (unsigned) KVParamSpec::numParams ? params[(size_t) id] : nullptr; }

    /** Flags every widget bound to id except source, and every run-watching
        control whose range holds id; they refresh at the next timer tick. */
    void flagWidgets (int id, const void* source);

    /** The controller's timer tick, message thread: every flagged widget of
        ids 0..467 in id order refreshes once, then every flagged run watcher. */
    void refreshFlaggedWidgets();

    /** Derives the tempo fields from bpm and secondsPerSample. */
    void updateTempoFields (double newBpm, int denominator);

    /** Marks the calling thread as the audio thread while it lives: parameter
        changes made inside act on the engine at once instead of being queued.
        The controller's end-of-block processing and the control module's own
        parameter changes run inside one. */
    class AudioThreadScope
    {
    public:
        AudioThreadScope();
        ~AudioThreadScope();
        AudioThreadScope (const AudioThreadScope&) = delete;
        AudioThreadScope& operator= (const AudioThreadScope&) = delete;
    };

    /** Whether the caller runs on this instance's audio thread: inside an
        AudioThreadScope, or on the thread that last ran the controller's
        end-of-block processing. */
    bool isAudioThread() const;
    /** Audio thread: the host's listeners of a parameter the audio thread
        changed are told from the message thread (tellHostNow). */
    void tellHostLater (int id);
    /** Message thread (the controller's timer): tells the host's listeners
        the current value of each parameter the audio thread changed since. */
    void tellHostNow();

    /** Audio thread, at the end of every block: remembers the thread. */
    void noteAudioThread() { audioThreadId.store (juce::Thread::getCurrentThreadId()); }

    KVPluginExtAPI* pluginApi;
    KVInstrument* instrument;

    int prepareState = 0;            // 1 once the first prepareToPlay has run
    std::atomic<bool> loadingState { false };   // a whole state or preset is being applied (read by the audio thread)
    double bpm = 120.0;
    int timeSigDenominator = 4;
    double sampleRate = 44100.0;
    double secondsPerSample = 1.0 / 44100.0;
    double beatsPerSample = 2.0 / 44100.0;
    double beatsPerSecond = 2.0;
    double beatsPerMillisecond = 0.002;
    bool hostPlaying = false;        // audio thread
    double hostPosition = 0.0;       // audio thread, quarter notes: the host's position at the engine's
                                     // first frame of the block (a rate converter may run a frame ahead)

    /** The quarter of the engine frame being run: the host position at the
        block start plus the frames since. Whatever starts in time with the
        host starts here, so its timing does not depend on the block size.
        Audio thread. */
    double currentQuarter() const;
    juce::String presetText { "Preset" };

    std::unique_ptr<MultiParamControl> multiParamControl;
    std::array<KVParam*, KVParamSpec::numParams> params {};   // entry id is parameter id

    /** The playing state of the instance: the control module plays with it,
        the pages show it and the instance state saves it. Audio thread writes
        (message thread only before the first prepareToPlay or without an engine). */
    KNGPlayState playState;
    std::array<int32_t, numMidiSources>& midiControllerMap = playState.midiControllerMap;   // row -> parameter id, -1 free
    int32_t& learnPendingId = playState.learnPendingId;       // parameter waiting for the next controller

private:
    std::atomic<juce::Thread::ThreadID> audioThreadId { nullptr };   // audio thread writes, any thread reads
    std::array<std::atomic<bool>, KVParamSpec::numParams> hostToBeTold {};   // audio thread sets, message thread clears
    std::atomic<bool> anyHostToBeTold { false };
};
