/*
 * Runs a signal through parallel bands and sums them in the caller's buffer. Band 0 works in place
 * there, while each further band works on its own copy and is added afterwards. Both process forms
 * first make sure the models' tables exist, then share processBands, which handles mono and stereo
 * by channel count.
 */
#include "amp/graph/MultiBandDist.h"

#include <algorithm>

void MultiBandDist::addBandCompressor (KVAmpCompressorBasic* model, float lowHz, float highHz)
{
    bandModels.push_back (model);
    // Band 0 needs no buffer, so three bands have two, and band i uses buffer i - 1. Each holds
    // 512 samples, the longest block processBands can take.
    if (! bandFilters.empty())
    {
        bandBuffersLeft.emplace_back (512, 0.0f);
        bandBuffersRight.emplace_back (512, 0.0f);
    }
    auto filter = std::make_unique<KVAmpFilter>();
    filter->createBPF (lowHz, highHz, 6);
    addSubProcessor (filter.get());
    addSubProcessor (model);
    bandFilters.push_back (std::move (filter));
    // The flag starts true because an empty set lacks nothing; one model without a table clears
    // it.
    if (! model->hasTable())
        tablesBuilt.store (false, std::memory_order_release);
}

bool MultiBandDist::hasTables() const
{
    if (tablesBuilt.load (std::memory_order_acquire))
        return true;
    return std::all_of (bandModels.begin(), bandModels.end(), [] (const auto* m) { return m->hasTable(); });
}

void MultiBandDist::buildTables()
{
    if (tablesBuilt.load (std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock (tableLock);
    for (auto* model : bandModels)
        model->buildTable();
    // Set only after the loop, so a thread that sees true also sees the finished tables.
    tablesBuilt.store (true, std::memory_order_release);
}

namespace
{
    // The mono or the stereo form of a node, by channel count.
    void run (AmpProcessor& node, int n, float* const* channels, int numChannels)
    {
        if (numChannels == 1)
            node.process (n, channels[0]);
        else
            node.process (n, channels);
    }
}

void MultiBandDist::processBands (int n, float* const* x, int numChannels)
{
    if (bandModels.empty())
        return;
    // The copies must be taken before band 0 overwrites x with its own output.
    for (size_t i = 0; i < bandBuffersLeft.size(); ++i)
    {
        std::copy (x[0], x[0] + n, bandBuffersLeft[i].data());
        if (numChannels > 1)
            std::copy (x[1], x[1] + n, bandBuffersRight[i].data());
    }
    if (bandFilters.size() > 1)
        run (*bandFilters[0], n, x, numChannels);
    auto* first = bandModels[0];
    run (first->inputGain, n, x, numChannels);
    run (*first, n, x, numChannels);
    run (first->outputGain, n, x, numChannels);

    for (size_t i = 1; i < bandModels.size(); ++i)
    {
        float* const b[2] = { bandBuffersLeft[i - 1].data(), bandBuffersRight[i - 1].data() };
        auto* model = bandModels[i];
        run (*bandFilters[i], n, b, numChannels);
        run (model->inputGain, n, b, numChannels);
        run (*model, n, b, numChannels);

        // A settled output gain is folded into the sum; a ramping one runs first.
        auto& out = model->outputGain;
        const float target = out.getRequestedTarget();
        // A target requested but not yet taken over counts as ramping too, so that the gain node
        // runs and glides to it instead of jumping.
        const bool ramping = out.isRamping() || target != out.getTargetValue();
        if (ramping)
            run (out, n, b, numChannels);
        for (int c = 0; c < numChannels; ++c)
        {
            // After a ramp the gain is already in the samples, and a target of 1 needs no
            // multiplication, so both cases just add.
            if (! ramping && target != 1.0f)
                juce::FloatVectorOperations::addWithMultiply (x[c], b[c], target, n);
            else
                juce::FloatVectorOperations::add (x[c], b[c], n);
        }
    }
}

void MultiBandDist::process (int n, float* x)
{
    buildTables();   // at once when built: only bands played unchosen build here
    float* const channels[1] = { x };
    processBands (n, channels, 1);
}

void MultiBandDist::process (int n, float* const* ch)
{
    buildTables();   // at once when built: only bands played unchosen build here
    processBands (n, ch, 2);
}
