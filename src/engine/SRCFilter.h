#pragma once

#include "amp/graph/Butterworth.h"

#include <memory>

/** The rate changer's anti-aliasing low-pass: 6th-order Butterworth at
    18 kHz, with state for two channels. */
class SRCFilter
{
public:
    explicit SRCFilter (float sampleRate);
    virtual ~SRCFilter() = default;

    virtual void process (int numFrames, float* data);               // channel 0, in place
    virtual void process (int numFrames, float* const* channels);    // two channels, in place

private:
    using Design = Dsp::FilterDesign<Dsp::Butterworth::Design::LowPass<6>, 2, Dsp::DirectFormII>;
    std::unique_ptr<Design> design;
};
