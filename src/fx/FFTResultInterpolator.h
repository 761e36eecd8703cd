#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

/** Turns a frame of samples into magnitudes on a grid of points spaced evenly
    in log frequency from 20 Hz to 20 kHz: a Blackman-Harris window, a real
    FFT, then a cubic B-spline over the bins up to 5 kHz and the nearest lower
    bin above. Message thread (it allocates the spline). */
class FFTResultInterpolator
{
public:
    static constexpr int splineLimit = 5000;

    FFTResultInterpolator (float sampleRate, int points);

    /** Prepares FFT, window and grid for the rate and point count. */
    void reInit();
    void setSampleRate (float rate) { sampleRate = rate; }
    void setNumPoints (int points) { numPoints = points; }

    /** FFT size by rate: 1024 below 44100, 2048 at 44100 or 48000, 4096 at
        88200 or 96000, 8192 otherwise. */
    static int fftSizeFor (float rate);

    /** frame: at least twice the FFT size, the first FFT size samples used
        (and overwritten). out: numPoints linear magnitudes. A frame whose
        magnitudes are not finite gives false and leaves out unchanged. */
    bool compute (std::vector<float>& frame, std::vector<double>& out);

    float getSampleRate() const { return sampleRate; }
    int getFFTSize() const { return fftSize; }
    int getSplineLimitBin() const { return splineLimitBin; }
    const std::vector<float>& getGridFrequencies() const { return gridFrequencies; }
    const std::vector<int>& getGridBins() const { return gridBins; }

private:
    float sampleRate;
    int numPoints;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::unique_ptr<juce::dsp::WindowingFunction<float>> window;
    std::vector<float> gridFrequencies;
    std::vector<int> gridBins;
    int splineLimitBin = 0;
    float binsPerHertz = 0.0f;
    float hertzPerBin = 0.0f;
    int fftSize = 2048;
    std::vector<double> magnitudes;
};
