#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A linear glide of a level (a gain, a pan side, a polarity) that the audio
    thread takes over at block start. A glide only smooths a change that would
    otherwise click in something already sounding: the first target taken
    after construction or reset() is taken at once, so whatever was set
    before the first block (a project, a preset, a head chosen before the
    audio starts) sounds from the first sample; later targets glide over the
    ramp length. Audio thread, but for the owner's calls while no block runs
    (construction, reset, setCurrentAndTargetValue). */
class SettlingRamp
{
public:
    explicit SettlingRamp (float initial = 1.0f, int rampLength = 4410);

    /** Owner's thread, no block running: the glide length; ends a glide at
        its target, and the next target is taken at once. */
    void reset (int rampLength);
    /** Owner's thread, no block running: ends a glide at its target; the
        next target is taken at once. */
    void reset();
    /** Owner's thread, no block running: holds this value from now on. */
    void setCurrentAndTargetValue (float value);

    /** Audio thread, block start: the value to reach; see the class. */
    void setTargetValue (float target);

    float getNextValue() { return ramp.getNextValue(); }
    bool isSmoothing() const { return ramp.isSmoothing(); }
    float getCurrentValue() const { return ramp.getCurrentValue(); }
    float getTargetValue() const { return ramp.getTargetValue(); }

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> ramp;
    int length;
    bool settled = true;   // nothing taken since construction or reset: the next target holds at once
};
