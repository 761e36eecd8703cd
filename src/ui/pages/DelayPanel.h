#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The echo's level fans: for the left and the right echo, the last 101
    levels as a half-ring hanging from a centre near the page's top edge
    (angle is time, newest on the right; distance is level), filled between
    the level curve and an inner half-circle of 48 pixels. 0 dB reaches 175
    pixels; louder levels are capped at 1.2 times the span.

    Fed by the page's timer and painted on the message thread. */
class DelayPanel : public juce::Component
{
public:
    static constexpr int angleCount = 101;
    static constexpr float innerRadius = 48.0f, outerRadius = 175.0f;
    static const juce::Point<float> leftCentre, rightCentre;   // in this component, which covers the page

    DelayPanel();

    /** The radius a level in dB is drawn at. */
    static float radiusFor (float db);
    void appendFanLevel (float leftDb, float rightDb);
    /** Both fans back to the inner half-circle; nothing drawn until the next level. */
    void flattenFans();
    bool isWaiting() const { return waitingForData; }
    const std::vector<float>& getLeftRadii() const { return left; }

    void paint (juce::Graphics&) override;

private:
    juce::Path fanOf (const std::vector<float>& radii, juce::Point<float> centre) const;

    std::vector<float> left, right;
    bool waitingForData = true;
};
