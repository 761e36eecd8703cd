#pragma once

#include "ui/foundation/KVBoundControl.h"
#include "ui/foundation/KVImageControl.h"

/** The effect pages' fader: only a press on the thumb grabs it, and the value
    then follows the pointer's distance from the press over the thumb's travel.
    Every release ends the gesture for the listener. */
class FXSlider : public juce::Slider, public KVImageControl, public KVBoundControl
{
public:
    FXSlider (juce::Slider::Listener* listener, const juce::Image& thumb, KVParameterList* list, int id, double interval);

    void update() override;
    float getBoundValue() const override { return (float) getValue(); }

    int travel() const { return getHeight() - image.getHeight(); }
    int thumbTop() const;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    /** The slider's own wheel step, framed for the listener like a drag. */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    juce::Slider::Listener* listener;
    bool grabbed = false;
    double grabValue = 0.0;
};
