#pragma once

#include "ui/pages/fx/EQGLCore.h"
#include "ui/pages/fx/GLSubComponent.h"

#include <mutex>
#include <vector>

/** The EQ's live spectrum before and after the EQ on the faint frequency
    grid, 20 Hz at the left edge to 20 kHz at the right, -90 to 0 dB. The
    page's timer hands it copies of the unit's smoothed FFT magnitudes with
    the FFT length of their frame; it never holds anything of the unit.
    While the effects page's GL context draws it, the GL thread copies the
    spectra under a lock held only for that copy or a new frame. */
class EQSpectrum : public GLSubComponent
{
public:
    static constexpr float topDb = 0.0f, bottomDb = -90.0f;
    static const std::vector<float>& gridFrequencies();

    EQSpectrum();

    /** The x of a frequency in this component (20 Hz at 0, 20 kHz at the width). */
    float xFor (float frequency) const;
    /** New spectra (FFT magnitudes per point, evenly spaced in log frequency) of a
        frame of fftLength samples; empty leaves a side as it is. */
    void setSpectra (const std::vector<float>& pre, const std::vector<float>& post, int fftLength);
    void clear();
    bool hasData() const { return ! pre.empty() || ! post.empty(); }
    /** The level of a magnitude of a frame of fftLength samples, floored at -90 dB. */
    static float levelFor (float magnitude, float fftLength);

    void paint (juce::Graphics&) override;
    void resized() override;

    void newOpenGLContextCreated() override;
    void openGLContextClosing() override;
    void renderOverBackground (float scale) override;

private:
    juce::Path shapeOf (const std::vector<float>& magnitudes, bool closed) const;

    std::vector<float> pre, post;
    float fftLength = 0.0f;
    juce::Rectangle<float> areaInPage;
    juce::Point<float> pageSize { 1248.0f, 288.0f };   // the effects pages' size until a parent says otherwise
    mutable std::mutex glLock;   // the spectra against the GL thread's copy

    // GL thread only
    EQGLCore core;
    EQGLCore::Frame glFrame;
};
