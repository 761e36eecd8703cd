// Cost of the amplifier rack per 512-frame stereo block (10.67 ms at 48 kHz,
// 11.61 ms at 44.1 kHz) with each head selected: pedal board off, the first
// microphone cabinet on; every head runs its gain stage at four times the rate.
// With effects: the amplifier rack and then the effects rack with all four
// units on, as the instrument chains them, at 48 kHz.

#include "BenchFxRack.h"
#include "amp/heads/KVGuitarAmpModels.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
/** The amplifier rack with one head, past its fade-in and the head switch.
    The double head plays its triode tables, as it does once the instrument
    has read them (or computed them, the first time, in the background): they
    are made, or read from the benchmarks' cache folder, before timing. */
struct BenchAmpRack
{
    BenchAmpRack (int head, float blockRate) : rate (blockRate)
    {
        rack.setSampleRate (rate);
        if (head != KVGuitarAmpModule::Models::doubleHeadIndex)
            rack.getHeads().getNode (head)->wantTables();   // as choosing the head does
        rack.selectHead (head);
        rack.setEnabled (true);
        if (rack.getModels().heads()[(size_t) head] == &rack.getModels().ampDouble)
        {
            auto& ampDouble = rack.getModels().ampDouble;
            ampDouble.prepareWhenChosen();   // as the processor's preparation: built here at every rate
            ampDouble.wantTables();
            tabled = ampDouble.getTables().waitForAll (600000);
        }
    }

    std::string label (int head) const
    {
        return KVAmpModule::ampTypeStrings_[head].toStdString() + (tabled ? ", tables" : "");
    }

    void fill()
    {
        for (int i = 0; i < 512; ++i)
            left[(size_t) i] = right[(size_t) i] = 0.3f * (float) std::sin (0.02 * i);
    }

    void settle()
    {
        for (int k = 0; k < (int) (rate / 512.0f) + 1; ++k)
        {
            fill();
            rack.process (512, io);
        }
    }

    float rate;
    bool tabled = false;
    KVGuitarAmpModule rack { nullptr, nullptr };
    std::vector<float> left = std::vector<float> (512), right = std::vector<float> (512);
    float* const io[2] = { left.data(), right.data() };
};

void rackWithHead (benchmark::State& state)
{
    const int head = (int) state.range (0);
    BenchAmpRack amp (head, (float) state.range (1));
    amp.settle();
    const double start = cpuMicroseconds (CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state)
    {
        amp.fill();
        amp.rack.process (512, amp.io);
        benchmark::DoNotOptimize (amp.left.data());
    }
    state.SetLabel (amp.label (head));
    reportShareOfCore (state, start, 512, amp.rate);
}

void rackWithHeadAndEffects (benchmark::State& state)
{
    const int head = (int) state.range (0);
    const float rate = 48000.0f;
    BenchAmpRack amp (head, rate);
    amp.settle();
    BenchFxEngine engine (rate);
    KVFxModuleV1 fx (&engine.instrument, nullptr);
    setUpAllFourFxUnits (fx);
    juce::AudioBuffer<float> buffer (amp.io, 2, 512);
    const auto playBoth = [&]
    {
        amp.fill();
        amp.rack.process (512, amp.io);
    };
    settleFxRack (fx, buffer, playBoth);
    const double start = cpuMicroseconds (CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state)
    {
        playBoth();
        juce::dsp::AudioBlock<float> block (buffer);
        juce::dsp::ProcessContextReplacing<float> context (block);
        fx.processBlock (context);
        benchmark::DoNotOptimize (amp.left.data());
    }
    state.SetLabel (amp.label (head));
    reportShareOfCore (state, start, 512, rate);
}
} // namespace

BENCHMARK (rackWithHead)->ArgsProduct ({ { 0, 1, 2, 3, 4, 5 }, { 44100, 48000 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (rackWithHeadAndEffects)->DenseRange (0, 5)->Unit (benchmark::kMicrosecond);
