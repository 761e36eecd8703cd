#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The EQ's live spectrum before and after the EQ on the faint frequency
    grid, 20 Hz at the left edge to 20 kHz at the right, -90 to +6 dB. The
    page's timer hands it copies of the unit's smoothed spectra; it never
    holds anything of the unit. */
class EQSpectrum : public juce::Component
{
public:
    static constexpr float topDb = 6.0f, bottomDb = -90.0f;
    static const std::vector<float>& gridFrequencies();

    EQSpectrum();

    /** The x of a frequency in this component (20 Hz at 0, 20 kHz at the width). */
    float xFor (float frequency) const;
    /** New spectra (dB per point, evenly spaced in log frequency); empty leaves a side as it is. */
    void setSpectra (const std::vector<float>& pre, const std::vector<float>& post);
    void clear();
    bool hasData() const { return ! pre.empty() || ! post.empty(); }

    void paint (juce::Graphics&) override;

private:
    juce::Path shapeOf (const std::vector<float>& db, bool closed) const;
    std::vector<float> pre, post;
};
