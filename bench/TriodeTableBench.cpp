// How long the six triode tables of the double head take to compute and
// write when the cache is empty (one worker per table, in parallel), and the
// cost of one triode sample solved directly versus looked up in a table.
// The port resistances are representative ([Rg, Rk, Rp] = 1, 105, 10000 ohms).

#include "amp/graph/TriodeTableCache.h"
#include "amp/graph/TriodeTableFile.h"
#include "amp/graph/interpolator3d_node.h"
#include "amp/graph/triode_cc.h"

#include <benchmark/benchmark.h>

namespace
{
const params_TriodeK_struct* model() { return &params_triodek_model::array_params_triodek_struct[1]; }

struct BenchStage
{
    std::vector<double> circuit { 1.0, 105.0, 10000.0 };
    triodecc_ip_solver solver { model(), nullptr, circuit, "bench" };
    WDF grid, cathode, plate;
    std::vector<WDF*> ports { &grid, &cathode, &plate };
    triode_cc triode { solver, ports, "bench" };

    // One sample per iteration, the grid wave swinging around the bias.
    void run (benchmark::State& state)
    {
        double phase = 0.0;
        for (auto _ : state)
        {
            phase += 0.01;
            triode.incident = { -0.5 + 0.4 * std::sin (phase), 1.9, 200.0 };
            triode.process_ascending_wave();
            benchmark::DoNotOptimize (triode.reflected.data());
        }
    }
};
}

static void BM_TriodeSixTablesBuild (benchmark::State& state)
{
    const auto folder = juce::File::createTempFile ("triode-tables");
    for (auto _ : state)
    {
        folder.deleteRecursively();
        folder.createDirectory();
        std::vector<TriodeTableCache::Job> jobs;
        for (const auto& spec : TriodeTableCache::standardTables())
            jobs.push_back ({ spec, model(), { 1.0, 105.0, 10000.0 }, {} });
        TriodeTableCache cache (folder);
        cache.start (std::move (jobs));
        cache.waitForAll (600000);
    }
    folder.deleteRecursively();
}
BENCHMARK (BM_TriodeSixTablesBuild)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();

static void BM_TriodeSampleDirect (benchmark::State& state)
{
    BenchStage stage;
    stage.run (state);
}
BENCHMARK (BM_TriodeSampleDirect);

static void BM_TriodeSampleFromTable (benchmark::State& state)
{
    const auto folder = juce::File::createTempFile ("triode-table");
    folder.createDirectory();
    const auto& spec = TriodeTableCache::standardTables()[0];
    BenchStage stage;
    const auto path = folder.getChildFile (spec.fileName).getFullPathName();
    stage.solver.export_table (path, spec.regions);
    interpolator3d_node root;
    root.loadTable (path);
    stage.solver.table = &root;
    stage.run (state);
    folder.deleteRecursively();
}
BENCHMARK (BM_TriodeSampleFromTable);
