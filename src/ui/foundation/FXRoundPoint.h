#pragma once

#include "ui/foundation/KVImageControl.h"

#include <array>

/** A draggable point of a curve editor: the upper half of its strip normally,
    the lower half while highlighted. Mouse events go to the parent, in the
    parent's coordinates; without a parent they are dropped. */
class FXRoundPoint : public juce::Component, public KVImageControl
{
public:
    static const std::array<juce::uint32, 9> pointColors_;

    /** The point picture of colour index 0..8. */
    static juce::Image pointImage (int colourIndex);

    explicit FXRoundPoint (const juce::Image& strip);

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent& e) override { forward (e, &juce::Component::mouseMove); }
    void mouseDown (const juce::MouseEvent& e) override { forward (e, &juce::Component::mouseDown); }
    void mouseDrag (const juce::MouseEvent& e) override { forward (e, &juce::Component::mouseDrag); }
    void mouseUp (const juce::MouseEvent& e) override { forward (e, &juce::Component::mouseUp); }
    void mouseDoubleClick (const juce::MouseEvent& e) override { forward (e, &juce::Component::mouseDoubleClick); }

    bool highlighted = false;

private:
    void forward (const juce::MouseEvent& e, void (juce::Component::*handler) (const juce::MouseEvent&));
};
