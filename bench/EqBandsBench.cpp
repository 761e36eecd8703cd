// The EQ's cost per 512-frame block at 48 kHz with all eight bands working
// as shelves and peaks: at rest, and with every band's frequency, gain and Q
// moved every block (as automation of all of them would), so that every
// band re-tunes through the whole block.

#include "BenchFxRack.h"

#include <cmath>
#include <iostream>
#include <sstream>

static void EqEightBands (benchmark::State& state)
{
    const bool moving = state.range (0) != 0;
    std::ostringstream quiet;
    auto* saved = std::cerr.rdbuf (quiet.rdbuf());   // the EQ logs every change
    KVEQV1 eq;
    eq.setSampleRate (48000.0f);
    for (int b = 0; b < KVEQV1::numBands; ++b)
    {
        eq.setParam (b, eqType, (float) (1 + b % 3));
        eq.setParam (b, eqFrequency, 60.0f * std::pow (2.0f, (float) b));
        eq.setParam (b, eqGain, b % 2 == 0 ? 6.0f : -6.0f);
        eq.setParam (b, eqActivated, 1.0f);
        eq.setParam (b, eqEnabled, 1.0f);
    }
    eq.setOn (true);

    juce::AudioBuffer<float> buffer (2, 512);
    auto fill = [&buffer]
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, 0.2f * std::sin (0.031f * (float) i + (float) c));
    };
    auto run = [&]
    {
        fill();
        juce::dsp::AudioBlock<float> block (buffer);
        eq.process (block);
    };
    for (int i = 0; i < 200; ++i)
        run();

    long long blocks = 0;
    double cpu = 0.0;
    for (auto _ : state)
    {
        if (moving)
        {
            state.PauseTiming();
            const float swing = (blocks % 2 == 0) ? 1.25f : 0.8f;
            for (int b = 0; b < KVEQV1::numBands; ++b)
            {
                eq.setParam (b, eqFrequency, 60.0f * std::pow (2.0f, (float) b) * swing);
                eq.setParam (b, eqGain, (b % 2 == 0 ? 6.0f : -6.0f) * swing);
                eq.setParam (b, eqQ, swing);
            }
            state.ResumeTiming();
        }
        const double start = cpuMicroseconds (CLOCK_THREAD_CPUTIME_ID);
        run();
        cpu += cpuMicroseconds (CLOCK_THREAD_CPUTIME_ID) - start;
        ++blocks;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    std::cerr.rdbuf (saved);
    state.counters["cpu_us_per_block"] = cpu / (double) std::max (1LL, blocks);
}
BENCHMARK (EqEightBands)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
