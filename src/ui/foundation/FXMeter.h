#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A level meter in dB from -60 to 0, drawn by uncovering part of a bar
    picture: vertical (upward, or downward for gain reduction) or horizontal.
    With a background picture the unlit part shows it. */
class FXMeter : public juce::Component, public juce::SettableTooltipClient
{
public:
    enum class Direction { upward, downward, rightward };

    FXMeter (const juce::Image& bar, Direction direction, const juce::Image& background = {});

    void setLevel (float decibels);
    float getLevel() const { return level; }

    /** The lit length in pixels: rows for a vertical bar, columns for a horizontal one. */
    int litLength() const;
    /** The lit part of the bar, in the bar's pixels. */
    juce::Rectangle<int> litArea() const;

    void paint (juce::Graphics&) override;

    static constexpr float minDb = -60.0f;
    static constexpr float maxDb = 0.0f;

private:
    juce::Image bar;
    juce::Image background;
    Direction direction;
    float level = minDb - 10.0f;
};
