#pragma once

#include "amp/BiquadFilter.h"
#include "amp/KVCrossFade.h"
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
    running filter in place. Everything is exchanged under the EQ mutex; the
    audio thread only tries it (a block that finds it taken passes unfiltered)
    and never allocates or frees: finished records and retired filters are
    deleted by the next change on the parameter side. */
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
    struct FilterSwitching;
    struct FilterFadeIn;
    struct FilterFadeOut;
    class EditLock;

    std::unique_ptr<RBJFilter> createFilter (int band) const;
    std::unique_ptr<RBJFilter> createSoloFilter (int band) const;
    void updateFilter (int band);
    void updateSoloFilter (int band);
    void updateSoloFilterParameters (int band);
    void doUpdateWorkingFiltersList_();
    void replaceSwitching (std::unique_ptr<FilterSwitching> record, int state);
    void retire (std::unique_ptr<RBJFilter> filter);
    void prepareBiquad (int band);
    /** With the mutex held: once no hand-over runs, frees what the audio
        thread finished with. */
    void collectFinished();
    /** Writes a line of the EQ's log; held back while this thread edits under the mutex. */
    void log (const juce::String& line);

    bool runSwitching (juce::dsp::AudioBlock<float>& block, int n, int channels);
    bool runFadeOut (juce::dsp::AudioBlock<float>& block, int n, int channels);
    bool runFadeIn (juce::dsp::AudioBlock<float>& block, int n, int channels);
    void crossfade (float* const* incoming, float* const* outgoing, int channels, int from, int n);

    std::array<std::unique_ptr<RBJFilter>, numBands> bandFilters;
    std::vector<std::unique_ptr<RBJFilter>> retiredFilters;   // out of service, freed once no record runs
    std::vector<RBJFilter*> retiredList;     // what init's switch fades out
    std::vector<RBJFilter*> workingFilters;
    std::vector<int> workingBands;
    int soloIndex = -1;
    float sampleRate = 0.0f;
    FxRecursiveMutex eqMutex;
    int editDepth = 0;                                        // guarded by eqMutex
    std::atomic<juce::Thread::ThreadID> editOwner { nullptr };   // the thread editing under eqMutex
    juce::StringArray heldLog;                                // guarded by eqMutex: lines written after it
    std::atomic<float> makeupGain { 1.0f };
    float makeupDb = 0.0f;
    KVCrossFade crossFade { 0.1f, FadeType::Decibel };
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
    std::vector<float> bufferA, bufferB;          // audio thread only

    std::array<float, numBands> frequency {}, gain {}, q {};
    std::array<int, numBands> order {}, type {};
    std::array<bool, numBands> enabled {}, activated {};
};
