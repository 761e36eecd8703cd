#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The busy indicator: twelve white petals in a ring, one of them lit grey and
    fading out behind the turning position every 75 ms while visible. */
class KVSpinner : public juce::Component, private juce::Timer
{
public:
    KVSpinner();

    /** The ring's petals and the running petal's trail; a skin drawn on a light
        ground sets darker ones, white petals would vanish there. */
    enum ColourIds
    {
        petalColourId = 0x4b50001,
        trailColourId = 0x4b50002
    };

    int getCurrentIndex() const { return currentIndex; }
    /** One step of the turn (the timer calls it): 1..12 and round again. */
    void step();

    void paint (juce::Graphics&) override;
    void visibilityChanged() override;

private:
    juce::Colour colourFor (int colourId, juce::Colour fallback) const;
    void timerCallback() override { step(); }

    int currentIndex = 0;
    juce::uint32 lastStepTime = 0;
};
