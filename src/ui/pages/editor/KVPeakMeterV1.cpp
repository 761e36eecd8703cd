/*
 * Turns a linear level per channel into a number of filled rows and draws that part of the bar
 * picture, on a timer.
 */
#include "ui/pages/editor/KVPeakMeterV1.h"

#include "engine/KVInstrument.h"

#include <cmath>

KVPeakMeterV1::KVPeakMeterV1 (const KVInstrument* instrument, const juce::Image& bar)
    : barWidth (bar.isValid() ? bar.getWidth() : 0), barHeight (bar.isValid() ? bar.getHeight() : 0), barImage (bar)
{
    // The function keeps the raw pointer, so the instrument must outlive its use; without one,
    // paint() draws nothing.
    if (instrument != nullptr)
        level = [instrument] (int channel)
        {
            return channel == 0 ? instrument->meterLeft.envelope : instrument->meterRight.envelope;
        };
    setInterceptsMouseClicks (false, false);
    startTimer (20);
}

KVPeakMeterV1::~KVPeakMeterV1()
{
    stopTimer();
}

int KVPeakMeterV1::rowsFor (float x, int height)
{
    const float magnitude = std::abs (x);
    if (! (magnitude > 0.00056234130f))   // -65 dB and below (and NaN): empty
        return 0;
    const float db = juce::jmax (-100.0f, 20.0f * std::log10 (magnitude));
    // A level of 0.1 is -20 dB: with 100 rows v is -33 and 67 rows are filled. Levels above 0 dB
    // are capped at a full bar.
    const int v = (int) ((float) height * (db - maxDb) * dbScale);
    return juce::jmax (0, height + juce::jmin (v, 0));
}

void KVPeakMeterV1::paint (juce::Graphics& g)
{
    if (! barImage.isValid() || ! level)
        return;
    for (int channel = 0; channel < 2; ++channel)
    {
        const int h = rowsFor (level (channel), barHeight);
        if (h <= 0)
            continue;
        const int x = channel == 0 ? 0 : getWidth() - barWidth;
        // Source and target share the same rows, so the bar grows from the bottom.
        g.drawImage (barImage, x, barHeight - h, barWidth, h, 0, barHeight - h, barWidth, h);
    }
}
