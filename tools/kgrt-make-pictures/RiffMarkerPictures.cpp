/*
 * Paints small vector signs, each into the rectangle it is given. The draw method picks a local
 * painter by the row's painter name, and the row's argument then chooses the letters or the
 * variant of the sign. Legato and bend signs use fixed pixel offsets from the rectangle's top left
 * corner and do not scale with it, while the badge and the wavy line follow its size. The frame
 * number is ignored, so every frame of a row looks the same.
 */
#include "RiffMarkerPictures.h"

#include "PicturePalette.h"
#include "ui/foundation/KVFontInfo.h"

namespace
{
using juce::Colour;
using juce::Path;
using juce::Rectangle;

const Colour markerInk (0xffe6e8ea);
const Colour articulationBadge (0xff3a6f9a);
const Colour legatoInk (0xff8fd18b);
const Colour bendInk (0xfff0b45a);
const Colour vibratoInk (0xffd98be0);

/** A rounded badge with the articulation's letters squeezed into it. */
void articulation (juce::Graphics& g, Rectangle<float> r, const juce::String& letters)
{
    g.setColour (articulationBadge);
    g.fillRoundedRectangle (r, 2.0f);
    g.setColour (markerInk);
    g.setFont (KVFontInfo::embeddedFont (2).withHeight (7.5f));   // embedded: the same pixels everywhere
    // One line only: long letters are narrowed to as little as 40 % of their width before the text
    // is cut short.
    g.drawFittedText (letters, r.toNearestInt(), juce::Justification::centred, 1, 0.4f);
}

void stroke (juce::Graphics& g, const Path& p, Colour c, float width)
{
    g.setColour (c);
    g.strokePath (p, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void arrowHead (Path& p, juce::Point<float> tip, juce::Point<float> dir)
{
    // dir must have length 1, since the head's length of 3 and half width of 2 are multiples of
    // it.
    const juce::Point<float> side (-dir.y, dir.x);
    p.addTriangle (tip, tip - dir * 3.0f + side * 2.0f, tip - dir * 3.0f - side * 2.0f);
}

/** Legato signs: a rising slide line, a slur arc, a line sliding away downwards. */
void legato (juce::Graphics& g, Rectangle<float> r, const juce::String& kind)
{
    Path p;
    const float x = r.getX(), y = r.getY();
    if (kind == "slide")
    {
        p.startNewSubPath (x + 1.5f, y + 8.0f);
        p.lineTo (x + 8.5f, y + 2.0f);
    }
    else if (kind == "hammer")
        p.addCentredArc (x + 5.0f, y + 8.0f, 4.0f, 4.5f, 0.0f, -1.45f, 1.45f, true);
    else
    {
        // Any kind other than slide and hammer ends up here.
        p.startNewSubPath (x + 1.5f, y + 2.5f);
        p.lineTo (x + 8.5f, y + 8.5f);
    }
    stroke (g, p, legatoInk, 1.6f);
}

/** Bend signs: a curve rising to an arrow, rising and falling again, or falling. */
void bend (juce::Graphics& g, Rectangle<float> r, const juce::String& kind)
{
    Path line, heads;
    const float x = r.getX(), y = r.getY();
    if (kind == "bend")
    {
        line.startNewSubPath (x + 1.0f, y + 9.0f);
        line.quadraticTo (x + 6.5f, y + 9.0f, x + 7.0f, y + 3.5f);
        // The head's base lies 3 below its tip, at y + 3.5, just where the curve ends.
        arrowHead (heads, { x + 7.0f, y + 0.5f }, { 0.0f, -1.0f });
    }
    else if (kind == "bendRelease")
    {
        line.startNewSubPath (x + 0.5f, y + 9.0f);
        // The control point lies above the picture, but the curve only climbs to y + 3 at its
        // middle: 0.25 * 9 - 0.5 * 3 + 0.25 * 9.
        line.quadraticTo (x + 5.0f, y - 3.0f, x + 9.5f, y + 9.0f);
    }
    else
    {
        line.startNewSubPath (x + 1.0f, y + 1.0f);
        line.quadraticTo (x + 6.5f, y + 1.0f, x + 7.0f, y + 6.5f);
        arrowHead (heads, { x + 7.0f, y + 9.5f }, { 0.0f, 1.0f });
    }
    stroke (g, line, bendInk, 1.5f);
    // Filled in the colour that stroke() has just set, so this must follow it; for bendRelease the
    // path is empty and nothing is filled.
    g.fillPath (heads);
}

/** Vibrato: a wavy line over the picture's width. */
void vibrato (juce::Graphics& g, Rectangle<float> r)
{
    Path p;
    const float mid = r.getCentreY();
    p.startNewSubPath (r.getX() + 1.0f, mid);
    for (float x = r.getX() + 1.0f; x < r.getRight() - 1.5f; x += 4.0f)
    {
        // A quadratic reaches half its control point's offset, so crests and troughs lie 1.75 from
        // the middle line.
        p.quadraticTo (x + 1.0f, mid - 3.5f, x + 2.0f, mid);
        p.quadraticTo (x + 3.0f, mid + 3.5f, x + 4.0f, mid);
    }
    stroke (g, p, vibratoInk, 1.4f);
}
} // namespace

bool RiffMarkerPictures::draw (juce::Graphics& g, const PictureSpec& spec, int, Rectangle<float> r)
{
    const auto& p = spec.painter;
    if (p == "riffMarkerArticulation") articulation (g, r, spec.argument);
    else if (p == "riffMarkerLegato") legato (g, r, spec.argument);
    else if (p == "riffMarkerBend") bend (g, r, spec.argument);
    else if (p == "riffMarkerVibrato") vibrato (g, r);
    else
        return false;
    // Tells only that the painter's name is known; an unknown argument still gives true.
    return true;
}
