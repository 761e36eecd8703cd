#pragma once

#include "ui/foundation/SeeThroughMargin.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The white dialog panel, in the white skin: a black shadow in a 10-pixel
    transparent margin (where the desktop cannot show the margin of a panel in
    a window of its own as see-through, the margin is backgroundColour
    instead), a rounded panel in backgroundColour, a grey title band (y 11 to 59)
    and optionally a grey bottom band (the last 49 pixels above the margin),
    both shaded from light to darker grey. The panel can be dragged by its
    background to move the window it sits in. */
class WhiteComponent : public juce::Component
{
public:
    WhiteComponent();
    ~WhiteComponent() override;

    bool hasBottomBand = false;
    juce::Colour backgroundColour { 0xffffffff };

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    /** The bands' outlines for a panel of the given size (the alert box draws
        the title band too). Made when painting, from the size then, so a
        subclass that lays out its children need not call back here. */
    static juce::Path titleBandFor (int width);
    static juce::Path bottomBandFor (int width, int height);

private:
    juce::DropShadow shadow { juce::Colours::black, 10, {} };
    SeeThroughMargin margin { *this };
    juce::ComponentDragger dragger;
};
