#pragma once

#include "amp/graph/Butterworth.h"
#include "amp/graph/RBJFilter.h"

#include <memory>

/** A smoothed two-channel Butterworth design behind the filter interface of
    the amplifier's filter node. The response operations are for cookbook
    filters only: here they return 0 dB and leave their output alone. */
class KVAmpLHPFilter : public RBJFilter
{
public:
    explicit KVAmpLHPFilter (std::unique_ptr<Dsp::Filter> design);

    void process (int numSamples, float* const* channels) override { design->process (numSamples, channels); }
    void processMono (int numSamples, float* samples) override { design->processMono (numSamples, samples); }
    void process (int, const float*, float*, int) override {}
    void calculateMagnitudeResponse (const std::vector<float>&, std::vector<float>&) const override {}
    float magnitudeResponse (float) const override { return 0.0f; }
    void reset() override { design->reset(); }

    /** Sets the design's parameters by identity; those it lacks are skipped. */
    void applyParams (double sampleRate, double frequency, double q, double bandwidth, int order);
    /** The parameters applyParams would set. Read-only: any thread. */
    Dsp::Params paramsFor (double sampleRate, double frequency, double q, double bandwidth, int order) const;
    /** The design for `p`, made without touching the filter (any thread). */
    void designInto (const Dsp::Params& p, Dsp::Cascade& out) const { design->designInto (p, out); }
    /** As applyParams, with the design designInto made for `p`. */
    void takeDesign (const Dsp::Params& p, const Dsp::Cascade& designed) { design->setParamsDesigned (p, designed); }

    Dsp::Filter& getDesign() { return *design; }

private:
    int numChannels = 2;
    std::unique_ptr<Dsp::Filter> design;
};

class KVAmpLPF : public KVAmpLHPFilter
{
public:
    KVAmpLPF();
};

class KVAmpHPF : public KVAmpLHPFilter
{
public:
    KVAmpHPF();
};

class KVAmpBPF : public KVAmpLHPFilter
{
public:
    KVAmpBPF();
};
