#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The compressor's scrolling level history: input and output level as
    translucent areas with outlines, gain reduction as a red line, over the
    last 331 timer ticks (2 pixels apart, newest on the right). 0 dB lies on
    the top edge, -60 dB on the bottom; lower levels are cut there.

    Owned and fed by the page's timer on the message thread and painted there
    too, so nothing is shared with another thread. */
class WaveUIGL : public juce::Component
{
public:
    static const juce::Rectangle<int> waveArea_;   // in page coordinates
    static constexpr int pointSpacing = 2;
    static constexpr float floorDb = -60.0f;
    static constexpr float silentDb = -61.0f;      // below the floor: draws nothing

    WaveUIGL();

    int getPointCount() const { return (int) reduction.size(); }
    /** Scrolls each history one point left and puts the new values on the right. */
    void append (float gainReductionDb, float inputDb, float outputDb);
    /** Back to no reduction and silence; nothing is drawn until the next append. */
    void clearHistory();
    bool isWaiting() const { return waitingForData; }

    /** The row of a level and the column of history point i (0 oldest), in this component. */
    float rowFor (float db) const;
    float columnFor (int i) const;

    const std::vector<float>& getInput() const { return input; }
    const std::vector<float>& getReduction() const { return reduction; }

    void paint (juce::Graphics&) override;

private:
    juce::Path areaOf (const std::vector<float>& levels) const;
    juce::Path lineOf (const std::vector<float>& levels) const;

    std::vector<float> reduction, input, output;
    bool waitingForData = true;
};
