#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A see-through area that hands its mouse events to its parent, in the
    parent's coordinates (enter and exit stay its own); without a parent they
    are dropped. */
class KVTransparentComponent : public juce::Component
{
public:
    KVTransparentComponent();

    void mouseMove (const juce::MouseEvent& e) override { forward (e, &juce::Component::mouseMove); }
    void mouseDown (const juce::MouseEvent& e) override { forward (e, &juce::Component::mouseDown); }
    void mouseDrag (const juce::MouseEvent& e) override { forward (e, &juce::Component::mouseDrag); }
    void mouseUp (const juce::MouseEvent& e) override { forward (e, &juce::Component::mouseUp); }
    void mouseDoubleClick (const juce::MouseEvent& e) override { forward (e, &juce::Component::mouseDoubleClick); }

private:
    void forward (const juce::MouseEvent& e, void (juce::Component::*handler) (const juce::MouseEvent&));
};
