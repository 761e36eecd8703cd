/*
 * Builds one amp voicing from a ChainSetup and runs audio through it in place, in frames of at
 * most 512 samples. The constructor creates the bands, links the gain stages, strings the pre-EQ,
 * the oversampled gain stage and the post-EQ into a chain, and last ties the knobs to filters,
 * bands and boost. With a bass boost, each frame's input is copied first, saturated on its own and
 * mixed back in at the end.
 */
#include "amp/heads/ModeChain.h"

#include "amp/graph/CMHKModelARSmooth.h"
#include "amp/graph/CMModelARSmooth.h"

#include <algorithm>

namespace GAMP_MESATRIPLE
{
Equaliser::Equaliser (const std::vector<FilterSetup>& setups, const std::vector<int>& order)
{
    for (const auto& s : setups)
    {
        auto f = std::make_unique<KVAmpFilter>();
        if (s.kind == KVAmpFilter::lowPass)
            f->createLPF (44100.0f, s.frequency, 1.0f, s.order);
        else
            f->setupRBJ (s.kind, 44100.0f, s.frequency, s.q, s.gainDb);
        filters.push_back (std::move (f));
    }
    // The filters vector keeps the listed order, so filter (i) and the bindings count by the
    // setup's list; order only decides the run sequence. With {2, 0, 1} the third filter is
    // registered first. Each index must be within the list, as nothing checks it.
    if (order.empty())
        for (auto& f : filters)
            addSubProcessor (f.get());
    else
        for (int i : order)
            addSubProcessor (filters[(size_t) i].get());
}

ModeChain::ModeChain (const ChainSetup& setup)
    : gain (setup.initialGain),
      preEQ (setup.preEQ, setup.preEQOrder),
      inputGain (&gain, setup.inputGain),
      outputTrim (&gain, setup.outputTrim),
      postEQ (setup.postEQ, {}),
      inputCopyL (512),
      inputCopyR (512)
{
    // Neighbouring bands share an edge: band 1 runs from bandEdges[1] to bandEdges[2], which is
    // why five edges serve four bands.
    for (size_t b = 0; b < setup.bands.size(); ++b)
        addBand (setup.bands[b], setup.bandEdges[b], setup.bandEdges[b + 1]);
    // Both gain wraps are constructed with a pointer to gain, so gain can only be given them here,
    // once all three exist.
    gain.setGainStages (&inputGain, &outputTrim);

    addSubProcessor (&preEQ);
    addSubProcessor (&overSampler);
    addSubProcessor (&postEQ);
    if (setup.bassBoost)
    {
        bassBoost = std::make_unique<BassBoost>();
        addSubProcessor (bassBoost.get());
    }
    // Bindings come last because bind reaches into the filters, bands and bass boost, which must
    // exist by then. A boostOutput binding needs a setup with bassBoost set.
    for (const auto& b : setup.bindings)
        bind (b);
}

void ModeChain::addBand (const BandSetup& s, float lowHz, float highHz)
{
    std::unique_ptr<KVAmpCompressorBasic> model;
    KVAmpFilter* lowpass = nullptr;
    switch (s.shaper)
    {
        case Shaper::hardClip:
            model = std::make_unique<CMHKModel> (s.thresholdDb);
            break;
        case Shaper::hardClipEnvelope:
        {
            auto m = std::make_unique<CMHKModelARSmooth> (s.thresholdDb, s.attack, s.release, s.lowpass, s.lowpassHz);
            // Taken while m still has its concrete type; moving the unique_ptr into model leaves
            // the object at its address, so the pointer stays valid.
            lowpass = s.lowpass ? &m->getLowpass() : nullptr;
            model = std::move (m);
            break;
        }
        case Shaper::softKneeEnvelope:
        {
            auto m = std::make_unique<CMModelARSmooth> (CMModel::TableWhenChosen {}, s.thresholdDb, s.attack, s.release, s.lowpassHz);
            lowpass = &m->getLowpass();
            model = std::move (m);
            break;
        }
    }
    KVAmpCompressorBasic::setLevel (model->inputGain, s.inDb);
    KVAmpCompressorBasic::setLevel (model->outputGain, s.outDb);
    gain.distortion.addBandCompressor (model.get(), lowHz, highHz);
    bands.push_back (std::make_unique<KVAmpCompressorWrap> (std::move (model)));
    // Pushed for every band, null included, so that one index addresses the same band in bands and
    // bandLowpasses.
    bandLowpasses.push_back (lowpass);
}

SingleValueControl& ModeChain::knob (Knob k)
{
    switch (k)
    {
        case Knob::gain:     return gain;
        case Knob::bass:     return bass;
        case Knob::middle:   return middle;
        case Knob::treble:   return treble;
        case Knob::presence: break;
    }
    return presence;
}

void ModeChain::bind (const BindingSetup& b)
{
    auto* k = &knob (b.knob);
    switch (b.target)
    {
        case Target::filterGain:  preFilter (b.index).addGainControl (k, b.curve); break;
        case Target::filterFreq:  preFilter (b.index).addFreqControl (k, b.curve); break;
        case Target::filterQ:     preFilter (b.index).addQControl (k, b.curve); break;
        case Target::bandInput:   band (b.index).addInputGainControl (k, b.curve); break;
        case Target::bandOutput:  band (b.index).addOutputGainControl (k, b.curve); break;
        // Only for a band whose model has a low-pass; a plain hardClip band holds null here.
        case Target::bandLowpass: bandLowpasses[(size_t) b.index]->addFreqControl (k, b.curve); break;
        case Target::boostOutput: bassBoost->core.getWrap().addOutputGainControl (k, b.curve); break;
    }
}

void ModeChain::process (int numSamples, float* samples)
{
    // For 1200 samples the frames are 512, 512 and 176; zero samples run none.
    for (int at = 0; at < numSamples; at += 512)
    {
        float* const frame[1] = { samples + at };
        processFrame (std::min (512, numSamples - at), frame, 1);
    }
}

void ModeChain::process (int numSamples, float* const* channels)
{
    for (int at = 0; at < numSamples; at += 512)
    {
        float* const frame[2] = { channels[0] + at, channels[1] + at };
        processFrame (std::min (512, numSamples - at), frame, 2);
    }
}

void ModeChain::processFrame (int n, float* const* io, int numChannels)
{
    // The stages below overwrite io, so the branch's input has to be saved before the pre-EQ runs.
    // The copies hold 512 samples, the largest n the process loops pass.
    float* const copy[2] = { inputCopyL.data(), inputCopyR.data() };
    if (bassBoost != nullptr)
        for (int c = 0; c < numChannels; ++c)
            std::copy (io[c], io[c] + n, copy[c]);

    const auto run = [&] (AmpProcessor& node, float* const* x) {
        if (numChannels == 1)
            node.process (n, x[0]);
        else
            node.process (n, x);
    };
    run (preEQ, io);
    run (overSampler, io);
    run (postEQ, io);
    if (bassBoost == nullptr)
        return;
    // The branch hears the input before the pre-EQ and joins after the post-EQ.
    run (*bassBoost, copy);
    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::add (io[c], copy[c], n);
}
} // namespace GAMP_MESATRIPLE
