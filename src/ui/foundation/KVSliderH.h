#pragma once

#include "ui/foundation/KVSliderAndKnob.h"

/** A sideways level bar: a strip of 96 thin frames, dragged left and right
    over the strip's width, drawn at 0.75 opacity under the pointer. */
class KVSliderH : public KVSliderAndKnob
{
public:
    static constexpr int numFrames96 = 96;

    KVSliderH (juce::Slider::Listener* listener, const juce::Image& strip, KVParameterList* list, int id, double interval);

    int frameHeight() const { return image.getHeight() / numFrames96; }
    int currentFrame() const;
    void paint (juce::Graphics&) override;

protected:
    /** Whether the bar is drawn as under the pointer (dimmed). */
    virtual bool isHovered() const { return isMouseOverOrDragging (true); }
};
