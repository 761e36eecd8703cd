/*
 * Wraps sixth-order-capable Butterworth designs, each built for two channels, behind the shared
 * filter interface. A subclass constructor creates the design, a prepare method loads its
 * parameters, and the base class forwards audio, resets and response queries to it. Parameters are
 * looked up by id, then applied together as one set.
 */
#include "fx/MITFilter.h"

#include <cmath>

namespace
{
using LowPassDesign = Dsp::SmoothedFilterDesign<Dsp::Butterworth::Design::CornerLowPass<6>, 2, Dsp::DirectFormII>;
using HighPassDesign = Dsp::SmoothedFilterDesign<Dsp::Butterworth::Design::CornerHighPass<6>, 2, Dsp::DirectFormII>;
using BandPassDesign = Dsp::SmoothedFilterDesign<Dsp::Butterworth::Design::BandPass<6>, 2, Dsp::DirectFormII>;

// This is 1 / (2 pi): response queries arrive in radians per sample, so pi, half the sample rate,
// becomes 0.5.
constexpr float toCyclesPerSample = 0.15915494f;

/** Sets the parameter of an id in a set of the design's parameters. */
void setById (const Dsp::Filter& design, Dsp::Params& params, int id, double value)
{
    // An id the design lacks gives a negative index and is skipped, so callers may offer
    // parameters that not every design has.
    const int index = design.findParamIndex (id);
    if (index >= 0)
        params[index] = value;
}
} // namespace

void MITFilter::process (int numSamples, float* const* channels)
{
    // With no design the buffer is left untouched, so the audio passes unchanged.
    if (design != nullptr)
        design->process (numSamples, channels);
}

void MITFilter::processMono (int numSamples, float* samples)
{
    if (design != nullptr)
        design->processMono (numSamples, samples);
}

void MITFilter::reset()
{
    if (design != nullptr)
        design->reset();
}

void MITFilter::calculateMagnitudeResponse (const std::vector<float>& frequencies, std::vector<float>& magnitudesDb) const
{
    magnitudesDb.resize (frequencies.size());
    if (design == nullptr)
        return;
    for (size_t i = 0; i < frequencies.size(); ++i)
    {
        const double magnitude = std::abs (design->response ((double) (frequencies[i] * toCyclesPerSample)));
        // Zero is caught before the logarithm, and the next line applies the floor: 0.5 gives
        // about -6 dB, while 0.000001 gives -120 and is raised to -100.
        const double db = magnitude > 0.0 ? 20.0 * std::log10 (magnitude) : -100.0;
        magnitudesDb[i] = db > -100.0 ? (float) db : -100.0f;
    }
}

float MITFilter::magnitudeResponse (float frequency) const
{
    if (design == nullptr)
        return 0.0f;
    // This is a linear magnitude, unlike the dB values of calculateMagnitudeResponse.
    return (float) std::abs (design->response ((double) (frequency * toCyclesPerSample)));
}

void MITFilter::setDesignParam (int paramId, double value)
{
    if (design == nullptr)
        return;
    const int index = design->findParamIndex (paramId);
    if (index < 0)
        return;
    auto params = design->getParams();
    params[index] = value;
    design->setParams (params);
}

double MITFilter::getDesignParam (int paramId) const
{
    const int index = design != nullptr ? design->findParamIndex (paramId) : -1;
    // An unknown id reads as 0, which a caller cannot tell from a stored 0.
    return index >= 0 ? design->getParams()[index] : 0.0;
}

void LHPassFilter::prepare (float sampleRate, float frequency, int order, float q)
{
    if (design == nullptr)
        return;
    // Starting from the defaults discards earlier setDesignParam changes to parameters not set
    // below.
    auto params = design->getDefaultParams();
    setById (*design, params, Dsp::idSampleRate, sampleRate);
    // The subclass picks the limit: a low-pass asked for 20 Hz is designed at 50, and a high-pass
    // at 44100 Hz stops at 21950.
    setById (*design, params, Dsp::idFrequency, limitFrequency (sampleRate, frequency));
    setById (*design, params, Dsp::idQ, convertQ (q));
    setById (*design, params, Dsp::idOrder, order);
    design->setParams (params);
}

LowPassFilter::LowPassFilter() { design = std::make_unique<LowPassDesign>(); }
HighPassFilter::HighPassFilter() { design = std::make_unique<HighPassDesign>(); }
BandPassFilter::BandPassFilter() { design = std::make_unique<BandPassDesign>(); }

void BandPassFilter::prepareBand (float sampleRate, int order, float centre, float bandwidth)
{
    // The design is used without a null check because the constructor has already created it; the
    // centre is passed on without the limiting that LHPassFilter::prepare does.
    auto params = design->getDefaultParams();
    setById (*design, params, Dsp::idSampleRate, sampleRate);
    setById (*design, params, Dsp::idOrder, order);
    setById (*design, params, Dsp::idFrequency, centre);
    setById (*design, params, Dsp::idBandwidth, bandwidth);
    design->setParams (params);
}
