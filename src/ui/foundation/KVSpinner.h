#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The busy indicator: twelve white petals in a ring, one of them lit grey and
    fading out behind the turning position every 75 ms while visible. */
class KVSpinner : public juce::Component, private juce::Timer
{
public:
    KVSpinner();

    int getCurrentIndex() const { return currentIndex; }
    /** One step of the turn (the timer calls it): 1..12 and round again. */
    void step();

    void paint (juce::Graphics&) override;
    void visibilityChanged() override;

private:
    void timerCallback() override { step(); }

    int currentIndex = 0;
    juce::uint32 lastStepTime = 0;
};
