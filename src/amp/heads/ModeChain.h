#pragma once

#include "amp/heads/BassBoostBranch.h"
#include "amp/graph/KVAmpCompressorWrap.h"
#include "amp/graph/KVAmpFilter.h"
#include "amp/graph/KVOverSamplingProcessor.h"
#include "amp/heads/TripleVoicing.h"
#include "amp/graph/VolumeControl.h"

#include <memory>
#include <vector>

namespace GAMP_MESATRIPLE
{
/** The bass-boost branch of the Mod and Vin voicings of channels 2 and 3. */
class BassBoost : public BassBoostBranch
{
public:
    BassBoost() : BassBoostBranch (-18.0f, 100.0f, 3, 270.0f, 4) {}
};

/** A row of filters run in a fixed order. */
class Equaliser : public AmpProcessor
{
public:
    Equaliser (const std::vector<FilterSetup>& setups, const std::vector<int>& order);
    KVAmpFilter& filter (int i) { return *filters[(size_t) i]; }
    int getNumFilters() const { return (int) filters.size(); }

private:
    std::vector<std::unique_ptr<KVAmpFilter>> filters;
};

/** One voicing of a triple-head channel: pre-EQ, then a gain stage (input
    gain, four saturating bands, output trim) at four times the rate, then
    post-EQ; with a bass boost, a saturated copy of the chain's input lows is
    added at the end. Five knobs move it; the head sets them on every voicing
    of a channel so that a mode change finds them in place.

    Threads: knobs are set on the parameter side and reach the audio thread
    through the gains' and filters' own hand-over; process runs on the audio
    thread. */
class ModeChain : public AmpProcessor
{
public:
    explicit ModeChain (const ChainSetup& setup);

    /** Any length: runs in frames of at most 512 samples. */
    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;

    SingleValueControl& knob (Knob k);
    KVAmpFilter& preFilter (int i) { return preEQ.filter (i); }
    KVAmpFilter& postFilter (int i) { return postEQ.filter (i); }
    int getNumPostFilters() const { return postEQ.getNumFilters(); }
    KVAmpCompressorWrap& band (int i) { return *bands[(size_t) i]; }
    /** The band model's own low-pass; null where the model has none. */
    KVAmpFilter* bandLowpass (int i) { return bandLowpasses[(size_t) i]; }
    KVAmpGainWrap& getInputGain() { return inputGain; }
    KVAmpGainWrap& getOutputTrim() { return outputTrim; }
    /** Null in the voicings without a bass boost. */
    BassBoost* getBassBoost() { return bassBoost.get(); }

    SingleValueControl bass { 5.0f }, middle { 5.0f }, treble { 5.0f }, presence { 5.0f };
    VolumeControl gain;

private:
    void addBand (const BandSetup& setup, float lowHz, float highHz);
    void bind (const BindingSetup& binding);
    void processFrame (int n, float* const* channels, int numChannels);

    Equaliser preEQ;
    std::vector<std::unique_ptr<KVAmpCompressorWrap>> bands;
    std::vector<KVAmpFilter*> bandLowpasses;
    KVAmpGainWrap inputGain, outputTrim;
    Equaliser postEQ;
    KVOverSamplingProcessor overSampler { &gain };
    std::unique_ptr<BassBoost> bassBoost;
    std::vector<float> inputCopyL, inputCopyR;
};
} // namespace GAMP_MESATRIPLE
