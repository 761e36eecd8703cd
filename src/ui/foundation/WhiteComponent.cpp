/*
 * Paints a dialog panel from back to front: the margin, the rounded panel, the title band and, if
 * wanted, the bottom band. The band outlines depend on nothing but the size passed in, and paint
 * works them out afresh each time. Presses and drags on the background go to a dragger that moves
 * the top-level component.
 */
#include "ui/foundation/WhiteComponent.h"

#include "ui/foundation/KVLookAndFeelWhite.h"

WhiteComponent::WhiteComponent()
{
    setOpaque (false);
    // Whatever the window it is put in, a dialog panel draws in the white skin.
    setLookAndFeel (&KVLookAndFeelWhite::getDefault());
}

WhiteComponent::~WhiteComponent()
{
    setLookAndFeel (nullptr);
}

// At a width of 400 the band spans x 11 to 389, and its top edge runs from 14 to 386; small curves
// join the two.
juce::Path WhiteComponent::titleBandFor (int width)
{
    const float w = (float) width;
    juce::Path band;
    band.startNewSubPath (11.0f, 59.0f);
    band.lineTo (11.0f, 14.0f);
    band.quadraticTo (13.0f, 13.0f, 14.0f, 11.0f);
    band.lineTo (w - 14.0f, 11.0f);
    band.quadraticTo (w - 13.0f, 13.0f, w - 11.0f, 14.0f);
    band.lineTo (w - 11.0f, 59.0f);
    band.closeSubPath();
    return band;
}

// At a height of 300 the band spans y 240 to 289, with the curved corners at the bottom.
juce::Path WhiteComponent::bottomBandFor (int width, int height)
{
    const float w = (float) width, h = (float) height;
    juce::Path band;
    band.startNewSubPath (11.0f, h - 60.0f);
    band.lineTo (11.0f, h - 14.0f);
    band.quadraticTo (14.0f, h - 13.0f, 14.0f, h - 11.0f);
    band.lineTo (w - 14.0f, h - 11.0f);
    band.quadraticTo (w - 13.0f, h - 13.0f, w - 11.0f, h - 14.0f);
    band.lineTo (w - 11.0f, h - 60.0f);
    band.closeSubPath();
    return band;
}

void WhiteComponent::paint (juce::Graphics& g)
{
    const int h = getHeight();
    // Below 20 pixels in either direction the panel's size stops at 0 instead of going negative.
    const juce::Rectangle<int> panel (10, 10, juce::jmax (0, getWidth() - 20), juce::jmax (0, h - 20));
    // A desktop without transparency would show the shadow's margin black.
    if (margin.isSeeThrough())
        shadow.drawForRectangle (g, panel);
    else
        g.fillAll (backgroundColour);
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (panel.toFloat(), 6.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe8e8e8), 0.0f, 1.0f, juce::Colour (0xffd0d0d0), 0.0f,
                                             49.0f, false));
    g.fillPath (titleBandFor (getWidth()));
    if (hasBottomBand)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe8e8e8), 0.0f, (float) h - 50.0f,
                                                 juce::Colour (0xffd0d0d0), 0.0f, (float) h - 1.0f, false));
        g.fillPath (bottomBandFor (getWidth(), h));
    }
}

void WhiteComponent::mouseDown (const juce::MouseEvent& e)
{
    // The dragger moves the window, not this panel, so it needs the event in the window's
    // coordinates. This records the grip that mouseDrag relies on.
    if (auto* top = getTopLevelComponent())
        dragger.startDraggingComponent (top, e.getEventRelativeTo (top));
}

void WhiteComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* top = getTopLevelComponent())
        dragger.dragComponent (top, e.getEventRelativeTo (top), nullptr);
}
