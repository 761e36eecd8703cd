/*
 * Times a WavSRC built once per rate argument and fed the same constant signal on every pass, so
 * its state carries over between chunks.
 */
#include "engine/WavSRC.h"

#include <benchmark/benchmark.h>
#include <vector>

// Stereo conversion of one 1024-frame host chunk from the engine rate.
static void BM_RateConverterChunk (benchmark::State& state)
{
    WavSRC chain ((int) state.range (0), 1024);
    std::vector<float> left ((size_t) chain.getMaxEngineFrames(), 0.1f), right = left;
    std::vector<float> outLeft (1024), outRight (1024);
    for (auto _ : state)
    {
        // Inside the timed loop, so the reported cost covers this call as well as process.
        chain.computeFrameCounts (1024);
        const float* in[2] = { left.data(), right.data() };
        float* out[2] = { outLeft.data(), outRight.data() };
        chain.process (in, 2, out);
        benchmark::DoNotOptimize (outLeft.data());
    }
    // A stereo pair counts as one item.
    state.SetItemsProcessed (state.iterations() * 1024);
}
BENCHMARK (BM_RateConverterChunk)->Arg (32000)->Arg (64000)->Arg (96000)->Arg (192000);
