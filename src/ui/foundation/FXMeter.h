#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A stereo level meter in dB from -60 to 0, drawn by uncovering part of a bar
    picture for each channel: vertical bars (upward, or downward for gain
    reduction) with the left channel at the left edge and the right channel at
    the right edge, or horizontal bars with the left channel along the top and
    the right along the bottom. With a background picture the unlit part shows it. */
class FXMeter : public juce::Component, public juce::SettableTooltipClient
{
public:
    enum class Direction { upward, downward, rightward };

    FXMeter (const juce::Image& bar, Direction direction, const juce::Image& background = {});

    void setLevels (float leftDecibels, float rightDecibels);
    /** Both channels at one level (a mono reading, or a reset). */
    void setLevel (float decibels) { setLevels (decibels, decibels); }
    float getLeftLevel() const { return leftLevel; }
    float getRightLevel() const { return rightLevel; }

    /** The lit length in pixels for a level: rows for a vertical bar, columns for a horizontal one. */
    int litLengthFor (float decibels) const;
    /** The left channel's lit length. */
    int litLength() const { return litLengthFor (leftLevel); }
    /** The lit part of the bar for a level, in the bar's pixels. */
    juce::Rectangle<int> litAreaFor (float decibels) const;

    void paint (juce::Graphics&) override;

    static constexpr float minDb = -60.0f;
    static constexpr float maxDb = 0.0f;

private:
    void paintChannel (juce::Graphics&, float decibels, juce::Point<int> barOrigin) const;

    juce::Image bar;
    juce::Image background;
    Direction direction;
    float leftLevel = minDb - 10.0f;
    float rightLevel = minDb - 10.0f;
};
