// Benchmarks run with JUCE initialised on the main thread and the product's
// folders in a temporary root, like the tests.

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>
#include <cstdlib>
#include <cstring>

int runInstanceFirstNote();   // StartupBench.cpp

int main (int argc, char** argv)
{
    auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kgrt-bench");
    if (std::getenv ("KORVANE_HOME") == nullptr)
        setenv ("KORVANE_HOME", root.getChildFile ("Korvane").getFullPathName().toRawUTF8(), 1);
    if (std::getenv ("XDG_CACHE_HOME") == nullptr)
        setenv ("XDG_CACHE_HOME", root.getChildFile ("cache").getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;
    if (argc == 2 && std::strcmp (argv[1], "--instance-first-note") == 0)
        return runInstanceFirstNote();
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
