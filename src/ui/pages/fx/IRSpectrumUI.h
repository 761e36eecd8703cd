#pragma once

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The reverb response as it decays: a waterfall of twelve rows, each 10
    pixels right of and 5 below the one before. Nine rows are the spectra of
    nine windows of the response (starting at 5 %, 10 % ... 45 % of it); the
    pre-delay rows before them and the rest after them are flat. */
class IRSpectrumUI : public juce::Component
{
public:
    static constexpr int fftSize = 2048, binCount = fftSize / 2 + 1;
    static constexpr int sliceCount = 9, rowCount = 12;
    /** The response length whose last window still ends inside it. */
    static constexpr int shortestWholeResponse = 3724;

    IRSpectrumUI();

    /** Row geometry: left end, spectrum start, right end and baseline of row j. */
    static int leftEnd (int j) { return 11 - j; }
    static int spectrumStart (int j) { return 11 + 10 * j; }
    static int rightEnd (int j) { return 478 - 10 * (11 - j); }
    static int baseline (int j) { return 124 + 5 * j; }
    /** The alpha byte of row j with p pre-delay rows. */
    static juce::uint8 alphaByte (int j, int preDelayRows);
    /** The curve height of slice s. */
    static int curveHeight (int s);

    /** Takes nine spectra from channel 0 of a copy of the response; a response
        shorter than the windows reach reads zeros past its end. */
    void updateIRData (const juce::AudioBuffer<float>& response, float sampleRate);
    void updatePaths();
    void setPreDelayRows (int rows) { preDelayRows = juce::jlimit (0, 3, rows); }

    int getSliceCount() const { return (int) slices.size(); }
    const std::vector<double>& getSlice (int s) const { return slices[(size_t) s]; }
    const juce::Path& getRow (int j) const { return paths[(size_t) j]; }

    void paint (juce::Graphics&) override;

private:
    std::vector<float> work;
    juce::dsp::FFT fft { 11 };
    juce::dsp::WindowingFunction<float> window { (size_t) fftSize, juce::dsp::WindowingFunction<float>::blackmanHarris };
    std::vector<std::vector<double>> slices;
    std::vector<float> minima;
    std::vector<juce::Path> paths;
    float binRate = 44100.0f, sampleRate = 44100.0f;
    int preDelayRows = 0;
};
