#pragma once

#include "amp/graph/DspFilter.h"
#include "amp/graph/RBJFilter.h"

#include <memory>

/** A Butterworth design behind the cookbook-filter interface, so that the EQ
    keeps biquad and Butterworth bands in one list and asks each for its
    response alike. Parameter changes glide over 2048 samples. */
class MITFilter : public RBJFilter
{
public:
    using RBJFilter::process;

    void process (int numSamples, float* const* channels) override;
    void processMono (int numSamples, float* samples) override;
    /** Not used for these filters. */
    void process (int, const float*, float*, int) override {}
    void calculateMagnitudeResponse (const std::vector<float>& frequencies, std::vector<float>& magnitudesDb) const override;
    float magnitudeResponse (float frequency) const override;
    void reset() override;

    /** Changes one design parameter by its id and re-applies all of them. */
    void setDesignParam (int paramId, double value);
    double getDesignParam (int paramId) const;
    Dsp::Filter* getDesign() const { return design.get(); }

protected:
    int numChannels = 2;
    std::unique_ptr<Dsp::Filter> design;
};

/** A low-pass or high-pass Butterworth band. */
class LHPassFilter : public MITFilter
{
public:
    /** Designs at the rate, limited frequency, order and Q. */
    void prepare (float sampleRate, float frequency, int order, float q);

protected:
    virtual float limitFrequency (float sampleRate, float frequency) const = 0;
};

/** Butterworth low-pass; never designed below 50 Hz by prepare. */
class LowPassFilter : public LHPassFilter
{
public:
    LowPassFilter();

protected:
    float limitFrequency (float, float frequency) const override { return std::max (50.0f, frequency); }
};

/** Butterworth high-pass; never designed above half the rate less 100 Hz by prepare. */
class HighPassFilter : public LHPassFilter
{
public:
    HighPassFilter();

protected:
    float limitFrequency (float sampleRate, float frequency) const override
    {
        const auto ceiling = (float) ((double) sampleRate * 0.5 - 100.0);
        return std::min (frequency, ceiling);
    }
};

/** Butterworth band-pass; its user sets the design's parameters. */
class BandPassFilter : public MITFilter
{
public:
    BandPassFilter();

    /** Sets order, rate, centre and bandwidth (Hz) and applies them. */
    void prepareBand (float sampleRate, int order, float centre, float bandwidth);
};
