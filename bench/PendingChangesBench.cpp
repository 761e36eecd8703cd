// What the audio thread pays at the end of a block for the parameter effects
// that wait for it: nothing waiting, one knob moved, a whole state loaded.

#include "params/KVPendingChanges.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace
{
int drain (KVPendingChanges& pending)
{
    int key = 0, taken = 0;
    float value = 0.0f;
    bool loading = false;
    while (pending.take (key, value, loading))
        ++taken;
    return taken;
}
} // namespace

static void PendingNothingWaits (benchmark::State& state)
{
    auto pending = std::make_unique<KVPendingChanges>();
    for (auto _ : state)
        benchmark::DoNotOptimize (drain (*pending));
}
BENCHMARK (PendingNothingWaits);

static void PendingOneKnobMoved (benchmark::State& state)
{
    auto pending = std::make_unique<KVPendingChanges>();
    float value = 0.0f;
    for (auto _ : state)
    {
        pending->post (210, value += 1.0f, false);
        benchmark::DoNotOptimize (drain (*pending));
    }
}
BENCHMARK (PendingOneKnobMoved);

static void PendingWholeStateLoaded (benchmark::State& state)
{
    // Every key posted twice in a row, as a state load following another one.
    auto pending = std::make_unique<KVPendingChanges>();
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int round = 0; round < 2; ++round)
            for (int key = 0; key < KVPendingChanges::maxKeys; ++key)
                pending->post (key, (float) round, true);
        state.ResumeTiming();
        benchmark::DoNotOptimize (drain (*pending));
    }
}
BENCHMARK (PendingWholeStateLoaded);
