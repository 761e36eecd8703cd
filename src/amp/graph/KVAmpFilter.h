#pragma once

#include "amp/graph/BiquadFilter.h"
#include "amp/graph/ControlBinding.h"
#include "amp/graph/KVAmpLHPFilter.h"
#include "amp/graph/LatestValueSlot.h"
#include "amp/graph/SingleValueControl.h"

#include <atomic>
#include <memory>

/** The filter node of the amplifier: a smoothed Butterworth high-, low- or
    band-pass or a cookbook shelf or peak, with frequency, gain and Q bound to
    knobs through three-point curves.

    Threads: knob changes (any thread) store the new settings and publish
    them with a version count; the audio thread re-designs at its next block.
    A change made inside a FilterDesignScope is designed on the build worker,
    which hands the design over before it moves the version: the audio
    thread's next block takes the newest design without designing (a
    Butterworth change then glides from what is heard to it). Set-ups and
    setSampleRate belong to the owner while the audio is stopped. */
class KVAmpFilter : public AmpProcessor
{
public:
    enum Kind
    {
        highPass = 0,
        lowShelf = 1,
        peak = 2,
        highShelf = 3,
        lowPass = 4,
        bandPass = 5
    };

    KVAmpFilter() = default;

    /** Cookbook set-up: kind 1, 2 or 3. */
    void setupRBJ (int kind, float sampleRate, float freq, float q, float gainDb);
    /** Butterworth low- and high-pass; the design's Q is always 1. */
    void createLPF (float sampleRate, float freq, float q, int order);
    void createHPF (float sampleRate, float freq, float q, int order);
    /** Butterworth band-pass between two edges, at 44100 Hz. */
    void createBPF (float lowHz, float highHz, int order = 6);

    void addFreqControl (SingleValueControl* knob, GainHelperV2 curve);
    void addGainControl (SingleValueControl* knob, GainHelperV2 curve);
    void addQControl (SingleValueControl* knob, GainHelperV2 curve);

    void setInitFreq (float hz);
    /** A new base gain for the gain bindings to add to (call updateGainFromControls). */
    void setBaseGain (float dB) { baseGainDb = dB; }
    /** Clamped to 20..20000 Hz. */
    void changeFreq (float hz);
    void changeQ (float q);
    void updateGainFromControls();
    void updateFreqFromControls();
    void updateQFromControls();
    void refreshFromControls() override;

    /** Always re-applies and clears the state, even at the same rate. */
    void setSampleRate (float fs) override;
    /** Clears the state; pending settings take effect at once, without a glide. */
    void reset() override;
    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;

    int getKind() const { return kind; }
    float getFrequency() const { return frequency.load(); }
    float getHighFrequency() const { return highFrequency; }
    float getQ() const { return q.load(); }
    float getGainDb() const { return gainDb.load(); }
    int getOrder() const { return order; }
    /** The design, for reading. Run the node through process, never the
        design directly: process is where new settings are taken over. */
    RBJFilter* getFilter() const { return filter.get(); }
    /** Settings changes the audio thread designed itself at a block; a
        design handed over from another thread is not counted. */
    unsigned getDesignsAtBlock() const { return designsAtBlock; }

private:
    bool isRBJ() const { return kind >= lowShelf && kind <= highShelf; }
    void createButterworth (int newKind, std::unique_ptr<KVAmpLHPFilter> object, float sampleRate, float freq, int newOrder);
    void bind (SingleValueControl* knob);
    /** Everything a design is made from. */
    struct Settings
    {
        int kind = lowPass, order = 2;
        float sampleRate = 0.0f, frequency = 0.0f, q = 0.0f, gainDb = 0.0f;
        bool operator== (const Settings& o) const;
    };
    /** A design made off the audio thread, with the settings it was made for. */
    struct PreparedDesign
    {
        Settings settings;
        bool usable = false;
        RBJBiquad section;         // cookbook kinds
        Dsp::Params params;        // Butterworth kinds
        Dsp::Cascade cascade;
    };

    void publish();
    Settings currentSettings() const;
    float frequencyFromControls() const;
    float gainFromControls() const;
    float qFromControls() const;
    /** The build worker: designs the current settings, hands the design
        over, then moves the version. */
    void prepareDesign();
    bool designInto (PreparedDesign& out) const;
    void takePreparedDesign (const PreparedDesign& d);
    void takeOverSettings();
    void applySettings();

    std::unique_ptr<RBJFilter> filter;
    int kind = lowPass;
    std::atomic<float> frequency { 100.0f };
    float highFrequency = 0.0f;
    std::atomic<float> q { 1.0f };
    std::atomic<float> gainDb { 0.0f };
    int order = 2;
    float baseFrequency = 100.0f, baseGainDb = 0.0f, baseQ = 1.0f;
    std::vector<ControlBinding> freqBindings, gainBindings, qBindings;
    std::atomic<unsigned> requestedVersion { 0 };
    unsigned appliedVersion = 0;   // audio thread
    LatestValueSlot<PreparedDesign> prepared;   // build worker to audio thread
    std::atomic<unsigned> designsAsked { 0 }, designsHanded { 0 };
    unsigned designsAtBlock = 0;   // audio thread
    Settings playing;              // audio thread: what the filter plays, once known
};
