#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class KVInstrument;

/** The output meter: two bars on a -60..0 dB scale, redrawn every 20 ms
    from the instrument's smoothed output levels. */
class KVPeakMeterV1 : public juce::Component, private juce::Timer
{
public:
    KVPeakMeterV1 (const KVInstrument* instrument, const juce::Image& bar);
    ~KVPeakMeterV1() override;

    /** How many rows of a bar of `barHeight` rows a linear level fills. */
    static int rowsFor (float level, int barHeight);

    void paint (juce::Graphics&) override;

    /** Where the levels come from; the instrument's meters unless replaced. */
    std::function<float (int channel)> level;

    const int barWidth, barHeight;
    static constexpr float minDb = -60.0f, maxDb = 0.0f, dbScale = 1.0f / 60.0f;

private:
    void timerCallback() override { repaint(); }

    juce::Image barImage;
};
