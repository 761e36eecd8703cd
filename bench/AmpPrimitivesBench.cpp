// Cost of the amplifier's building blocks per 512-frame stereo block at
// 48 kHz (a block lasts 10.67 ms), and of a 4x oversampled three-band
// waveshaper stage, the heaviest unit a head is built from.

#include "amp/graph/AlgebraicClipModel.h"
#include "amp/graph/BiquadFilter.h"
#include "amp/graph/CMModel.h"
#include "amp/graph/CircularBufferStereo.h"
#include "amp/graph/KVAmpFilter.h"
#include "amp/graph/KVCrossFade.h"
#include "amp/graph/KVOverSamplingProcessor.h"
#include "amp/graph/MultiBandDist.h"
#include "amp/graph/SwitchableNodes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// The same constant sizes the buffers and is the frame count given to every process call below, so
// the two can't disagree.
constexpr int block = 512;
constexpr float rate = 48000.0f;

struct StereoBlock
{
    // A sine of 0.05 radians per frame, which is about 382 Hz at 48 kHz (0.05 * 48000 / 2 pi),
    // peaking at 0.5 in both channels.
    StereoBlock() : left (block), right (block)
    {
        for (int i = 0; i < block; ++i)
            left[(size_t) i] = right[(size_t) i] = 0.5f * (float) std::sin (0.05 * i);
    }
    // The pointers are set anew on each call, so they match the vectors even after the struct has
    // been copied. The returned array is a member and lives only as long as the block.
    float* const* channels() { ptrs[0] = left.data(); ptrs[1] = right.data(); return ptrs; }
    std::vector<float> left, right;
    float* ptrs[2] {};
};

// The sine is written once, before the loop: a body that works in place gets its own last output
// as the next input. Body is taken by value, but the lambdas capture by reference, so filter state
// carries on from block to block.
template <typename Body>
void runBlocks (benchmark::State& state, Body body)
{
    StereoBlock data;
    for (auto _ : state)
    {
        body (data.channels());
        benchmark::DoNotOptimize (data.left.data());
        // Together with the line above, this makes the compiler treat the samples as read, so it
        // can't drop the work that wrote them.
        benchmark::ClobberMemory();
    }
    // Counts frames, not samples: a stereo block adds 512, not 1024.
    state.SetItemsProcessed (state.iterations() * block);
}
}

static void BM_BiquadPeak (benchmark::State& state)
{
    BiquadFilter filter (2);
    filter.prepare (RBJFilterType::Peak, rate, 1000, 1, 6);
    runBlocks (state, [&] (float* const* ch) { filter.process (block, ch); });
}
BENCHMARK (BM_BiquadPeak);

static void BM_ButterworthLowPass6 (benchmark::State& state)
{
    KVAmpFilter filter;
    filter.createLPF (rate, 3000, 1, 6);
    runBlocks (state, [&] (float* const* ch) { filter.process (block, ch); });
}
BENCHMARK (BM_ButterworthLowPass6);

// A knob movement: every sample of the 2048-sample glide redesigns the filter.
static void BM_ButterworthLowPass6Gliding (benchmark::State& state)
{
    KVAmpFilter filter;
    filter.createLPF (rate, 3000, 1, 6);
    float f = 3000.0f;
    runBlocks (state, [&] (float* const* ch) {
        // The exact comparison holds because f only ever takes these two literals. The glide spans
        // four blocks (2048 / 512), so a new target every block keeps it from finishing.
        f = f == 3000.0f ? 3100.0f : 3000.0f;
        filter.changeFreq (f);
        filter.process (block, ch);
    });
}
BENCHMARK (BM_ButterworthLowPass6Gliding);

static void BM_CrossFade (benchmark::State& state)
{
    KVCrossFade fade (0.1f, FadeType::Linear);
    fade.setSampleRate (rate);
    StereoBlock incoming;
    runBlocks (state, [&] (float* const* ch) {
        // Starts the fade over once it has ended; otherwise the later iterations would time a
        // finished fade.
        if (! fade.isRunning())
            fade.position = 0;
        fade.process (block, incoming.channels(), ch);
    });
}
BENCHMARK (BM_CrossFade);

static void BM_DelayLineStereo (benchmark::State& state)
{
    CircularBufferStereo line (rate, 0.01f);
    line.resize();
    runBlocks (state, [&] (float* const* ch) {
        line.beginBlock();
        line.process (ch[0], ch[1], block);
    });
}
BENCHMARK (BM_DelayLineStereo);

static void BM_SoftKneeLimiter (benchmark::State& state)
{
    CMModel limiter (-6.0f);
    runBlocks (state, [&] (float* const* ch) { limiter.process (block, ch); });
}
BENCHMARK (BM_SoftKneeLimiter);

static void BM_AlgebraicClipper (benchmark::State& state)
{
    AlgebraicClipModel clipper (0.5f);
    runBlocks (state, [&] (float* const* ch) { clipper.process (block, ch); });
}
BENCHMARK (BM_AlgebraicClipper);

static void BM_NodeSwitchCrossfading (benchmark::State& state)
{
    BiquadFilter a (2), b (2);
    // Lets a plain filter stand as a node. The using declaration keeps the base's other process
    // overloads visible, which the override would hide.
    struct Node : AmpProcessor
    {
        explicit Node (BiquadFilter& f) : filter (f) {}
        using AmpProcessor::process;
        void process (int n, float* const* ch) override { filter.process (n, ch); }
        BiquadFilter& filter;
    } na (a), nb (b);
    a.prepare (RBJFilterType::LowPass, rate, 2000, 1, 0);
    b.prepare (RBJFilterType::HighPass, rate, 200, 1, 0);
    SwitchableNodes set ({ &na, &nb });
    set.setSampleRate (rate);
    set.setActiveNode (0);
    int index = 0;
    runBlocks (state, [&] (float* const* ch) {
        // index goes 1, 0, 1 and so on, each switch starting once the last has ended, so the timed
        // blocks keep crossfading rather than running one settled node.
        if (! set.isSwitching())
            set.setActiveNode (index ^= 1);
        set.process (block, ch);
    });
}
BENCHMARK (BM_NodeSwitchCrossfading);

// Three bands (20-200, 200-3000, 3000-20000 Hz) of algebraic clipping at
// 192 kHz inside the 4x oversampler.
static void BM_OversampledThreeBandWaveshaper (benchmark::State& state)
{
    // The clippers and bands are handed on by address, so they are declared ahead of their users
    // and destroyed after them.
    AlgebraicClipModel low (0.2f), mid (0.5f), high (0.3f);
    MultiBandDist bands;
    bands.addBandCompressor (&low, 20, 200);
    bands.addBandCompressor (&mid, 200, 3000);
    bands.addBandCompressor (&high, 3000, 20000);
    KVOverSamplingProcessor oversampler (&bands);
    oversampler.setSampleRate (rate);
    runBlocks (state, [&] (float* const* ch) { oversampler.process (block, ch); });
}
BENCHMARK (BM_OversampledThreeBandWaveshaper);
