/*
 * Draws a curve handle in one of two looks and hands its mouse events to the parent component,
 * whose own override of the same handler then runs.
 */
#include "ui/foundation/FXRoundPoint.h"

#include "ui/foundation/KVPictures.h"

const std::array<juce::uint32, 9> FXRoundPoint::pointColors_ { 0xff00b0ec, 0xffecb400, 0xff00ecb4, 0xffb0ec00, 0xffec0038,
                                                               0xff7800ec, 0xff003aec, 0xffec00b0, 0xffec3c00 };

juce::Image FXRoundPoint::pointImage (int colourIndex)
{
    // The index is clamped, so 12 gives "point8" and -1 gives "point0".
    return KVPictures::get ("point" + juce::String (juce::jlimit (0, 8, colourIndex)));
}

FXRoundPoint::FXRoundPoint (const juce::Image& strip) : KVImageControl (strip)
{
    if (strip.isValid())
        setSize (strip.getWidth(), strip.getHeight() / 2);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void FXRoundPoint::paint (juce::Graphics& g)
{
    // The frame height equals half the strip only while the constructor's size is kept.
    drawFrame (g, highlighted ? 1 : 0, getHeight());
}

void FXRoundPoint::forward (const juce::MouseEvent& e, void (juce::Component::*handler) (const juce::MouseEvent&))
{
    if (auto* parent = getParentComponent())
        (parent->*handler) (e.getEventRelativeTo (parent));
}
