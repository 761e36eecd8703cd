#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The white dialog panel: a soft shadow, a rounded white panel 10 pixels in
    from the edges, a grey title band and optionally a bottom band. The panel
    can be dragged by its background to move the window it sits in. */
class WhiteComponent : public juce::Component
{
public:
    WhiteComponent();

    bool hasBottomBand = false;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    juce::ComponentDragger dragger;
};
