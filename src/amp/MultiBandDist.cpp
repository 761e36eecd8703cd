/*
 * Splits the signal into bands, runs each through its own gains and model, and sums the results
 * into the caller's buffer. Band 0 works in place in that buffer, while later bands work on copies
 * of the input taken beforehand. Index i therefore selects model and filter i but buffer i - 1.
 */
#include "amp/MultiBandDist.h"

#include <algorithm>

void MultiBandDist::addBandCompressor (KVAmpCompressorBasic* model, float lowHz, float highHz)
{
    bandModels.push_back (model);
    // The first band works in place and gets no buffer, so three bands have two buffers per side.
    // Their 512 samples cap n in both process overloads once a second band exists.
    if (! bandFilters.empty())
    {
        bandBuffersLeft.emplace_back (512, 0.0f);
        bandBuffersRight.emplace_back (512, 0.0f);
    }
    auto filter = std::make_unique<KVAmpFilter>();
    filter->createBPF (lowHz, highHz, 6);
    // The raw pointer has to be passed on before the move below empties filter; bandFilters keeps
    // the ownership.
    addSubProcessor (filter.get());
    addSubProcessor (model);
    bandFilters.push_back (std::move (filter));
}

void MultiBandDist::addBand (float* sum, const float* band, KVAmpGain& outputGain, int n)
{
    // A settled output gain is folded into the sum; a ramping one runs first.
    const float target = outputGain.getRequestedTarget();
    if (outputGain.isRamping() || target != outputGain.getTargetValue())
    {
        // Scales the band in place, so its memory must be writable despite the const parameter.
        outputGain.process (n, const_cast<float*> (band));
        juce::FloatVectorOperations::add (sum, band, n);
    }
    else if (target != 1.0f)
        juce::FloatVectorOperations::addWithMultiply (sum, band, target, n);
    else
        juce::FloatVectorOperations::add (sum, band, n);
}

void MultiBandDist::process (int n, float* x)
{
    if (bandModels.empty())
        return;
    // The copies must be taken before band 0 overwrites x.
    for (auto& b : bandBuffersLeft)
        std::copy (x, x + n, b.data());
    // A lone band stays full range: its filter is created but not run.
    if (bandFilters.size() > 1)
        bandFilters[0]->process (n, x);
    auto* first = bandModels[0];
    first->inputGain.process (n, x);
    first->process (n, x);
    first->outputGain.process (n, x);
    for (size_t i = 1; i < bandModels.size(); ++i)
    {
        float* b = bandBuffersLeft[i - 1].data();
        auto* model = bandModels[i];
        bandFilters[i]->process (n, b);
        model->inputGain.process (n, b);
        model->process (n, b);
        addBand (x, b, model->outputGain, n);
    }
}

void MultiBandDist::process (int n, float* const* ch)
{
    if (bandModels.empty())
        return;
    for (size_t i = 0; i < bandBuffersLeft.size(); ++i)
    {
        std::copy (ch[0], ch[0] + n, bandBuffersLeft[i].data());
        std::copy (ch[1], ch[1] + n, bandBuffersRight[i].data());
    }
    if (bandFilters.size() > 1)
        bandFilters[0]->process (n, ch);
    auto* first = bandModels[0];
    first->inputGain.process (n, ch);
    first->process (n, ch);
    first->outputGain.process (n, ch);
    for (size_t i = 1; i < bandModels.size(); ++i)
    {
        float* const b[2] = { bandBuffersLeft[i - 1].data(), bandBuffersRight[i - 1].data() };
        auto* model = bandModels[i];
        bandFilters[i]->process (n, b);
        model->inputGain.process (n, b);
        model->process (n, b);
        // One output gain serves both channels, so a ramp covers the pair in a single call.
        const float target = model->outputGain.getRequestedTarget();
        if (model->outputGain.isRamping() || target != model->outputGain.getTargetValue())
        {
            model->outputGain.process (n, b);
            juce::FloatVectorOperations::add (ch[0], b[0], n);
            juce::FloatVectorOperations::add (ch[1], b[1], n);
        }
        else
            for (int c = 0; c < 2; ++c)
            {
                if (target != 1.0f)
                    juce::FloatVectorOperations::addWithMultiply (ch[c], b[c], target, n);
                else
                    juce::FloatVectorOperations::add (ch[c], b[c], n);
            }
    }
}
