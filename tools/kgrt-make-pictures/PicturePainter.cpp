/*
 * Turns manifest text into rows, and a row into one image with its frames stacked from top to
 * bottom. Parsing rejects rows without a usable size, and drawing relies on that when it allocates
 * the strip. For each frame the strip is clipped to that frame's rectangle and the painter name is
 * looked up: first among the editor's painters, then among the functions here, then in the other
 * picture classes, which are asked in turn until one returns true. The painters share the
 * palette's constants and keep no state, so rows can be drawn in any order.
 */
#include "PicturePainter.h"
#include "EditorPainters.h"
#include "PicturePalette.h"
#include "StrumPagePictures.h"
#include "TabPagePictures.h"
#include "AmpPagePictures.h"
#include "RiffToolPictures.h"
#include "RiffGridPictures.h"
#include "RiffMarkerPictures.h"
#include "FxPagePictures.h"
#include "BrowserPictures.h"
#include "PresetSettingsPictures.h"
#include "SampleEditorPictures.h"

namespace
{
using juce::Colour;
using juce::Rectangle;
using namespace palette;

// Maps the first frame to 0 and the last to 1: of 101 frames, frame 50 gives 0.5. A single frame
// gives 0, which also avoids dividing by zero.
float fraction (int frame, int frames)
{
    return frames > 1 ? (float) frame / (float) (frames - 1) : 0.0f;
}

// Two separate open lines, so the path has to be stroked; filling it would show nothing. The inset
// is the margin left on each side.
juce::Path crossPath (Rectangle<float> r, float inset)
{
    juce::Path p;
    auto a = r.reduced (inset);
    p.startNewSubPath (a.getTopLeft());
    p.lineTo (a.getBottomRight());
    p.startNewSubPath (a.getTopRight());
    p.lineTo (a.getBottomLeft());
    return p;
}

void tick (juce::Graphics& g, int frame, Rectangle<float> r)
{
    if (frame == 0)
        return;   // the unchecked frame stays transparent
    g.setColour (blue);
    g.fillRoundedRectangle (r.reduced (4.0f), 2.0f);
    // The first two points are measured from the left and the centre line, the last from the top
    // right corner. In a 22 x 22 frame the tick runs 7, 11 to 10, 14.5 to 15.5, 7.5, inside the
    // blue square that spans 4 to 18.
    juce::Path p;
    p.startNewSubPath (r.getX() + 7.0f, r.getCentreY());
    p.lineTo (r.getX() + 10.0f, r.getCentreY() + 3.5f);
    p.lineTo (r.getRight() - 6.5f, r.getY() + 7.5f);
    g.setColour (juce::Colours::white);
    g.strokePath (p, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void chevron (juce::Graphics& g, Rectangle<float> r)
{
    juce::Path p;
    p.startNewSubPath (r.getCentreX() - 2.5f, r.getCentreY() - 5.0f);
    p.lineTo (r.getCentreX() + 2.5f, r.getCentreY());
    p.lineTo (r.getCentreX() - 2.5f, r.getCentreY() + 5.0f);
    g.setColour (Colour (0xff3c3c3c));
    g.strokePath (p, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

void cross (juce::Graphics& g, int frame, Rectangle<float> r, const juce::String& tone)
{
    // The tone changes only the idle colour: "dark" gives the darker grey and any other argument
    // the lighter one. Every frame after the first is red for both.
    const auto idle = tone == "dark" ? Colour (0xff2a2a2a) : Colour (0xff6e6e6e);
    g.setColour (frame == 0 ? idle : Colour (0xffe0443a));
    g.strokePath (crossPath (r, 8.5f), juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered,
                                                           juce::PathStrokeType::rounded));
}

void info (juce::Graphics& g, Rectangle<float> r)
{
    g.setColour (blue);
    g.fillEllipse (r.reduced (1.0f));
    g.setColour (juce::Colours::white);
    // The dot and the stem are placed from the top edge and together span 6 to 21, so the mark is
    // vertically centred in a frame 27 pixels high and off centre in other heights.
    g.fillEllipse (r.getCentreX() - 1.75f, r.getY() + 6.0f, 3.5f, 3.5f);
    g.fillRoundedRectangle (r.getCentreX() - 1.6f, r.getY() + 11.0f, 3.2f, 10.0f, 1.2f);
}

void pill (juce::Graphics& g, int frame, Rectangle<float> r)
{
    auto body = r.reduced (1.0f);
    const float corner = body.getHeight() / 2.0f;
    const Colour fills[] = { Colour (0xffe6e6e6), Colour (0xffffffff), blue };
    const Colour rims[] = { Colour (0xffb4b4b4), Colour (0xff505050), blue.darker (0.2f) };
    // The limit keeps the index inside the three-entry tables: a row with more frames repeats the
    // look of frame 2.
    g.setColour (fills[juce::jlimit (0, 2, frame)]);
    g.fillRoundedRectangle (body, corner);
    g.setColour (rims[juce::jlimit (0, 2, frame)]);
    g.drawRoundedRectangle (body, corner, 1.0f);
}

void square (juce::Graphics& g, int frame, Rectangle<float> r, bool two)
{
    g.setColour (frame == 0 ? Colour (0xff6e6e6e) : blue);
    if (! two)
    {
        g.drawRect (r.reduced (8.0f), 1.5f);
        return;
    }
    // The two outlines are pushed apart along the diagonal and trimmed where they face each other.
    // In a 24 x 24 frame the back one is 7 x 7 at 11, 6 and the front one 7 x 7 at 6.5, 10.5.
    g.drawRect (r.reduced (8.0f).translated (2.0f, -2.0f).withTrimmedLeft (1.0f).withTrimmedBottom (1.0f), 1.2f);
    g.drawRect (r.reduced (8.0f).translated (-1.5f, 1.5f).withTrimmedRight (1.0f).withTrimmedTop (1.0f), 1.5f);
}

void minus (juce::Graphics& g, int frame, Rectangle<float> r)
{
    g.setColour (frame == 0 ? Colour (0xff6e6e6e) : blue);
    // The bar always starts 16 pixels below the frame's top, since withHeight sets the height
    // whatever the trimming has left. In a 24-pixel frame it covers y 16 to 17.5.
    g.fillRect (r.reduced (8.0f).withTrimmedTop (8.0f).withHeight (1.5f));
}

void hoverFrame (juce::Graphics& g, Rectangle<float> r)
{
    g.setColour (Colour (0xffd0f0fa));
    g.fillRect (r);
    g.setColour (Colour (0xff66c8ec));
    g.drawRect (r, 1.0f);
}

void point (juce::Graphics& g, int frame, Rectangle<float> r, Colour ring)
{
    auto disc = r.reduced (1.0f);
    g.setColour (frame == 0 ? ring : ring.brighter (0.45f));
    g.fillEllipse (disc);
    g.setColour (frame == 0 ? Colour (0xff1b1d20) : juce::Colours::white);
    // The smaller disc covers the middle of the first, leaving a ring 3.5 pixels wide in the row's
    // colour.
    g.fillEllipse (disc.reduced (3.5f));
}

void handle (juce::Graphics& g, int frame, Rectangle<float> r, Colour colour)
{
    auto body = r.reduced (1.5f, 1.0f);
    // Any frame but the first is the lit state: both ends of the gradient become brighter, while
    // the rim and the grip lines stay the same.
    g.setGradientFill (juce::ColourGradient (colour.brighter (frame ? 0.5f : 0.2f), body.getX(), body.getY(),
                                             colour.darker (frame ? 0.1f : 0.4f), body.getX(), body.getBottom(), false));
    g.fillRoundedRectangle (body, 3.0f);
    g.setColour (rim.withAlpha (0.8f));
    g.drawRoundedRectangle (body, 3.0f, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.7f));
    for (int i = 0; i < 3; ++i)
        g.fillRect (body.getX() + 3.0f, body.getCentreY() - 4.0f + 4.0f * (float) i, body.getWidth() - 6.0f, 1.0f);
}

void knob (juce::Graphics& g, int frame, int frames, Rectangle<float> r)
{
    const float start = -0.75f * juce::MathConstants<float>::pi;
    const float end = 0.75f * juce::MathConstants<float>::pi;
    // Angles run clockwise from the top, so the sweep is 270 degrees from -135 to +135. With 101
    // frames each step is 2.7 degrees and frame 50 points straight up.
    const float angle = start + fraction (frame, frames) * (end - start);
    const auto centre = r.getCentre();
    const float radius = r.getWidth() / 2.0f;
    // Stroke width of the arc, about a eleventh of the radius but at least 1.5 pixels so small
    // knobs keep a visible arc: radius 20 gives 1.8, while radius 10 would give 0.9 and gets 1.5.
    const float track = juce::jmax (1.5f, radius * 0.09f);

    // Value arc around the cap: a dim groove, lit up to the current angle.
    juce::Path groove;
    // The arc's middle line lies one track width inside the frame, so the stroke, which spreads
    // half a width to each side, is not clipped at the edges.
    groove.addCentredArc (centre.x, centre.y, radius - track, radius - track, 0.0f, start, end, true);
    g.setColour (Colour (0xff101214));
    g.strokePath (groove, juce::PathStrokeType (track, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // At frame 0 the angle equals start, so there is no arc to light.
    if (frame > 0)
    {
        juce::Path lit;
        lit.addCentredArc (centre.x, centre.y, radius - track, radius - track, 0.0f, start, angle, true);
        g.setColour (amber);
        g.strokePath (lit, juce::PathStrokeType (track, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Ridged cap lit from above.
    const float capRadius = radius - track * 2.6f;
    auto cap = Rectangle<float> (capRadius * 2.0f, capRadius * 2.0f).withCentre (centre);
    g.setColour (rim);
    g.fillEllipse (cap.expanded (1.0f));
    const int ridges = 24;
    juce::Path edge;
    // 48 points alternate between the full radius and 94 % of it, which makes 24 teeth. They start
    // from the knob's angle, so the ridges turn with the pointer from frame to frame.
    for (int i = 0; i < ridges * 2; ++i)
    {
        const float a = angle + juce::MathConstants<float>::twoPi * (float) i / (float) (ridges * 2);
        const float rr = (i % 2 == 0) ? capRadius : capRadius * 0.94f;
        const auto p = centre.getPointOnCircumference (rr, a);
        i == 0 ? edge.startNewSubPath (p) : edge.lineTo (p);
    }
    edge.closeSubPath();
    // The gradients are fixed to the frame and not to the angle, so the light stays in place while
    // the cap turns.
    g.setGradientFill (juce::ColourGradient (capLight, cap.getX(), cap.getY(), capDark, cap.getRight(), cap.getBottom(), false));
    g.fillPath (edge);
    auto face = cap.reduced (capRadius * 0.16f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff4b5057), face.getCentreX(), face.getY(),
                                             Colour (0xff26292d), face.getCentreX(), face.getBottom(), false));
    g.fillEllipse (face);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.drawEllipse (face.reduced (0.5f), 1.0f);

    // Pointer line from near the centre to the edge of the face.
    const auto inner = centre.getPointOnCircumference (capRadius * 0.28f, angle);
    // The pointer ends at 0.82 of the cap's radius, just inside the face, which ends at 0.84.
    const auto outer = centre.getPointOnCircumference (capRadius * 0.82f, angle);
    g.setColour (amber.brighter (0.3f));
    g.drawLine ({ inner, outer }, juce::jmax (1.5f, capRadius * 0.13f));
}

void faderThumb (juce::Graphics& g, Rectangle<float> r)
{
    g.setGradientFill (juce::ColourGradient (Colour (0xffb9bec4), r.getX(), r.getY(), Colour (0xff4a4f56),
                                             r.getX(), r.getBottom(), false));
    g.fillRoundedRectangle (r.reduced (0.5f), 2.0f);
    g.setColour (rim);
    g.drawRoundedRectangle (r.reduced (0.5f), 2.0f, 1.0f);
    for (int i = -2; i <= 2; ++i)
    {
        // Five grip lines four pixels apart, from 8 above the centre to 8 below; the white middle
        // one marks the thumb's position.
        g.setColour (i == 0 ? juce::Colours::white : Colour (0x60000000));
        g.fillRect (r.getX() + 2.0f, r.getCentreY() + (float) i * 4.0f, r.getWidth() - 4.0f, 1.0f);
    }
}

void faderThumbWide (juce::Graphics& g, int frame, Rectangle<float> r)
{
    // The plain thumb goes first because it covers its whole frame; the amber centre line of frame
    // 1 has to lie on top.
    faderThumb (g, r);
    if (frame == 1)
    {
        g.setColour (amber);
        g.fillRect (r.getCentreX() - 0.5f, r.getY() + 2.0f, 1.0f, r.getHeight() - 4.0f);
    }
}

void lamp (juce::Graphics& g, Rectangle<float> r, bool on)
{
    if (on)
    {
        // The glow goes under the lamp and reaches 2.5 pixels beyond r, so callers must leave that
        // much room inside the frame or the clip cuts it off.
        g.setColour (amber.withAlpha (0.35f));
        g.fillEllipse (r.expanded (2.5f));
    }
    g.setColour (on ? amber.brighter (0.2f) : Colour (0xff3a2a10));
    g.fillEllipse (r);
    g.setColour (rim);
    g.drawEllipse (r, 0.8f);
}

void buttonFace (juce::Graphics& g, Rectangle<float> r, bool hover, bool pressed)
{
    auto body = r.reduced (1.0f);
    // Pressed overrides hover. Its gradient is darker at the top than at the bottom, the reverse
    // of the raised face, which makes the button look sunken.
    const auto top = pressed ? Colour (0xff24272b) : Colour (hover ? 0xff4c5259 : 0xff40454b);
    const auto bottom = pressed ? Colour (0xff30343a) : Colour (0xff25282c);
    g.setGradientFill (juce::ColourGradient (top, body.getX(), body.getY(), bottom, body.getX(), body.getBottom(), false));
    g.fillRoundedRectangle (body, 3.0f);
    g.setColour (rim);
    g.drawRoundedRectangle (body, 3.0f, 1.0f);
    if (! pressed)
    {
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        // drawHorizontalLine takes a whole-pixel row, hence the cast. For a frame starting at y 0
        // the body starts at 1 and the highlight falls on row 2, just under the rim.
        g.drawHorizontalLine ((int) body.getY() + 1, body.getX() + 3.0f, body.getRight() - 3.0f);
    }
}

void stateButton (juce::Graphics& g, int frame, Rectangle<float> r)
{
    // Frame 0 is idle, 1 is hover and 2 is pressed with the lamp lit.
    buttonFace (g, r, frame == 1, frame == 2);
    lamp (g, Rectangle<float> (7.0f, 7.0f).withCentre ({ r.getX() + 10.0f, r.getCentreY() }), frame == 2);
}

void lampSwitch (juce::Graphics& g, int frame, Rectangle<float> r)
{
    auto body = r.reduced (2.0f);
    g.setGradientFill (juce::ColourGradient (Colour (frame == 1 ? 0xff5a6068 : 0xff4a4f55), body.getX(), body.getY(),
                                             capDark, body.getX(), body.getBottom(), false));
    g.fillEllipse (body);
    g.setColour (rim);
    g.drawEllipse (body, 1.0f);
    // Takes 30 % of the body's width off every side, which leaves a light 40 % as wide: 8 pixels
    // in a body of 20. The same amount comes off the height, so a round light needs a square
    // frame.
    auto light = body.reduced (body.getWidth() * 0.3f);
    if (frame == 2)
    {
        g.setColour (blue.withAlpha (0.4f));
        g.fillEllipse (light.expanded (3.0f));
    }
    g.setColour (frame == 2 ? blue.brighter (0.3f) : Colour (0xff1a3440));
    g.fillEllipse (light);
}

void meterBar (juce::Graphics& g, Rectangle<float> r, bool vertical)
{
    const float length = vertical ? r.getHeight() : r.getWidth();
    // A segment takes four pixels, three coloured and one empty. The division drops the remainder:
    // 103 pixels give 25 segments and leave 3 unused at the loud end, and a length below 4 draws
    // nothing.
    const int segments = (int) (length / 4.0f);
    for (int i = 0; i < segments; ++i)
    {
        // The lower limit of 1 avoids dividing by zero when there is a single segment.
        const float level = (float) i / (float) juce::jmax (1, segments - 1);   // 0 quiet .. 1 loud
        // Green to yellow up to 0.6, then yellow to red. Both blends meet at the same yellow, so
        // the colour does not jump there; level 0.5 is five sixths of the way to yellow.
        const auto colour = level < 0.6f ? Colour (0xff2fd04a).interpolatedWith (Colour (0xffd8e030), level / 0.6f)
                                         : Colour (0xffd8e030).interpolatedWith (Colour (0xffee3024), (level - 0.6f) / 0.4f);
        g.setColour (colour);
        // A vertical meter counts upwards from the bottom edge, so segment 0, the quiet one, fills
        // the lowest three pixels; a horizontal one counts from the left.
        if (vertical)
            g.fillRect (r.getX(), r.getBottom() - 4.0f * (float) (i + 1) + 1.0f, r.getWidth(), 3.0f);
        else
            g.fillRect (r.getX() + 4.0f * (float) i, r.getY(), 3.0f, r.getHeight());
    }
}

void tuner (juce::Graphics& g, int frame, Rectangle<float> r)
{
    auto body = r.reduced (6.0f);
    g.setColour (rim);
    g.fillEllipse (body.expanded (1.0f));
    g.setGradientFill (juce::ColourGradient (Colour (0xffe8e2cf), body.getX(), body.getY(), Colour (0xff8d8672),
                                             body.getRight(), body.getBottom(), false));
    g.fillEllipse (body);
    if (frame > 0)
    {
        g.setColour ((frame == 2 ? amber : blue).withAlpha (0.8f));
        // The ring's outer edge is 3 pixels outside the body, within the 6-pixel margin taken off
        // the frame above.
        g.drawEllipse (body.expanded (2.0f), 2.0f);
    }
    g.setColour (Colour (0xff6a6453));
    // Frame 2 shows the slot turned by 0.6 radians, about 34 degrees. The line's two ends are half
    // a turn apart, so it passes through the centre at every angle.
    const float turn = frame == 2 ? 0.6f : 0.0f;
    const auto c = body.getCentre();
    g.drawLine ({ c.getPointOnCircumference (body.getWidth() * 0.35f, turn),
                  c.getPointOnCircumference (body.getWidth() * 0.35f, turn + juce::MathConstants<float>::pi) }, 2.0f);
}

juce::Path starPath (juce::Point<float> centre, float outer)
{
    juce::Path p;
    // The inner corners lie at 45 % of the outer radius, and the start angle of 0 makes one point
    // face straight up.
    p.addStar (centre, 5, outer * 0.45f, outer, 0.0f);
    return p;
}

void stars (juce::Graphics& g, int frame, Rectangle<float> r)
{
    for (int i = 0; i < 5; ++i)
    {
        // The frame index is the number of lit stars, so a full set from none to five needs six
        // frames. Centres lie at 7.5, 22.5 and so on to 67.5, which fills a frame 75 pixels wide.
        const auto centre = juce::Point<float> (r.getX() + 7.5f + 15.0f * (float) i, r.getCentreY());
        auto star = starPath (centre, 6.5f);
        g.setColour (i < frame ? amber : Colour (0xff3a3d42));
        g.fillPath (star);
        g.setColour (i < frame ? amber.darker (0.4f) : Colour (0xff5a5e64));
        g.strokePath (star, juce::PathStrokeType (0.8f));
    }
}

void combo (juce::Graphics& g, int frame, Rectangle<float> r)
{
    auto body = r.reduced (1.0f);
    g.setColour (Colour (frame == 2 ? 0xff15171a : 0xff1c1f22));
    g.fillRoundedRectangle (body, 3.0f);
    g.setColour (frame == 0 ? Colour (0xff3d4248) : (frame == 1 ? Colour (0xff6a7079) : blue));
    g.drawRoundedRectangle (body, 3.0f, 1.0f);
    juce::Path arrow;
    const float cx = body.getRight() - 11.0f, cy = body.getCentreY();
    // Frame 2 is the open state, with the arrow pointing up and a blue rim; frames 0 and 1 point
    // down.
    if (frame == 2)
        arrow.addTriangle (cx - 4.0f, cy + 2.0f, cx + 4.0f, cy + 2.0f, cx, cy - 3.0f);
    else
        arrow.addTriangle (cx - 4.0f, cy - 2.0f, cx + 4.0f, cy - 2.0f, cx, cy + 3.0f);
    g.setColour (frame == 0 ? Colour (0xffa0a6ad) : amber);
    g.fillPath (arrow);
}

void textSliderBack (juce::Graphics& g, int frame, Rectangle<float> r, bool light)
{
    auto body = r.reduced (1.0f);
    g.setColour (light ? Colour (0xffffffff) : Colour (0xff141618));
    g.fillRoundedRectangle (body, 3.0f);
    // The first frame has a neutral rim; later ones take the accent of the skin, blue on light and
    // amber on dark.
    g.setColour (frame == 0 ? (light ? Colour (0xffc8c8c8) : Colour (0xff34383d)) : (light ? blue : amber));
    g.drawRoundedRectangle (body, 3.0f, 1.0f);
}

void bar (juce::Graphics& g, int frame, int frames, Rectangle<float> r)
{
    g.setColour (Colour (0xff141618));
    g.fillRect (r);
    // Rounded to whole pixels so the lit end stays sharp: frame 33 of 101 in a bar 80 wide gives
    // 26.4, drawn as 26.
    const float lit = std::round (r.getWidth() * fraction (frame, frames));
    // The gradient spans the full width and not just the lit part, so a given pixel keeps its
    // colour in all frames that light it.
    g.setGradientFill (juce::ColourGradient (blue.darker (0.4f), r.getX(), 0.0f, blue.brighter (0.3f), r.getRight(), 0.0f, false));
    g.fillRect (r.withWidth (lit).reduced (0.0f, 1.0f));
}

void string (juce::Graphics& g, int frame, Rectangle<float> r)
{
    juce::Path p;
    const float mid = r.getCentreY();
    // y grows downwards, so frame 1 bows 2.5 pixels down and later frames 2.5 up. Half a sine wave
    // over the width keeps both ends on the centre line.
    const float amplitude = frame == 0 ? 0.0f : (frame == 1 ? 2.5f : -2.5f);
    p.startNewSubPath (r.getX(), mid);
    for (float x = r.getX(); x <= r.getRight(); x += 2.0f)
        p.lineTo (x, mid + amplitude * std::sin ((x - r.getX()) / r.getWidth() * juce::MathConstants<float>::pi));
    g.setColour (Colour (0xffd9cfb0));
    g.strokePath (p, juce::PathStrokeType (1.6f));
    g.setColour (Colour (0x60ffffff));
    // A thinner, half-clear white stroke over the same path gives the string a highlight along its
    // middle.
    g.strokePath (p, juce::PathStrokeType (0.6f));
}

void eqType (juce::Graphics& g, int frame, Rectangle<float> r)
{
    buttonFace (g, r, false, frame == 1);
    juce::Path p;
    auto a = r.reduced (9.0f, 14.0f);
    p.startNewSubPath (a.getX(), a.getBottom());
    p.cubicTo (a.getX() + a.getWidth() * 0.4f, a.getBottom(), a.getX() + a.getWidth() * 0.45f, a.getY(),
               a.getRight(), a.getY());
    g.setColour (frame == 1 ? amber : Colour (0xffa0a6ad));
    g.strokePath (p, juce::PathStrokeType (2.0f));
}
} // namespace

bool PicturePainter::readManifest (const juce::String& text, juce::Array<PictureSpec>& rows, juce::String& error)
{
    juce::StringArray lines;
    lines.addLines (text);
    for (int n = 0; n < lines.size(); ++n)
    {
        const auto line = lines[n].trim();
        // Blank lines and # comments are skipped but still counted, so the number in an error
        // matches the line in the text.
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;
        juce::StringArray cells;
        cells.addTokens (line, ",", "");
        if (cells.size() < 7)
        {
            error = "manifest line " + juce::String (n + 1) + ": expected 7 fields";
            return false;
        }
        PictureSpec spec;
        spec.symbol = cells[0].trim();
        // getIntValue gives 0 for text that does not start with a number, so such a cell fails the
        // size check below.
        spec.width = cells[1].getIntValue();
        spec.height = cells[2].getIntValue();
        spec.frames = cells[3].getIntValue();
        spec.painter = cells[4].trim();
        spec.argument = cells[5].trim();
        // Whatever follows the sixth field belongs to the description, which may therefore contain
        // commas: a line of eight cells ending in "On, off" gets that whole text back.
        cells.removeRange (0, 6);
        spec.description = cells.joinIntoString (",");
        if (spec.symbol.isEmpty() || spec.width <= 0 || spec.height <= 0 || spec.frames <= 0)
        {
            error = "manifest line " + juce::String (n + 1) + ": bad symbol or size";
            return false;
        }
        // Rows are appended without clearing the array, and those read before a bad line remain in
        // it; on false the caller should not take them for a complete manifest.
        rows.add (spec);
    }
    return true;
}

void PicturePainter::drawButtonFace (juce::Graphics& g, Rectangle<float> area, bool hover, bool pressed)
{
    buttonFace (g, area, hover, pressed);
}

juce::Image PicturePainter::draw (const PictureSpec& spec)
{
    // Starts fully transparent, which frames that draw nothing depend on. The software image type
    // keeps the rendering off the platform's own graphics. Three frames of 24 x 24 give an image
    // of 24 x 72, with frame 2 starting at y 48.
    juce::Image image (juce::Image::ARGB, spec.width, spec.height * spec.frames, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    for (int frame = 0; frame < spec.frames; ++frame)
    {
        // Restores the clip after each frame. reduceClipRegion can only shrink it, so without this
        // the second frame's clip would be empty.
        juce::Graphics::ScopedSaveState state (g);
        const auto area = Rectangle<float> (0.0f, (float) (frame * spec.height), (float) spec.width, (float) spec.height);
        g.reduceClipRegion (area.toNearestInt());
        drawFrame (g, spec, frame, area);
    }
    return image;
}

void PicturePainter::drawFrame (juce::Graphics& g, const PictureSpec& spec, int frame, Rectangle<float> r)
{
    // Asked first, so an editor painter wins over one of the same name further down.
    if (EditorPainters::drawFrame (g, spec, frame, r))
        return;
    const auto& p = spec.painter;
    // Read as hexadecimal for every row, though only point and handle use it. The value needs its
    // alpha digits: "ffeb9b0f" is opaque amber, while "eb9b0f" would be fully transparent.
    const auto colour = Colour ((juce::uint32) spec.argument.getHexValue64());
    // The other picture classes come last because each call both tests the name and draws; the
    // empty braces mean the work is already done. If none of them accepts the row, the debug
    // assertion stops.
    if (p == "tick") tick (g, frame, r);
    else if (p == "chevron") chevron (g, r);
    else if (p == "cross") cross (g, frame, r, spec.argument);
    else if (p == "info") info (g, r);
    else if (p == "pill") pill (g, frame, r);
    else if (p == "square") square (g, frame, r, false);
    else if (p == "squares") square (g, frame, r, true);
    else if (p == "minus") minus (g, frame, r);
    else if (p == "veil") { g.setColour (Colour (0x1affffff)); g.fillRect (r); }
    else if (p == "hoverFrame") hoverFrame (g, r);
    else if (p == "point") point (g, frame, r, colour);
    else if (p == "handle") handle (g, frame, r, colour);
    else if (p == "knob") knob (g, frame, spec.frames, r);
    else if (p == "faderThumb") faderThumb (g, r);
    else if (p == "faderThumbWide") faderThumbWide (g, frame, r);
    else if (p == "stateButton") stateButton (g, frame, r);
    else if (p == "lampSwitch") lampSwitch (g, frame, r);
    else if (p == "clickButton") buttonFace (g, r, false, frame == 1);
    else if (p == "meterBar") meterBar (g, r, spec.argument == "vertical");
    else if (p == "tuner") tuner (g, frame, r);
    else if (p == "stars") stars (g, frame, r);
    else if (p == "combo") combo (g, frame, r);
    else if (p == "textSliderBack") textSliderBack (g, frame, r, spec.argument == "light");
    else if (p == "bar") bar (g, frame, spec.frames, r);
    else if (p == "string") string (g, frame, r);
    else if (p == "eqType") eqType (g, frame, r);
    else if (TabPagePictures::draw (g, spec, frame, r)) {}
    else if (AmpPagePictures::draw (g, spec, frame, r)) {}
    else if (PresetSettingsPictures::draw (g, spec, frame, r)) {}
    else if (RiffToolPictures::draw (g, spec, frame, r)) {}
    else if (RiffGridPictures::draw (g, spec, frame, r)) {}
    else if (RiffMarkerPictures::draw (g, spec, frame, r)) {}
    else if (FxPagePictures::draw (g, spec, frame, r)) {}
    else if (BrowserPictures::draw (g, spec, frame, r)) {}
    else if (SampleEditorPictures::draw (g, spec, frame, r)) {}
    else if (! StrumPagePictures::draw (g, spec, frame, r)) jassertfalse;
}
