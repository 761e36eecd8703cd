#pragma once

#include "amp/graph/KVAmpCompressorBasic.h"
#include "amp/graph/KVAmpFilter.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

/** Splits the signal into Butterworth bands (order 6), runs each band
    through its model between the model's input and output gains, and sums
    the bands. One band runs unfiltered; no band passes the signal.

    Threads: buildTables runs off the audio thread when the head that owns
    the bands is chosen; a set of bands played before then builds its
    models' tables in its first block, as a last resort. */
class MultiBandDist : public AmpProcessor
{
public:
    /** Appends a band; models are not owned. Bands go in ascending order. */
    void addBandCompressor (KVAmpCompressorBasic* model, float lowHz, float highHz);

    /** Builds the tables the bands' models lack (KVAmpCompressorBasic::buildTable).
        Any thread; once built, returns at once. */
    void buildTables();
    /** Every band's model has its table. Lock-free, any thread. */
    bool hasTables() const;

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;

    int getNumBands() const { return (int) bandModels.size(); }
    KVAmpFilter& getBandFilter (int band) { return *bandFilters[(size_t) band]; }

private:
    void processBands (int n, float* const* channels, int numChannels);

    std::vector<std::unique_ptr<KVAmpFilter>> bandFilters;
    std::vector<KVAmpCompressorBasic*> bandModels;
    std::vector<std::vector<float>> bandBuffersLeft, bandBuffersRight;
    std::mutex tableLock;                      // one builder at a time
    std::atomic<bool> tablesBuilt { true };
};
