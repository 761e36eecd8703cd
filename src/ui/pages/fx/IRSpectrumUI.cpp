/*
 * Turns an impulse response into rows of decaying spectra. updateIRData computes the slices in
 * decibels and shifts them to a common peak, updatePaths builds the row paths from the slices and
 * the pre-delay count, and paint strokes them. New data therefore shows only after updatePaths has
 * run. At most three pre-delay rows plus nine slices never exceed the twelve rows.
 */
#include "ui/pages/fx/IRSpectrumUI.h"

#include <cmath>

// The real-only transform writes complex pairs in place and needs room for twice its length.
IRSpectrumUI::IRSpectrumUI() : work ((size_t) fftSize * 2, 0.0f), paths ((size_t) rowCount)
{
    setInterceptsMouseClicks (false, false);
}

// Pre-delay rows fade in by tenths, the first slice row is opaque, and later rows fade out. With p
// = 2, rows 0 and 1 give 25 and 51, row 2 gives 255 and row 11 gives 67.
juce::uint8 IRSpectrumUI::alphaByte (int j, int p)
{
    const float a = j < p ? (float) (j + 1) * 0.1f : 1.0f - (float) (j - p) * 0.9f / (float) (rowCount - 1);
    if (a >= 1.0f)
        return 255;
    if (a <= 0.0f)
        return 0;
    return (juce::uint8) (int) (a * 255.996f);
}

int IRSpectrumUI::curveHeight (int s) { return (int) (125.0f * std::pow (0.85f, (float) s)); }

void IRSpectrumUI::updateIRData (const juce::AudioBuffer<float>& response, float rate)
{
    sampleRate = rate > 0.0f ? rate : 44100.0f;
    binRate = sampleRate;
    // The peak counts as at least -80 dB, so a silent response, at -130 throughout, is raised by
    // only 55 dB.
    float loudest = -80.0f;
    slices.clear();
    minima.assign ((size_t) sliceCount, 0.0f);
    const int length = response.getNumChannels() > 0 ? response.getNumSamples() : 0;
    const int hop = (int) ((double) length * 0.05);
    for (int k = 1; k <= sliceCount; ++k)
    {
        std::fill (work.begin(), work.end(), 0.0f);
        // Only what the response holds: a short one leaves the window's tail at zero.
        const int start = k * hop;
        const int available = juce::jlimit (0, fftSize, length - start);
        if (available > 0)
            std::copy_n (response.getReadPointer (0, start), available, work.begin());
        window.multiplyWithWindowingTable (work.data(), (size_t) fftSize);
        fft.performRealOnlyForwardTransform (work.data(), true);
        std::vector<double> slice ((size_t) binCount);
        for (int i = 0; i < binCount; ++i)
        {
            const float a = std::hypot (work[(size_t) (2 * i)], work[(size_t) (2 * i + 1)]) / (float) fftSize;
            const float d = a > 0.0f ? 20.0f * std::log10 (a) : -130.0f;
            slice[(size_t) i] = (d > -130.0f && a > 0.0f) ? (double) d : -130.0;
        }
        loudest = juce::jmax (loudest, (float) *std::max_element (slice.begin(), slice.end()));
        slices.push_back (std::move (slice));
    }
    // Moves the loudest bin to -25 dB: a peak of -40 adds 15 to each value. The minima thus stay
    // below zero, and updatePaths can divide by their size.
    const double offset = -25.0 - (double) loudest;
    for (size_t s = 0; s < slices.size(); ++s)
    {
        for (auto& v : slices[s])
            v += offset;
        minima[s] = (float) *std::min_element (slices[s].begin(), slices[s].end());
    }
}

void IRSpectrumUI::updatePaths()
{
    paths.assign ((size_t) rowCount, juce::Path());
    // Without nine slices the rows stay empty and paint draws nothing.
    if ((int) slices.size() != sliceCount)
    {
        repaint();
        return;
    }
    const double w = (double) (binRate / (float) fftSize);
    auto flat = [this] (int j)
    {
        paths[(size_t) j].startNewSubPath ((float) leftEnd (j), (float) baseline (j));
        paths[(size_t) j].lineTo ((float) rightEnd (j), (float) baseline (j));
    };
    for (int j = 0; j < preDelayRows; ++j)
        flat (j);
    for (int j = preDelayRows; j < preDelayRows + sliceCount; ++j)
    {
        const int s = j - preDelayRows;
        const auto& slice = slices[(size_t) s];
        const float min = minima[(size_t) s];
        const int span = rightEnd (j) - spectrumStart (j);
        const int n = (int) ((float) span * 0.5f);
        // Points are evenly spaced on a log scale from 10^1.699, about 50 Hz, to near half the
        // sample rate, one for every two pixels.
        const float step = (std::log10 (sampleRate * 0.5f) - 1.699f) * 2.0f / (float) span;
        const int h = curveHeight (s);
        auto& path = paths[(size_t) j];
        const float y0 = (float) baseline (j);
        path.startNewSubPath ((float) leftEnd (j), y0);
        path.lineTo ((float) spectrumStart (j), y0);
        float u = 1.699f;
        bool first = true;
        for (int k = 0; k < n; ++k, u += step)
        {
            const double f = std::pow (10.0, (double) u);
            // The upper limit keeps bin i + 1 in range. At 44100 Hz a bin is about 21.5 Hz wide,
            // so 100 Hz lies between bins 4 and 5 and takes about 0.36 of the first and 0.64 of
            // the second.
            const int i = juce::jlimit (0, binCount - 2, (int) std::floor (f / w));
            const double x0 = i * w, x1 = (i + 1) * w;
            const double value = (slice[(size_t) i] * (x1 - f) + slice[(size_t) i + 1] * (f - x0)) / w;
            const int x = spectrumStart (j) + 2 * (k + 1);
            // Points up to 34 pixels in are skipped; the first one kept, at 36, is drawn at 17
            // instead.
            if (x - spectrumStart (j) < 35)
                continue;
            // With a minimum of -100, a value of -50 and h = 125, the point stands 62 pixels above
            // the baseline.
            const float y = (double) min >= value || min == 0.0f
                                ? y0
                                : y0 - (float) (int) ((value - (double) min) / std::abs ((double) min) * h);
            path.lineTo ((float) (first ? spectrumStart (j) + 17 : x), y);
            first = false;
        }
        path.lineTo ((float) rightEnd (j), y0);
    }
    for (int j = preDelayRows + sliceCount; j < rowCount; ++j)
        flat (j);
    repaint();
}

void IRSpectrumUI::paint (juce::Graphics& g)
{
    const juce::PathStrokeType stroke (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
    for (int j = 0; j < rowCount; ++j)
    {
        if (paths[(size_t) j].isEmpty())
            break;
        // The colour literal has zero alpha, so the row would be invisible without this one.
        g.setColour (juce::Colour (0x00b0ee).withAlpha (alphaByte (j, preDelayRows)));
        g.strokePath (paths[(size_t) j], stroke);
    }
}
