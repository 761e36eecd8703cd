#pragma once

#include "fx/EQBandFilter.h"
#include "amp/graph/KVCrossFade.h"
#include "fx/FxRecursiveMutex.h"
#include "fx/KVEQHistory.h"
#include "fx/MITFilter.h"
#include "fx/SwitchableFilters.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

/** Band parameters of the EQ, by kind. */
enum KVEQParamType
{
    eqType = 0,
    eqQ = 1,
    eqGain = 2,
    eqOrder = 3,
    eqFrequency = 4,
    eqActivated = 5,
    eqEnabled = 6
};

/** The eight-band parametric EQ. Each band is a low cut, low shelf, peak,
    high shelf or high cut; the bands both enabled and activated run in
    series in band order, or a soloed band's band-limiting filter in their
    place; a make-up gain follows.

    A change of structure (a band's kind or slope, a band leaving, solo, a
    preset, on or off) builds new filters on the calling thread and hands them
    over in a record: the audio thread runs old and new side by side for a
    warm-up, then crossfades. Frequency, Q and gain changes re-design the
    running filter in place: a shelf or peak band glides to its new settings
    (EQBandFilter), a cut band's Butterworth design glides over 2048
    samples; the display shows the new design at once.

    The parameter side edits its own view of the filters under the EQ mutex.
    The audio thread runs a copy of that view which only it writes: at the
    start of a block it tries the mutex and, when it gets it, takes the latest
    view together with the re-designs and resets queued for filters it already
    runs. When the mutex is taken (a build is under way) it keeps running the
    view it has, so every block is filtered by a complete set. It never
    allocates or frees: finished records and retired filters are deleted by
    the parameter side once the audio thread has let go of them. */
class KVEQV1 : public juce::ChangeBroadcaster, public KVEQHistory
{
public:
    static constexpr int numBands = 8;
    static constexpr int warmUpLength = 2205;
    static constexpr int recordBufferSize = 512;

    KVEQV1();
    ~KVEQV1() override;

    // Parameter side (message thread, host thread, preparation).
    void setSampleRate (float rate);
    float getSampleRate() const { return sampleRate; }
    void init();
    void setParam (int band, KVEQParamType kind, float value);
    void setSoloInstanceIndex (int band);
    void startFadeOut();
    void fadeInWorkingInstances();
    void fadeOutWorkingInstance (int band);
    void setMakeupDb (float db);

    /** The EQ switch: on fades in from dry, off fades out to dry. */
    void setOn (bool on);

    /** The display's grid in radians per sample, 20 Hz to 20 kHz in log steps. */
    void calculateAngularFreqsInLog10 (int count, std::vector<float>& out) const;

    /** Display: a band's response in dB over angular frequencies, read under
        the EQ mutex so that no change can free the filter meanwhile. */
    void getBandResponse (int band, const std::vector<float>& angularFreqs, std::vector<float>& db);
    float getBandMagnitude (int band, float angularFreq);

    /** Audio thread: one block of one or more channels in place. */
    void process (juce::dsp::AudioBlock<float>& block);

    int getSwitchingState() const { return switchingState.load(); }
    int getSoloIndex() const { return soloIndex; }
    int getNumWorkingFilters() const { return (int) workingFilters.size(); }
    const RBJFilter* getSoloFilter() const { return soloFilter.get(); }
    const RBJFilter* getBandFilter (int band) const { return bandFilters[(size_t) band].get(); }
    float getFrequency (int band) const { return frequency[(size_t) band]; }

    std::atomic<bool> isOn { false };
    std::atomic<bool> fadingOut { false };
    std::atomic<bool> analysisOn { false };   // set by the EQ page while it shows the spectrum
    std::atomic<bool> initialized { false };  // clear while a preset or state loads the bands

private:
    struct Record;
    struct FilterSwitching;
    struct FilterFadeIn;
    struct FilterFadeOut;
    class EditLock;

    /** An in-place re-design of a filter the audio thread already runs, held
        until the audio thread takes it: a shelf or peak band's settings, or a
        Butterworth design's parameters. */
    struct PendingDesign
    {
        RBJFilter* target = nullptr;
        RBJFilterType biquadType = RBJFilterType::Peak;
        float frequency = 0.0f, q = 1.0f, gainDb = 0.0f;
        Dsp::Params params;
    };

    /** What the audio thread runs: its own copy of the parameter side's
        state, switching record and lists. Audio thread only, except that
        takeChanges fills it with the EQ mutex held. */
    struct AudioView
    {
        int state = 0;
        int recordSeq = 0;                 // recordSeq of the records taken
        FilterSwitching* switching = nullptr;
        FilterFadeIn* fadeIn = nullptr;
        FilterFadeOut* fadeOut = nullptr;
        std::vector<RBJFilter*> working;   // capacity for every band, reserved once
        std::vector<int> bands;
        int soloIndex = -1;
        RBJFilter* soloFilter = nullptr;
        bool recordFinished = false;       // the record ran to its end; not yet reported
        int finishedChannels = 2;
    };

    std::unique_ptr<RBJFilter> createFilter (int band);
    std::unique_ptr<RBJFilter> createSoloFilter (int band);
    void updateFilter (int band);
    void updateSoloFilter (int band);
    void updateSoloFilterParameters (int band);
    void doUpdateWorkingFiltersList_();
    void replaceSwitching (std::unique_ptr<FilterSwitching> record, int state);
    void retire (std::unique_ptr<RBJFilter> filter);
    void retireRecord (std::unique_ptr<Record> record);
    void retireChain (std::unique_ptr<SwitchableFilters> chain);
    void prepareBiquad (int band);
    /** Sets one parameter of a band's Butterworth design and applies them all. */
    void setButterworthParam (RBJFilter* filter, int paramId, double value);
    /** Clears a filter's state now, or when the audio thread next takes the view. */
    void resetFilter (RBJFilter* filter);
    /** Whether the audio thread may already run the filter (else it is changed in place). */
    bool isRunning (const RBJFilter* filter) const;
    PendingDesign& pendingFor (RBJFilter* filter);
    const PendingDesign* findPending (const RBJFilter* filter) const;
    /** Display: a copy carrying the re-design still waiting for the audio thread, or null. */
    std::unique_ptr<RBJFilter> pendingDesignCopy (const RBJFilter* filter) const;
    /** With the mutex held: once the audio thread runs the latest view and no
        hand-over runs, frees what it finished with. */
    void collectFinished();
    /** Writes a line of the EQ's log; held back while this thread edits under the mutex. */
    void log (const juce::String& line);

    /** Audio thread, EQ mutex held: reports a finished record to the
        parameter side and takes the latest view. True when that ended the
        EQ's fade to off, so that the block passes as if the EQ were not run. */
    bool takeChanges();
    void takeView();
    void processView (juce::dsp::AudioBlock<float>& block, int n, int channels);
    bool runSwitching (juce::dsp::AudioBlock<float>& block, int n, int channels);
    bool runFadeOut (juce::dsp::AudioBlock<float>& block, int n, int channels);
    bool runFadeIn (juce::dsp::AudioBlock<float>& block, int n, int channels);
    void crossfade (float* const* incoming, float* const* outgoing, int channels, int from, int n);

    // Parameter side, guarded by eqMutex.
    std::array<std::unique_ptr<RBJFilter>, numBands> bandFilters;
    std::vector<std::unique_ptr<SwitchableFilter>> retiredFilters;   // filters and chains out of service
    std::vector<std::unique_ptr<Record>> retiredRecords;             // replaced records
    std::vector<RBJFilter*> workingFilters;
    std::vector<int> workingBands;
    int soloIndex = -1;
    float sampleRate = 0.0f;
    FxRecursiveMutex eqMutex;
    int editDepth = 0;
    std::atomic<juce::Thread::ThreadID> editOwner { nullptr };   // the thread editing under eqMutex
    juce::StringArray heldLog;                                // lines written after the mutex
    int publishedSeq = 0;                    // counts the edits; the audio thread reads it with the mutex
    int recordSeq = 0;                       // publishedSeq of the edit that installed the current record
    std::vector<const RBJFilter*> newFilters;   // built since the audio thread last took the view
    std::vector<PendingDesign> pendingDesigns;  // re-designs of running filters, for the audio thread
    std::vector<RBJFilter*> pendingResets;      // running filters to clear, for the audio thread
    bool pendingCrossfadeRestart = false;
    std::atomic<int> takenSeq { 0 };            // publishedSeq of the view the audio thread runs

    std::atomic<float> makeupGain { 1.0f };
    float makeupDb = 0.0f;
    KVCrossFade crossFade { 0.1f, FadeType::Decibel };   // audio thread, once the EQ runs
    std::atomic<int> switchingState { 0 };
    std::atomic<bool> switchFinished { false };   // set by the audio thread, logged by the parameter side
    std::atomic<int> finishedChannels { 2 };
    std::unique_ptr<FilterFadeOut> fadeOutRecord;
    std::unique_ptr<FilterFadeIn> fadeInRecord;
    std::unique_ptr<FilterSwitching> switchingRecord;
    std::unique_ptr<RBJFilter> soloFilter;
    std::unique_ptr<SwitchableFilters> workingSetChain;
    std::unique_ptr<RBJFilter> retiredFilter;
    const std::vector<RBJFilter*> emptyList;

    AudioView view;                               // audio thread only
    std::vector<float> bufferA, bufferB;          // audio thread only

    std::array<float, numBands> frequency {}, gain {}, q {};
    std::array<int, numBands> order {}, type {};
    std::array<bool, numBands> enabled {}, activated {};
};
