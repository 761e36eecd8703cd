#pragma once

#include "ui/foundation/KVImageControl.h"

/** A rating of 0 to 5 stars from a six-row strip. A sideways drag changes it
    by one star per 15 pixels; the right button or Alt clears it. Every change
    sends a change message. */
class KVStarsV1 : public juce::Component, public KVImageControl, public juce::ChangeBroadcaster
{
public:
    explicit KVStarsV1 (const juce::Image& strip);

    void setRating (int newRating);
    int getRating() const { return rating; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    int rating = 0;
    int ratingAtPress = 0;
};
