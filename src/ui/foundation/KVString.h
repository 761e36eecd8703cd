#pragma once

#include "ui/foundation/KVImageControl.h"

/** One guitar string of the editor's header: frame 0 at rest; while vibrating
    it cycles through its frames every 31 ms, and it returns to rest once the
    flag is cleared. */
class KVString : public juce::Component, public KVImageControl, private juce::Timer
{
public:
    explicit KVString (const juce::Image& strip);

    /** A 1-pixel edge around the string's shape; a skin with a light ground
        sets it so that the bright metal stays visible. Unset: no edge. */
    enum ColourIds
    {
        edgeColourId = 0x4b50011
    };

    int currentFrame() const { return frame; }
    /** One animation step (the timer calls it). */
    void step();

    void paint (juce::Graphics&) override;

    bool vibrating = false;   // set by the controller's refresh

private:
    void timerCallback() override { step(); }
    int frame = 0;
};
