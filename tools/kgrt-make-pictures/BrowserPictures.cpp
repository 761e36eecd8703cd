/*
 * Paints the small glyphs of the browser: search and refresh-style symbols, tree chevrons and
 * folders, an amplifier tile and a row of rating stars. BrowserPictures::draw picks a helper by
 * the spec's painter name and derives the glyph colour from the frame. The helpers keep no state
 * and use fixed pixel sizes, so a larger area moves a drawing but hardly enlarges it.
 */
#include "BrowserPictures.h"

namespace
{
using juce::Colour;
using juce::Rectangle;

const Colour blue (0xff00b0ec);
const Colour grey (0xff6a6f76);

void magnifier (juce::Graphics& g, Rectangle<float> r, Colour c)
{
    // The ring is shifted up and left to make room for the handle, so the whole glyph looks
    // centred: it reaches about 7 or 8 pixels from the true centre on either side.
    const auto centre = r.getCentre().translated (-2.0f, -2.0f);
    g.setColour (c);
    g.drawEllipse (centre.x - 6.0f, centre.y - 6.0f, 12.0f, 12.0f, 2.0f);
    g.drawLine (centre.x + 4.5f, centre.y + 4.5f, centre.x + 9.0f, centre.y + 9.0f, 2.5f);
}

void circularArrows (juce::Graphics& g, Rectangle<float> r, Colour c)
{
    const auto centre = r.getCentre();
    const float radius = 7.0f;
    g.setColour (c);
    for (int half = 0; half < 2; ++half)
    {
        // Angles run clockwise from the top in radians. Each arc is half a turn shortened by 0.35
        // at both ends, which leaves gaps of 0.7 between the two: the first runs from 0.35 to
        // about 2.79, the second from about 3.49 to 5.93.
        const float start = juce::MathConstants<float>::pi * (float) half + 0.35f;
        const float end = start + juce::MathConstants<float>::pi - 0.7f;
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, start, end, true);
        g.strokePath (arc, juce::PathStrokeType (2.0f));
        // The arrow head at the end of the arc, pointing along it.
        const auto tip = centre.getPointOnCircumference (radius, end);
        juce::Path head;
        head.addTriangle (-3.5f, -2.0f, 3.5f, -2.0f, 0.0f, 3.5f);
        g.fillPath (head, juce::AffineTransform::rotation (end).translated (tip.x, tip.y));
    }
}

void chevron (juce::Graphics& g, Rectangle<float> r, bool open, Colour c)
{
    const auto centre = r.getCentre();
    juce::Path p;
    // Open points down and closed points right.
    if (open)
        p.addTriangle (centre.x - 4.5f, centre.y - 2.5f, centre.x + 4.5f, centre.y - 2.5f, centre.x, centre.y + 3.5f);
    else
        p.addTriangle (centre.x - 2.5f, centre.y - 4.5f, centre.x - 2.5f, centre.y + 4.5f, centre.x + 3.5f, centre.y);
    g.setColour (c);
    g.fillPath (p);
}

void folder (juce::Graphics& g, Rectangle<float> r)
{
    const float x = r.getX() + 4.0f, y = r.getY() + 6.0f;
    g.setColour (Colour (0xff1c8fc4));
    g.fillRoundedRectangle (x, y, 8.0f, 4.0f, 1.5f);   // the tab
    g.setColour (blue);
    // Covers the lower half of the tab, so the two read as one shape; the lighter front then
    // leaves a 3 pixel strip of this colour above it.
    g.fillRoundedRectangle (x, y + 2.0f, 18.0f, 13.0f, 2.0f);
    g.setColour (Colour (0xff5fd0f6));
    g.fillRoundedRectangle (x, y + 5.0f, 18.0f, 10.0f, 2.0f);
}

void whiteStars (juce::Graphics& g, int rating, Rectangle<float> r)
{
    const Colour gold (0xfff0a818);
    // The frame number is the rating, so frame 0 has no gold stars and frame 3 has the first
    // three. At a pitch of 15 the five stars need an area 75 wide.
    for (int i = 0; i < 5; ++i)
    {
        juce::Path star;
        star.addStar ({ r.getX() + 7.5f + 15.0f * (float) i, r.getCentreY() }, 5, 6.5f * 0.45f, 6.5f, 0.0f);
        // Unrated stars are pale outlines on the white table, so they never read as a rating.
        g.setColour (i < rating ? gold : Colour (0xffeef0f2));
        g.fillPath (star);
        g.setColour (i < rating ? gold.darker (0.3f) : Colour (0xffb8bcc2));
        g.strokePath (star, juce::PathStrokeType (0.8f));
    }
}

void ampIcon (juce::Graphics& g, Rectangle<float> r)
{
    g.setColour (blue);
    g.fillRoundedRectangle (r.reduced (1.0f), 4.0f);
    // An amplifier head: a cabinet with a control strip and three knobs.
    const Rectangle<float> box (r.getX() + 5.0f, r.getY() + 8.0f, r.getWidth() - 10.0f, 12.0f);
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (box, 1.5f);
    g.fillRect (box.getX() + 5.0f, box.getY() - 3.0f, box.getWidth() - 10.0f, 2.0f);   // the handle
    // Back to the tile's colour, so the knobs and the line look cut out of the white box.
    g.setColour (blue);
    for (int i = 0; i < 3; ++i)
        g.fillEllipse (box.getX() + 3.0f + 5.5f * (float) i, box.getY() + 3.0f, 3.0f, 3.0f);
    g.fillRect (box.getX() + 2.0f, box.getBottom() - 4.0f, box.getWidth() - 4.0f, 1.0f);
}
} // namespace

bool BrowserPictures::draw (juce::Graphics& g, const PictureSpec& spec, int frame, juce::Rectangle<float> r)
{
    const auto& p = spec.painter;
    // Only the glyphs and chevrons use this: grey in frame 0, blue in any other. The folder and
    // the amplifier tile look the same in all frames.
    const auto colour = frame == 0 ? grey : blue;
    if (p == "browserGlyph")
    {
        if (spec.argument == "search")
            magnifier (g, r, colour);
        else
            circularArrows (g, r, colour);
    }
    else if (p == "treeChevron") chevron (g, r, spec.argument == "open", colour);
    else if (p == "treeFolder") folder (g, r);
    else if (p == "ampIcon27") ampIcon (g, r);
    else if (p == "starsWhite") whiteStars (g, frame, r);
    else return false;
    return true;
}
