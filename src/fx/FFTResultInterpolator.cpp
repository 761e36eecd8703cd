/*
 * Computes a magnitude spectrum on a logarithmic frequency grid. reInit derives everything that
 * depends on rate and point count, and compute then reuses it for each frame, working in place in
 * the caller's buffer. Low grid points lie closer together than the FFT bins and are read from a
 * spline; higher ones take a single bin.
 */
#include "fx/FFTResultInterpolator.h"
#include "fx/EQParamsRange.h"

#include <boost/math/interpolators/cardinal_cubic_b_spline.hpp>

#include <cmath>

FFTResultInterpolator::FFTResultInterpolator (float rate, int points)
    : sampleRate (rate), numPoints (points)
{
    reInit();
}

int FFTResultInterpolator::fftSizeFor (float r)
{
    auto near = [r] (float target) { return std::abs (r - target) <= 0.1f; };
    if (r < 44100.0f)
        return 1024;
    if (near (44100.0f) || near (48000.0f))
        return 2048;
    if (near (88200.0f) || near (96000.0f))
        return 4096;
    return 8192;
}

// The setters for rate and point count only store their value, so this must run after them and
// before the next compute.
void FFTResultInterpolator::reInit()
{
    fftSize = fftSizeFor (sampleRate);
    fft = std::make_unique<juce::dsp::FFT> ((int) std::lround (std::log2 ((double) fftSize)));
    window = std::make_unique<juce::dsp::WindowingFunction<float>> (
        (size_t) fftSize, juce::dsp::WindowingFunction<float>::blackmanHarris, true);

    hertzPerBin = sampleRate / (float) fftSize;
    binsPerHertz = 1.0f / hertzPerBin;

    gridFrequencies.assign ((size_t) numPoints, 0.0f);
    gridBins.assign ((size_t) numPoints, 0);
    // The range is three decades, so 301 points would lie 0.01 apart in log10. Dividing by
    // numPoints - 1 puts the last point on the upper limit.
    const float step = (EQParamsRange::maxFreqInLog10 - EQParamsRange::minFreqInLog10) / (float) (numPoints - 1);
    float exponent = EQParamsRange::minFreqInLog10;
    for (int k = 0; k < numPoints; ++k)
    {
        gridFrequencies[(size_t) k] = std::pow (10.0f, exponent);
        gridBins[(size_t) k] = (int) std::floor (gridFrequencies[(size_t) k] * binsPerHertz);
        exponent += step;
    }
    // At 44100 Hz a bin is 21.53 Hz wide, so this is bin 232 and the spline gets 233 magnitudes,
    // bin 0 included.
    splineLimitBin = (int) ((float) splineLimit * binsPerHertz);
    magnitudes.assign ((size_t) splineLimitBin + 1, 0.0);
}

bool FFTResultInterpolator::compute (std::vector<float>& frame, std::vector<double>& out)
{
    // The transform writes real and imaginary parts in pairs over its input, hence the double
    // length.
    if ((int) frame.size() < 2 * fftSize)
        return false;
    window->multiplyWithWindowingTable (frame.data(), (size_t) fftSize);
    fft->performRealOnlyForwardTransform (frame.data(), true);
    // Replaces the 0 Hz bin, so that a constant offset in the signal does not bend the spline's
    // low end.
    frame[0] = 1e-14f;
    frame[1] = 0.0f;

    for (int j = 0; j <= splineLimitBin; ++j)
    {
        const double m = std::hypot ((double) frame[(size_t) (2 * j)], (double) frame[(size_t) (2 * j + 1)]);
        if (! std::isfinite (m))
            return false;   // a numeric fault upstream: skip the frame
        magnitudes[(size_t) j] = m;
    }

    try
    {
        boost::math::interpolators::cardinal_cubic_b_spline<double> spline (
            magnitudes.begin(), magnitudes.end(), 0.0, (double) hertzPerBin);
        out.resize ((size_t) numPoints);
        for (int k = 0; k < numPoints; ++k)
        {
            const float f = gridFrequencies[(size_t) k];
            if (f <= (float) splineLimit)
            {
                out[(size_t) k] = (double) (float) spline (f);
                continue;
            }
            // Below a rate of 40 kHz the grid runs past the Nyquist frequency: at 32000 Hz, 20 kHz
            // falls in bin 640, which is held at 512.
            const int bin = std::min (gridBins[(size_t) k], fftSize / 2);
            out[(size_t) k] = std::hypot ((double) frame[(size_t) (2 * bin)], (double) frame[(size_t) (2 * bin + 1)]);
        }
    }
    catch (const std::exception&)
    {
        return false;
    }
    return true;
}
