/*
 * Turns clearing clicks and sideways drags into a rating and paints the strip row of that number.
 * Both go through setRating(), which clamps and then repaints and notifies only on a real change.
 */
#include "ui/foundation/KVStarsV1.h"

KVStarsV1::KVStarsV1 (const juce::Image& strip) : KVImageControl (strip)
{
    if (strip.isValid())
        setSize (strip.getWidth(), strip.getHeight() / 6);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void KVStarsV1::setRating (int newRating)
{
    newRating = juce::jlimit (0, 5, newRating);
    if (newRating == rating)
        return;
    rating = newRating;
    repaint();
    sendChangeMessage();
}

void KVStarsV1::paint (juce::Graphics& g)
{
    drawFrame (g, rating, getHeight());
}

void KVStarsV1::mouseDown (const juce::MouseEvent& e)
{
    ratingAtPress = rating;
    if (e.mods.isPopupMenu() || e.mods.isAltDown())
        setRating (0);
}

void KVStarsV1::mouseDrag (const juce::MouseEvent& e)
{
    const int width = image.getWidth();
    if (width <= 0 || e.mods.isPopupMenu())
        return;   // no picture: no scale to drag along
    // With a picture 75 pixels wide, a drag of 30 gives 2 steps: from 4 stars that asks for 6,
    // which setRating() holds at 5.
    const int steps = juce::roundToInt (e.getDistanceFromDragStartX() * 5.0 / width);
    setRating (ratingAtPress + steps);
}
