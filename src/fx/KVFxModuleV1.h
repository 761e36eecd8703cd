#pragma once

#include "amp/graph/BiquadFilter.h"
#include "amp/graph/CircularBufferMono.h"
#include "fx/KVCompressorV1.h"
#include "fx/KVDelayV1.h"
#include "fx/KVEQV1.h"
#include "shared/KVLatestValues.h"
#include "fx/KVReverbV1.h"
#include "fx/MITFilter.h"
#include "shared/KVBuildWorker.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

class KVInstrument;
class KVParameterList;

/** The effects rack: compressor, EQ, delay and reverb over the instrument's
    stereo mix, in that order. The reverb hears the post-EQ signal plus the
    delay's reverb send; the delay's wet signal and the reverb's output are
    added to the block.

    Built once by the processor; enters itself in the instrument and the
    parameter list. Parameter changes (ids 60 to 204) arrive on the thread
    that makes them through setParameter; the audio thread runs processBlock
    and updateBPM. */
class KVFxModuleV1
{
public:
    static constexpr int blockSize = 512;

    KVFxModuleV1 (KVInstrument* instrument, KVParameterList* list);
    virtual ~KVFxModuleV1();

    /** Sizes the work buffers (two channels of 512 frames). */
    virtual void init();
    /** Brings every unit to the engine rate (44100 when useDefaultRate; the
        reverb, whose engines are costly, waits for a real rate unless already
        prepared). Off the audio thread. */
    virtual void reInit (bool useDefaultRate);
    virtual void reset() {}

    /** Audio thread: the host tempo and time-signature denominator for the delay. */
    void updateBPM (double bpm, int timeSigDenominator);

    /** Audio thread: the chain in place over one or two channels of at most 512 frames. */
    void processBlock (juce::dsp::ProcessContextReplacing<float>& context);

    /** Whether the configurator must call the rack: on, or the EQ or the
        reverb still fading out. */
    bool needsProcessing() const;

    /** Audio thread, every block whether or not the rack runs: the changes a
        full build queue held back go to the worker again, and the units take
        what other threads built for them even while silent (a reverb response). */
    void takeHandOvers();

    /** One effects parameter (60..204) with its value already stored in the
        list. The calling thread: message or host thread. */
    void setParameter (int id, float value);

    /** The same from the audio thread of a running engine: what the change
        builds (EQ filter sets, reverb responses, compressor tables) is built
        on the build worker and reaches the units through their own
        hand-over; nothing is allocated, freed or waited for here. Each
        setting is built with its latest value only: a value that arrives
        while the build of an earlier one is still queued replaces it there,
        so a control swept faster than the worker builds costs one build per
        setting, not one per value, and the last value plays as soon as the
        worker is through. Changes that find the worker's queue full wait for
        the next blocks. Without a worker, or with buildElsewhere false, as
        setParameter. */
    void setParameter (int id, float value, bool buildElsewhere);

    /** The worker that builds for changes made on the audio thread (owned by
        the caller, stopped before this rack goes). */
    void setBuildWorker (KVBuildWorker* worker) { buildWorker = worker; }

    /** A state or preset starts and ends loading EQ parameters: the bands are
        rebuilt once, at the end. buildElsewhere as for setParameter. */
    void beginEQLoad (bool buildElsewhere = false);
    void endEQLoad (bool buildElsewhere = false);
    /** The same for the reverb; the user response path, when the preset names one. */
    void beginReverbLoad() {}
    juce::Result setUserImpulseResponse (const juce::String& path) { return reverb.setUserImpulseResponse (path); }
    juce::String getUserImpulseResponse() const { return reverb.getUserImpulseResponsePath(); }
    void endReverbLoad (bool buildElsewhere = false);

    double getSampleRate() const { return sampleRate; }
    bool isRackOn() const { return rackOn.load(); }

    /** Any thread: how late the right channel leaves the doubling line
        (the width knob: 10 to 50 ms). The audio thread takes it over at its
        next block without allocating; a new rate keeps it. */
    void setDoublingWidth (float seconds);

    KVCompressorV1 compressor;
    KVDelayV1 delay;
    KVReverbV1 reverb;
    KVEQV1 eq;

    // The effects page's unit page, shown and requested (0 compressor .. 3 reverb).
    int pageShown = 1, pageRequested = 1;

    // What the configurator runs over the mix before the rack (audio thread),
    // rated here with the units: the doubling line that delays the right
    // channel by the width (1 ms until the knob sets it), and the second
    // microphone's path of the stereo sound mode (high-pass 300 Hz, high
    // shelf +6 dB at 4 kHz, 2 ms line).
    static constexpr float doublingSeconds = 0.001f;
    static constexpr float maxDoublingSeconds = 0.05f;   // the width knob's top
    static constexpr float soundModeSeconds = 0.002f;
    CircularBufferMono doublingLine { 44100.0f, doublingSeconds };
    CircularBufferMono soundModeLine { 44100.0f, doublingSeconds };
    HighPassFilter soundModeHighPass;
    BiquadFilter soundModeShelf { 2 };

private:
    /** The doubling and sound-mode lines at a rate (no block runs). */
    void rateLines (float rate);
    /** The sound-mode filters at the instrument's engine rate (no block runs). */
    void prepareSoundModeFilters();

    /** What a change asks the worker to build besides a parameter's own
        work, in the order a held-back batch posts them. */
    enum class Rebuild { eqBegins, eqEnds, compressorCurve, reverbReapply, reverbEngine, count };

    /** Runs the rebuild on the build worker when asked to and there is one,
        else here. */
    void build (Rebuild what, bool buildElsewhere);
    void runRebuild (Rebuild what);
    /** Whether a rebuild reads the units' settings when it runs, so that one
        queued covers any asked for after it (the EQ load's brackets do not:
        they keep their places among the band changes). */
    static bool coalesces (Rebuild what) { return what >= Rebuild::compressorCurve; }
    /** The job that applies a setting's latest value, and the one that runs a rebuild. */
    KVBuildWorker::Job settingJob (int id);
    /** The setting job's work: id's latest value; for a setting of the reverb's
        response, every one of them owed, into a single new engine. */
    void applyLatest (int id);
    KVBuildWorker::Job rebuildJob (Rebuild what);
    /** Posts a job owed for a setting or a rebuild; holds it back when the queue is full. */
    void postSetting (int id);
    void postRebuild (Rebuild what);
    /** Posts a job unless changes are held back (they go first). */
    bool post (KVBuildWorker::Job&& job);
    /** Producer's thread: posts the held-back changes in order while the
        queue takes them; what it cannot take stays held. */
    void postHeldBack();
    /** No block runs and the worker is idle: the held-back changes here. */
    void applyHeldBackHere();
    /** Hands the held-back changes in order to send (a job; false when it
        was not taken), clearing what it took. */
    template <typename Send>
    void sendHeldBack (Send&& send);
    /** Whether a change of id is applied whole by the worker (the units that build on every change). */
    static bool appliedByWorker (int id);

    /** Jobs the build queue could not take when full, kept by the thread
        that posts (the audio thread): the parameters whose job is owed (their
        latest values wait in `latest`) and the rebuilds asked for. Running
        them here instead would race with the worker building the same unit.
        While any wait, later jobs wait behind them. */
    struct HeldBack
    {
        static constexpr int firstId = 60, numIds = 145;
        std::array<bool, numIds> waiting {};
        std::array<bool, (size_t) Rebuild::count> rebuilds {};
        bool any = false;
    };
    HeldBack held;

    // The latest value of each setting the worker applies, and whether its
    // job is owed; the same mark for each rebuild that coalesces. Written by
    // the audio thread, cleared by the jobs.
    KVLatestValues<HeldBack::firstId, HeldBack::numIds> latest;
    std::array<std::atomic<bool>, (size_t) Rebuild::count> rebuildOwed {};

    KVBuildWorker* buildWorker = nullptr;
    KVInstrument* instrument;
    KVParameterList* parameterList;
    std::atomic<bool> rackOn { true };      // 60 "FX-Bypassed": on runs the rack
    std::atomic<bool> compressorOn { false };
    std::atomic<bool> delayOn { false };
    juce::AudioBuffer<float> delayOutBuffer, reverbReturnBuffer, reverbInBuffer;
    int sliceLength = 0;
    double sampleRate = 44100.0;
};
