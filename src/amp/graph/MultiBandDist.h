#pragma once

#include "amp/graph/KVAmpCompressorBasic.h"
#include "amp/graph/KVAmpFilter.h"

#include <memory>
#include <vector>

/** Splits the signal into Butterworth bands (order 6), runs each band
    through its model between the model's input and output gains, and sums
    the bands. One band runs unfiltered; no band passes the signal. */
class MultiBandDist : public AmpProcessor
{
public:
    /** Appends a band; models are not owned. Bands go in ascending order. */
    void addBandCompressor (KVAmpCompressorBasic* model, float lowHz, float highHz);

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;

    int getNumBands() const { return (int) bandModels.size(); }
    KVAmpFilter& getBandFilter (int band) { return *bandFilters[(size_t) band]; }

private:
    void processBands (int n, float* const* channels, int numChannels);

    std::vector<std::unique_ptr<KVAmpFilter>> bandFilters;
    std::vector<KVAmpCompressorBasic*> bandModels;
    std::vector<std::vector<float>> bandBuffersLeft, bandBuffersRight;
};
