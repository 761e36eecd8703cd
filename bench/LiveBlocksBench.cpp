// What each block costs the audio thread when the instrument is played live
// at the smallest buffers an interface offers: the thread CPU time of every
// processBlock at 32 and 64 frames, 48 kHz, 32 notes held, blocks paced like
// a sound card's, 30 s per case. Reports the median, the 99th and 99.9th
// percentiles and the maximum against the block's budget (its own length).
//
// KGRT_LIVE_SECONDS shortens the run (a quick look); the figures that count
// are taken on a quiet machine over the full 30 s, pinned to one CPU that
// takes no device interrupts (taskset -c N; /proc/interrupts shows which).
// Beside the figures: what the system did to the thread in the blocks over
// 60% of the budget (switched out, waiting for a CPU, page faults), the
// steal time and the device interrupts of its CPU; KGRT_LIVE_VERBOSE lists
// each such block. LiveMachineBlocks paces fixed arithmetic the same way:
// the spikes the machine makes on its own.

#include "BenchClock.h"
#include "BenchLibrary.h"
#include "plugin/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
constexpr double liveRate = 48000.0;

/** What the system did to the calling thread so far, beside running it:
    page faults, the times the scheduler took the CPU from it or it gave the
    CPU up, and the time it stood ready to run but waited for a CPU. */
struct ThreadSchedule
{
    long pageFaults = 0, involuntarySwitches = 0, voluntarySwitches = 0;
    double waitedMicroseconds = 0.0;

    /** schedstatFd: the thread's /proc schedstat, open (or -1). */
    static ThreadSchedule now (int schedstatFd)
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        ThreadSchedule s;
        s.pageFaults = usage.ru_minflt + usage.ru_majflt;
        s.involuntarySwitches = usage.ru_nivcsw;
        s.voluntarySwitches = usage.ru_nvcsw;
        char text[96] = {};
        unsigned long long ran = 0, waited = 0;
        if (schedstatFd >= 0 && pread (schedstatFd, text, sizeof (text) - 1, 0) > 0
            && std::sscanf (text, "%llu %llu", &ran, &waited) == 2)
            s.waitedMicroseconds = (double) waited * 1.0e-3;
        return s;
    }
};

/** One block as the audio thread lived it. */
struct LiveBlockRecord
{
    double cpu = 0.0, wall = 0.0;   // thread CPU time and elapsed time, microseconds
    ThreadSchedule during;          // what happened to the thread in it
    int voices = -1;                // the instrument's voices sounding after it (-1: no instrument)
};

/** Measures blocks of work on the calling thread, keeping a record of each
    since the last call of recordBlocks. */
class BlockMeter
{
public:
    BlockMeter() : schedstat (open ("/proc/thread-self/schedstat", O_RDONLY)) {}
    ~BlockMeter()
    {
        if (schedstat >= 0)
            close (schedstat);
    }
    BlockMeter (const BlockMeter&) = delete;
    BlockMeter& operator= (const BlockMeter&) = delete;

    /** Keeps a record of each of the next blocks (up to count). */
    void recordBlocks (size_t count)
    {
        records.clear();
        records.reserve (count);
    }

    /** Runs one block of work; returns its thread CPU time in microseconds. */
    template <typename Work>
    double measure (Work&& work)
    {
        const auto before = ThreadSchedule::now (schedstat);
        const double wallStart = cpuMicroseconds (CLOCK_MONOTONIC);
        const double start = cpuMicroseconds (CLOCK_THREAD_CPUTIME_ID);
        work();
        const double spent = cpuMicroseconds (CLOCK_THREAD_CPUTIME_ID) - start;
        const double wall = cpuMicroseconds (CLOCK_MONOTONIC) - wallStart;
        const auto after = ThreadSchedule::now (schedstat);
        if (records.size() < records.capacity())
        {
            LiveBlockRecord r { spent, wall, {} };
            r.during.pageFaults = after.pageFaults - before.pageFaults;
            r.during.involuntarySwitches = after.involuntarySwitches - before.involuntarySwitches;
            r.during.voluntarySwitches = after.voluntarySwitches - before.voluntarySwitches;
            r.during.waitedMicroseconds = after.waitedMicroseconds - before.waitedMicroseconds;
            records.push_back (r);
        }
        return spent;
    }

    std::vector<LiveBlockRecord> records;

private:
    int schedstat;
};

/** Runs blocks of `frames` for the given time, each started when a sound
    card would ask for it; returns what each block returned. */
template <typename Block>
std::vector<double> paceBlocks (int frames, double seconds, Block&& runBlock)
{
    const int blocks = (int) (seconds * liveRate / frames);
    std::vector<double> costs;
    costs.reserve ((size_t) blocks);
    const auto period = std::chrono::duration<double> (frames / liveRate);
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < blocks; ++i)
    {
        costs.push_back (runBlock());
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
        std::this_thread::sleep_until (next);
    }
    return costs;
}

/** Device interrupts the given CPU has taken so far. Their handlers run on
    whatever thread that CPU was running and are charged to it as its own CPU
    time, unless the kernel accounts interrupt time apart. */
long long deviceInterruptsOn (int cpu)
{
    std::ifstream in ("/proc/interrupts");
    std::string line;
    if (cpu < 0 || ! std::getline (in, line))
        return 0;
    // The header names the CPUs' columns; the device lines start with a number.
    std::istringstream header (line);
    std::string name;
    int column = -1;
    for (int i = 0; header >> name; ++i)
        if (name == "CPU" + std::to_string (cpu))
            column = i;
    long long total = 0;
    while (column >= 0 && std::getline (in, line))
    {
        std::istringstream fields (line);
        std::string label;
        fields >> label;
        if (label.empty() || ! std::isdigit ((unsigned char) label[0]))
            continue;
        long long count = 0;
        for (int i = 0; i <= column && fields >> count; ++i) {}
        total += count;
    }
    return total;
}

/** The machine's steal time so far (all CPUs), in milliseconds: time a
    virtual machine's CPUs were ready but the hypervisor ran something else. */
double machineStealMilliseconds()
{
    std::FILE* f = std::fopen ("/proc/stat", "r");
    if (f == nullptr)
        return 0.0;
    unsigned long long v[8] = {};
    const int read = std::fscanf (f, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", v, v + 1, v + 2, v + 3, v + 4,
                                  v + 5, v + 6, v + 7);
    std::fclose (f);
    return read == 8 ? 1000.0 * (double) v[7] / (double) sysconf (_SC_CLK_TCK) : 0.0;
}

double liveSeconds()
{
    if (const char* s = std::getenv ("KGRT_LIVE_SECONDS"))
        return std::max (1.0, std::atof (s));
    return 30.0;
}

void setHostParameter (Kgrt3AudioProcessor& processor, int id, float value)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID() == juce::String (id))
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (value));
}

/** A processor as a live host holds it, with 32 notes sounding. */
class LiveSession
{
public:
    LiveSession (int blockFrames, int head, bool everyEffect) : block (blockFrames), buffer (2, blockFrames)
    {
        processor = std::make_unique<Kgrt3AudioProcessor>();
        processor->enableAllBuses();
        processor->waitForLoadingThread();
        if (head >= 0)
            processor->setParameterFromGUI (206, (float) head, nullptr);
        if (everyEffect)
        {
            processor->setParameterFromGUI (60, 1.0f, nullptr);
            for (int unit : { 61, 73, 131, 195 })   // compressor, EQ, echo, reverb
                processor->setParameterFromGUI (unit, 1.0f, nullptr);
        }
        processor->setRateAndBufferSizeDetails (liveRate, block);
        processor->prepareToPlay (liveRate, block);
        processor->waitForLoadingThread();
        // A sustain pedal and 32 notes: every string rings, the voices that
        // take the notes over and the ringing ones all play.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
        for (int i = 0; i < 32; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + i, (juce::uint8) 100), 0);
    }

    /** One block; returns its thread CPU time in microseconds. */
    double runBlock()
    {
        buffer.clear();
        const size_t recorded = meter.records.size();
        const double spent = meter.measure ([this] { processor->processBlock (buffer, midi); });
        if (meter.records.size() > recorded)
            meter.records.back().voices = processor->getInstrument().activeVoiceCount;
        midi.clear();
        return spent;
    }

    double budgetMicroseconds() const { return 1.0e6 * block / liveRate; }

    /** Blocks for the given time, each started when a sound card would ask for it. */
    std::vector<double> play (double seconds)
    {
        return paceBlocks (block, seconds, [this] { return runBlock(); });
    }

    BlockMeter meter;
    std::unique_ptr<Kgrt3AudioProcessor> processor;
    int block;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

double percentile (std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    const auto k = (size_t) std::min ((double) v.size() - 1.0, std::floor (p * (double) v.size()));
    std::nth_element (v.begin(), v.begin() + (long) k, v.end());
    return v[k];
}

void report (benchmark::State& state, const std::vector<double>& costs, double budget)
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

/** What the machine did beside the measured thread over a run: its steal
    time, and the device interrupts of the CPU the thread started on (the
    CPU it ran on throughout when the bench is pinned with taskset -c N). */
struct MachineWatch
{
    int cpu = sched_getcpu();
    double stealAtStart = machineStealMilliseconds();
    long long interruptsAtStart = deviceInterruptsOn (cpu);

    void report (benchmark::State& state) const
    {
        state.counters["steal_ms"] = machineStealMilliseconds() - stealAtStart;
        state.counters["cpu"] = cpu;
        state.counters["cpu_device_irqs"] = (double) (deviceInterruptsOn (cpu) - interruptsAtStart);
    }
};

/** The blocks over 60% of the budget, beside what the system did to the
    audio thread in them. A block whose thread was switched out, or stood
    waiting for a CPU, was charged for the switch and for the caches the other
    task left cold; the page faults show memory first touched there. */
void reportOverBudgetBlocks (benchmark::State& state, const std::vector<LiveBlockRecord>& records, double budget,
                             const MachineWatch& machine)
{
    const double limit = 0.6 * budget;
    const bool verbose = std::getenv ("KGRT_LIVE_VERBOSE") != nullptr;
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
}

/** Arithmetic over a few cache lines, the same every call: its cost does
    not vary with anything but the machine. */
float fixedWork (int rounds)
{
    float x[64];
    for (int i = 0; i < 64; ++i)
        x[i] = (float) i;
    for (int r = 0; r < rounds; ++r)
        for (auto& v : x)
            v = v * 0.999f + 0.5f;
    float sum = 0.0f;
    for (auto v : x)
        sum += v;
    benchmark::DoNotOptimize (sum);
    return sum;
}

/** The rounds of fixedWork that cost the given thread CPU time. */
int fixedWorkRounds (double microseconds)
{
    constexpr int probe = 20000;
    double fastest = 1.0e30;
    for (int i = 0; i < 10; ++i)
    {
        const double start = cpuMicroseconds (CLOCK_THREAD_CPUTIME_ID);
        fixedWork (probe);
        fastest = std::min (fastest, cpuMicroseconds (CLOCK_THREAD_CPUTIME_ID) - start);
    }
    return std::max (1, (int) (probe * microseconds / std::max (fastest, 1.0)));
}
} // namespace

// Arguments: block frames, head (-1: the default patch as it stands), every effect on.
static void LiveBlocks (benchmark::State& state)
{
    if (! installBenchLibrary())
    {
        state.SkipWithError ("no sample library");
        return;
    }
    for (auto _ : state)
    {
        LiveSession session ((int) state.range (0), (int) state.range (1), state.range (2) != 0);
        session.play (1.0);   // the notes' attacks and the first loads settle
        session.meter.recordBlocks ((size_t) (liveSeconds() * liveRate / session.block) + 1);
        const MachineWatch machine;
        const auto costs = session.play (liveSeconds());
        report (state, costs, session.budgetMicroseconds());
        reportOverBudgetBlocks (state, session.meter.records, session.budgetMicroseconds(), machine);
    }
}
BENCHMARK (LiveBlocks)
    ->Args ({ 32, -1, 0 })->Args ({ 64, -1, 0 })
    ->Args ({ 32, 3, 1 })->Args ({ 64, 3, 1 })
    ->Args ({ 32, 4, 1 })->Args ({ 64, 4, 1 })
    ->Iterations (1)->Unit (benchmark::kMicrosecond)->UseRealTime();

// The machine alone, as LiveBlocks meets it: the same paced thread runs a
// fixed piece of arithmetic as long as a typical block of the instrument
// (10% of the budget) instead of the instrument. Nothing in that work varies
// from block to block, so its blocks over 60% are the machine's: a virtual
// CPU that the host takes away for a while is charged to the thread running
// on it, and not every hypervisor reports that as steal time. LiveBlocks'
// figures are read against these.
static void LiveMachineBlocks (benchmark::State& state)
{
    const int frames = (int) state.range (0);
    const double budget = 1.0e6 * frames / liveRate;
    for (auto _ : state)
    {
        const int rounds = fixedWorkRounds (0.1 * budget);
        BlockMeter meter;
        meter.recordBlocks ((size_t) (liveSeconds() * liveRate / frames) + 1);
        const MachineWatch machine;
        const auto costs = paceBlocks (frames, liveSeconds(),
                                       [&meter, rounds] { return meter.measure ([rounds] { fixedWork (rounds); }); });
        report (state, costs, budget);
        reportOverBudgetBlocks (state, meter.records, budget, machine);
    }
}
BENCHMARK (LiveMachineBlocks)->Arg (32)->Arg (64)->Iterations (1)->Unit (benchmark::kMicrosecond)->UseRealTime();

// A head chosen while playing at 64 frames (and at a host's usual 512): the
// worst block of the 0.2 s after each change, against the budget, the steady
// median of the first head, and (worst_to_steady) the steady median of the
// heavier of the two heads of each change.
static void LiveHeadChanges (benchmark::State& state)
{
    if (! installBenchLibrary())
    {
        state.SkipWithError ("no sample library");
        return;
    }
    for (auto _ : state)
    {
        LiveSession session ((int) state.range (0), 0, true);
        session.play (1.0);
        const auto steady = session.play (2.0);
        std::vector<double> afterChange;
        // Both heads play through a switch, so a block after it is measured
        // against the steady block of the heavier of the two.
        double steadyBefore = percentile (steady, 0.5), worstRatio = 0.0;
        for (int head : { 1, 2, 3, 4, 5, 0, 3, 5 })
        {
            session.processor->setParameterFromGUI (206, (float) head, nullptr);
            const auto costs = session.play (0.2);
            const auto worst = std::max_element (costs.begin(), costs.end());
            const double steadyAfter = percentile (session.play (0.5), 0.5);
            const double ratio = *worst / std::max (steadyBefore, steadyAfter);
            worstRatio = std::max (worstRatio, ratio);
            if (std::getenv ("KGRT_LIVE_VERBOSE") != nullptr)
            {
                std::printf ("head %d: worst block %d of %d: %.0f us, %.2f x the heavier head's steady %.0f us; first blocks",
                             head, (int) (worst - costs.begin()), (int) costs.size(), *worst, ratio,
                             std::max (steadyBefore, steadyAfter));
                for (size_t i = 0; i < 6 && i < costs.size(); ++i)
                    std::printf (" %.0f", costs[i]);
                std::printf ("\n");
            }
            afterChange.insert (afterChange.end(), costs.begin(), costs.end());
            steadyBefore = steadyAfter;
        }
        report (state, afterChange, session.budgetMicroseconds());
        state.counters["steady_p50_us"] = percentile (steady, 0.5);
        state.counters["worst_to_steady"] = worstRatio;
    }
}
BENCHMARK (LiveHeadChanges)->Arg (64)->Arg (512)->Iterations (1)->Unit (benchmark::kMicrosecond)->UseRealTime();

// Cabinets and microphones chosen, and tone knobs swept as a host's
// automation sweeps them, while playing at 64 frames through the Lead 800
// (argument 0: cabinets, 1: microphone 1, 2: the head's Presence, Treble,
// Mid and Bass moved a step every block; 3: the same through the double
// head's channel 3).
static void LiveControlChanges (benchmark::State& state)
{
    if (! installBenchLibrary())
    {
        state.SkipWithError ("no sample library");
        return;
    }
    for (auto _ : state)
    {
        const int kind = (int) state.range (0);
        LiveSession session (64, kind == 3 ? 5 : 3, true);
        session.play (1.0);
        std::vector<double> costs;
        if (kind < 2)
        {
            for (int choice : { 1, 2, 3, 4, 5, 6, 0, 3 })
            {
                setHostParameter (*session.processor, kind == 0 ? 283 : 281, (float) (kind == 0 ? choice : choice % 8));
                const auto after = session.play (0.3);
                costs.insert (costs.end(), after.begin(), after.end());
            }
        }
        else
        {
            static constexpr int lead800Knobs[] = { 230, 231, 232, 233 }, doubleKnobs[] = { 260, 269, 270, 271 };
            const int* knobs = kind == 3 ? doubleKnobs : lead800Knobs;
            const int blocks = (int) (4.0 * liveRate / session.block);
            for (int i = 0; i < blocks; ++i)
            {
                const float value = 5.0f + 5.0f * std::sin (0.01f * (float) i);
                for (int k = 0; k < 4; ++k)
                    setHostParameter (*session.processor, knobs[k], value);
                costs.push_back (session.runBlock());
            }
        }
        report (state, costs, session.budgetMicroseconds());
    }
}
BENCHMARK (LiveControlChanges)->DenseRange (0, 3)->Iterations (1)->Unit (benchmark::kMicrosecond)->UseRealTime();
