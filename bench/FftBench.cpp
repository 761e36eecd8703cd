// The transforms the reverb's convolution runs: a real transform and its
// inverse of 128 points (every call) and of 2048 points (once a partition),
// with the transform the product is built with, against FFTW's plans of the
// same complex sizes (the ones JUCE would make with FFTW enabled), when the
// machine has FFTW (libfftw3f.so.3); without it those cases are skipped.

#include "fx/RealFFT.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <complex>
#include <vector>

namespace
{
struct Fftw
{
    Fftw()
    {
        library = dlopen ("libfftw3f.so.3", RTLD_NOW);
        if (library == nullptr)
            return;
        plan = (Plan (*) (int, void*, void*, int, unsigned)) dlsym (library, "fftwf_plan_dft_1d");
        execute = (void (*) (void*, void*, void*)) dlsym (library, "fftwf_execute_dft");
        destroy = (void (*) (void*)) dlsym (library, "fftwf_destroy_plan");
    }
    ~Fftw()
    {
        if (library != nullptr)
            dlclose (library);
    }
    bool available() const { return plan != nullptr && execute != nullptr && destroy != nullptr; }

    using Plan = void*;
    void* library = nullptr;
    Plan (*plan) (int, void*, void*, int, unsigned) = nullptr;
    void (*execute) (void*, void*, void*) = nullptr;
    void (*destroy) (void*) = nullptr;
};

constexpr unsigned fftwEstimate = 1u << 6, fftwUnaligned = 1u << 1;
} // namespace

// Argument: the real transform's size.
static void RealTransformPair (benchmark::State& state)
{
    const int size = (int) state.range (0);
    RealFFT fft ((int) std::lround (std::log2 (size)));
    std::vector<float> time ((size_t) size, 0.25f), re ((size_t) size / 2 + 1), im ((size_t) size / 2 + 1);
    for (auto _ : state)
    {
        fft.forward (time.data(), re.data(), im.data());
        fft.inverse (re.data(), im.data(), time.data());
        benchmark::DoNotOptimize (time.data());
    }
}
BENCHMARK (RealTransformPair)->Arg (128)->Arg (2048);

// The complex transforms underneath, forward and back, JUCE's engine as built.
static void ComplexTransformPairJuce (benchmark::State& state)
{
    const int size = (int) state.range (0);
    juce::dsp::FFT fft ((int) std::lround (std::log2 (size)));
    std::vector<juce::dsp::Complex<float>> a ((size_t) size, { 0.25f, 0.5f }), b ((size_t) size);
    for (auto _ : state)
    {
        fft.perform (a.data(), b.data(), false);
        fft.perform (b.data(), a.data(), true);
        benchmark::DoNotOptimize (a.data());
    }
}
BENCHMARK (ComplexTransformPairJuce)->Arg (64)->Arg (1024);

static void ComplexTransformPairFftw (benchmark::State& state)
{
    static Fftw fftw;
    if (! fftw.available())
    {
        state.SkipWithError ("no FFTW on this machine");
        return;
    }
    const int size = (int) state.range (0);
    std::vector<std::complex<float>> a ((size_t) size, { 0.25f, 0.5f }), b ((size_t) size);
    auto* forward = fftw.plan (size, a.data(), b.data(), -1, fftwUnaligned | fftwEstimate);
    auto* inverse = fftw.plan (size, b.data(), a.data(), +1, fftwUnaligned | fftwEstimate);
    for (auto _ : state)
    {
        fftw.execute (forward, a.data(), b.data());
        fftw.execute (inverse, b.data(), a.data());
        for (auto& v : a)   // JUCE scales the inverse
            v *= 1.0f / (float) size;
        benchmark::DoNotOptimize (a.data());
    }
    fftw.destroy (forward);
    fftw.destroy (inverse);
}
BENCHMARK (ComplexTransformPairFftw)->Arg (64)->Arg (1024);
