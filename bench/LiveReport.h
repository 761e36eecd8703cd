#pragma once

// The live benchmarks' counters: a block's cost against its budget (its own
// length), and the blocks in which the audio thread slept.

#include "LiveBlockMeter.h"
#include "LiveSession.h"
#include "MachineWatch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace livebench
{
inline double percentile (std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    const auto k = (size_t) std::min ((double) v.size() - 1.0, std::floor (p * (double) v.size()));
    std::nth_element (v.begin(), v.begin() + (long) k, v.end());
    return v[k];
}

inline void report (benchmark::State& state, const std::vector<double>& costs, double budget)
{
    const double worst = costs.empty() ? 0.0 : *std::max_element (costs.begin(), costs.end());
    state.counters["budget_us"] = budget;
    state.counters["p50_us"] = percentile (costs, 0.5);
    state.counters["p99_us"] = percentile (costs, 0.99);
    state.counters["p999_us"] = percentile (costs, 0.999);
    state.counters["max_us"] = worst;
    state.counters["p999_pct"] = 100.0 * percentile (costs, 0.999) / budget;
    state.counters["max_pct"] = 100.0 * worst / budget;
    state.counters["over_60pct"] = (double) std::count_if (costs.begin(), costs.end(), [budget] (double c) { return c > 0.6 * budget; });
}

/** The blocks in which the audio thread slept (gave up the CPU inside the
    block), and the longest of them in wall time: what a block's CPU time
    cannot show, whatever the machine's load. */
inline void reportSleeps (benchmark::State& state, const std::vector<LiveBlockRecord>& records)
{
    double sleptWall = 0.0;
    int slept = 0;
    for (const auto& r : records)
        if (r.slept())
        {
            ++slept;
            sleptWall = std::max (sleptWall, r.wall);
        }
    state.counters["slept_blocks"] = slept;
    state.counters["slept_max_wall_us"] = sleptWall;
}

/** Every recorded block: its thread CPU time (which holds at any machine
    load), whether it slept, and the worst wall time beside the budget. */
inline void reportBlockRecords (benchmark::State& state, const std::vector<LiveBlockRecord>& records, double budget)
{
    std::vector<double> cpu;
    cpu.reserve (records.size());
    double worstWall = 0.0;
    int wallOverBudget = 0;
    for (const auto& r : records)
    {
        cpu.push_back (r.cpu);
        worstWall = std::max (worstWall, r.wall);
        wallOverBudget += r.wall > budget ? 1 : 0;
    }
    state.counters["budget_us"] = budget;
    state.counters["blocks"] = (double) records.size();
    state.counters["p50_cpu_us"] = percentile (cpu, 0.5);
    state.counters["p99_cpu_us"] = percentile (cpu, 0.99);
    state.counters["max_cpu_us"] = cpu.empty() ? 0.0 : *std::max_element (cpu.begin(), cpu.end());
    state.counters["max_wall_us"] = worstWall;
    state.counters["wall_over_budget"] = wallOverBudget;
    reportSleeps (state, records);
}

/** One line per block that slept or whose wall time exceeded the budget
    (the block's own length), placed by the audio before it in the records. */
inline void listTroubledBlocks (const std::vector<LiveBlockRecord>& records, double budget)
{
    for (size_t i = 0; i < records.size(); ++i)
    {
        const auto& r = records[i];
        if (r.slept() || r.wall > budget)
            std::printf ("  block %zu (at %.0f ms of audio): wall %.0f us, cpu %.0f us, slept %ld, switched out %ld, page faults %ld\n",
                         i, 1.0e-3 * (double) i * budget, r.wall, r.cpu, r.during.voluntarySwitches,
                         r.during.involuntarySwitches, r.during.pageFaults);
    }
}

/** The blocks over 60% of the budget, beside what the system did to the
    audio thread in them. A block whose thread was switched out, or stood
    waiting for a CPU, was charged for the switch and for the caches the other
    task left cold; the page faults show memory first touched there. */
inline void reportOverBudgetBlocks (benchmark::State& state, const std::vector<LiveBlockRecord>& records, double budget,
                                    const MachineWatch& machine)
{
    const double limit = 0.6 * budget;
    const bool verbose = liveVerbose();
    int switched = 0;
    const LiveBlockRecord* worst = nullptr;
    for (size_t i = 0; i < records.size(); ++i)
    {
        const auto& r = records[i];
        if (worst == nullptr || r.cpu > worst->cpu)
            worst = &r;
        if (r.cpu <= limit)
            continue;
        const bool wasSwitched = r.during.involuntarySwitches > 0 || r.during.waitedMicroseconds > 0.0;
        switched += wasSwitched ? 1 : 0;
        if (verbose)
            std::printf ("block %zu: cpu %.0f us, wall %.0f us, switched out %ld, gave up %ld, waited %.0f us, page faults %ld, "
                         "voices %d (before %d)\n",
                         i, r.cpu, r.wall, r.during.involuntarySwitches, r.during.voluntarySwitches,
                         r.during.waitedMicroseconds, r.during.pageFaults, r.voices, i > 0 ? records[i - 1].voices : -1);
    }
    state.counters["over_60pct_switched"] = switched;
    machine.report (state);
    if (worst != nullptr)
    {
        state.counters["worst_block_wall_us"] = worst->wall;
        state.counters["worst_block_switches"] = (double) worst->during.involuntarySwitches;
        state.counters["worst_block_waited_us"] = worst->during.waitedMicroseconds;
        state.counters["worst_block_page_faults"] = (double) worst->during.pageFaults;
    }
    reportSleeps (state, records);
}
} // namespace livebench
