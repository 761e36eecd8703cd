#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A ring of equal sectors clockwise from twelve o'clock, each lit or dark by
    one entry of a state array that belongs to the owner (the dice panel shows
    the pitch classes of its chord template with it). Shows only: the owner
    repaints it after changing the states. Message thread only. */
class KVCircle : public juce::Component, public juce::ChangeBroadcaster
{
public:
    /** The states array must hold segmentCount entries and outlive the circle. */
    KVCircle (int segmentCount, const uint8_t* segmentStates, double segmentAngle);

    juce::Image backgroundImage;
    /** segmentCount frames stacked vertically, each the circle's size; frame k lights sector k. */
    juce::Image segmentImages;

    int getSegmentCount() const { return segmentCount; }
    double getSegmentAngle() const { return segmentAngle; }
    bool isLit (int segment) const;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    int segmentCount;
    const uint8_t* segmentStates;
    double segmentAngle;
};
