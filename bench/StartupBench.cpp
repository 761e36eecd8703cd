// What an instance costs to start as a host starts it: construction (the
// default preset, the sample databases loaded on the loading thread), the
// host's prepareToPlay at 48 kHz, a state load from the host and the first
// block, against the generated sample library. InstanceFirstNote measures
// the same path in a fresh process, as a host's first instance meets it: the
// CPU time of every thread until the first note has played and the process's
// peak resident memory.

#include "BenchClock.h"
#include "BenchLibrary.h"
#include "plugin/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/resource.h>

namespace
{
void runFirstBlock (Kgrt3AudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    buffer.clear();
    processor.processBlock (buffer, midi);
}

double peakResidentMegabytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_maxrss / 1024.0;   // kilobytes on Linux
}

constexpr const char* firstNoteArgument = "--instance-first-note";
} // namespace

/** The child's side of InstanceFirstNote (called from main when the benchmark
    runs itself with --instance-first-note): an instance with the default patch
    is made, prepared at 48 kHz and plays a note for a quarter of a second;
    prints the CPU milliseconds this took, the peak resident megabytes before
    the instance and after its note. */
int runInstanceFirstNote()
{
    if (! installBenchLibrary())
        return 1;
    const double cpuBefore = 1.0e-3 * cpuMicroseconds (CLOCK_PROCESS_CPUTIME_ID);
    const double rssBefore = peakResidentMegabytes();
    {
        Kgrt3AudioProcessor processor;
        processor.enableAllBuses();
        processor.waitForLoadingThread();
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 52, (juce::uint8) 100), 0);
        for (int block = 0; block < 24; ++block)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            midi.clear();
        }
        std::printf ("first-note %.3f %.3f %.3f\n", 1.0e-3 * cpuMicroseconds (CLOCK_PROCESS_CPUTIME_ID) - cpuBefore, rssBefore, peakResidentMegabytes());
        std::fflush (stdout);
    }
    return 0;
}

// Each iteration is a fresh process (this program run with the child's
// argument); the library is written first so that its writing is not counted.
static void InstanceFirstNote (benchmark::State& state)
{
    if (! installBenchLibrary())
    {
        state.SkipWithError ("no sample library");
        return;
    }
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    double cpu = 0.0, baseline = 0.0, peak = 0.0;
    for (auto _ : state)
    {
        juce::ChildProcess child;
        double values[3] = {};
        if (! child.start (juce::StringArray { self, firstNoteArgument }, juce::ChildProcess::wantStdOut))
        {
            state.SkipWithError ("the child process did not start");
            return;
        }
        const auto lines = juce::StringArray::fromLines (child.readAllProcessOutput());
        int found = -1;
        for (int i = 0; i < lines.size() && found < 0; ++i)
            if (lines[i].startsWith ("first-note "))
                found = i;
        if (found < 0
            || std::sscanf (lines[found].toRawUTF8(), "first-note %lf %lf %lf", &values[0], &values[1], &values[2]) != 3)
        {
            state.SkipWithError ("the child process reported nothing");
            return;
        }
        cpu += values[0];
        baseline += values[1];
        peak = std::max (peak, values[2]);
    }
    const auto n = (double) state.iterations();
    state.counters["first_note_cpu_ms"] = cpu / n;
    state.counters["rss_before_mb"] = baseline / n;
    state.counters["peak_rss_mb"] = peak;
}
BENCHMARK (InstanceFirstNote)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();

static void InstanceStart (benchmark::State& state)
{
    if (! installBenchLibrary())
    {
        state.SkipWithError ("no sample library");
        return;
    }
    juce::MemoryBlock saved;
    {
        Kgrt3AudioProcessor processor;
        processor.waitForLoadingThread();
        processor.getStateInformation (saved);
    }

    using Clock = std::chrono::steady_clock;
    double construction = 0.0, preparation = 0.0, stateLoad = 0.0;
    auto ms = [] (Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double, std::milli> (to - from).count(); };
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        auto processor = std::make_unique<Kgrt3AudioProcessor>();
        processor->enableAllBuses();
        processor->waitForLoadingThread();
        const auto t1 = Clock::now();
        processor->setRateAndBufferSizeDetails (48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
        const auto t2 = Clock::now();
        processor->setStateInformation (saved.getData(), (int) saved.getSize());
        processor->waitForLoadingThread();
        runFirstBlock (*processor);
        const auto t3 = Clock::now();
        construction += ms (t0, t1);
        preparation += ms (t1, t2);
        stateLoad += ms (t2, t3);

        state.PauseTiming();   // the instance's end is not part of its start
        processor.reset();
        state.ResumeTiming();
    }
    const auto n = (double) state.iterations();
    state.counters["construct_ms"] = construction / n;
    state.counters["prepare_ms"] = preparation / n;
    state.counters["state_and_block_ms"] = stateLoad / n;
}
BENCHMARK (InstanceStart)->Unit (benchmark::kMillisecond)->Iterations (5);
