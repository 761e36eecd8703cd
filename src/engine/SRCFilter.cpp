/*
 * Sets the low-pass up once for a fixed rate, then filters blocks in place with state that carries
 * over between calls.
 */
#include "engine/SRCFilter.h"

SRCFilter::SRCFilter (float sampleRate) : design (std::make_unique<Design>())
{
    Dsp::Params params;
    params[0] = sampleRate;
    params[1] = 6;
    params[2] = 18000.0;
    design->setParams (params);
}

void SRCFilter::process (int numFrames, float* data)
{
    design->processChannel (0, numFrames, data);
}

void SRCFilter::process (int numFrames, float* const* channels)
{
    design->process (numFrames, channels);
}
