/*
 * Adapts smoothed Butterworth designs to the filter interface by mapping rate, frequency, Q,
 * bandwidth and order onto a design's own parameters. The low-, high- and band-pass classes differ
 * only in the design they hand to the shared base.
 */
#include "amp/graph/KVAmpLHPFilter.h"

namespace
{
    template <class Design>
    std::unique_ptr<Dsp::Filter> smoothed()
    {
        return std::make_unique<Dsp::SmoothedFilterDesign<Design, 2, Dsp::DirectFormII>> (2048);
    }
}

KVAmpLHPFilter::KVAmpLHPFilter (std::unique_ptr<Dsp::Filter> d) : design (std::move (d)) {}

void KVAmpLHPFilter::applyParams (double sampleRate, double frequency, double q, double bandwidth, int order)
{
    design->setParams (paramsFor (sampleRate, frequency, q, bandwidth, order));
}

Dsp::Params KVAmpLHPFilter::paramsFor (double sampleRate, double frequency, double q, double bandwidth, int order) const
{
    Dsp::Params p = design->getDefaultParams();
    auto set = [&] (int id, double v) {
        // A negative index marks a parameter this design lacks. Skipping it lets callers pass the
        // same five values to each design.
        const int index = design->findParamIndex (id);
        if (index >= 0)
            p[index] = v;
    };
    set (Dsp::idOrder, order);
    set (Dsp::idSampleRate, sampleRate);
    set (Dsp::idFrequency, frequency);
    set (Dsp::idQ, q);
    set (Dsp::idBandwidth, bandwidth);
    return p;
}

KVAmpLPF::KVAmpLPF() : KVAmpLHPFilter (smoothed<Dsp::Butterworth::Design::LowPass<6>>()) {}
KVAmpHPF::KVAmpHPF() : KVAmpLHPFilter (smoothed<Dsp::Butterworth::Design::HighPass<6>>()) {}
KVAmpBPF::KVAmpBPF() : KVAmpLHPFilter (smoothed<Dsp::Butterworth::Design::BandPass<6>>()) {}
