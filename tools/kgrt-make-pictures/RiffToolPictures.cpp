/*
 * Paints the riff page's tool pictures: draw matches the painter's name, then one helper paints a
 * single frame into the rectangle r it is given. Nothing is kept between calls; the helpers share
 * only the colours and note names below and the small tools for fonts, strokes and panels. The
 * frame number chooses the pressed look of an icon button and the sector of the lit circle, and
 * the other painters ignore it. The two large panels place their parts at fixed pixel offsets from
 * r's top left corner, so they don't scale with r.
 */
#include "RiffToolPictures.h"

#include "ui/foundation/KVFontInfo.h"

namespace
{
using juce::Colour;
using juce::Rectangle;

const Colour panelTop (0xff2e3136);
const Colour panelBottom (0xff1b1d20);
const Colour rim (0xff0b0c0d);
const Colour ink (0xffd2d2d2);
const Colour dim (0xff6e737a);
const Colour amber (0xffeb9b0f);
const Colour red (0xffd8342c);
const Colour blue (0xff00b0ec);
const char* const noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// A single place for the typeface, so the circle's note names and the bend grid's labels differ
// only in height.
juce::Font labelFont (float height)
{
    return KVFontInfo::embeddedFont (2).withHeight (height);   // embedded: the same pixels everywhere
}

void stroke (juce::Graphics& g, const juce::Path& p, float width = 1.6f)
{
    g.strokePath (p, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void panel (juce::Graphics& g, Rectangle<float> r)
{
    // Both ends of the gradient have x = 0 and differ only in y, so it runs straight down wherever
    // r lies horizontally.
    g.setGradientFill (juce::ColourGradient (panelTop, 0.0f, r.getY(), panelBottom, 0.0f, r.getBottom(), false));
    g.fillRect (r);
    g.setColour (rim);
    g.drawRect (r, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    // The highlight lies one pixel further in than the rim; at the same size it would paint over
    // it.
    g.drawRect (r.reduced (1.0f), 1.0f);
}

void die (juce::Graphics& g, Rectangle<float> r, Colour c)
{
    // Both sides come from the width, so the face stays square and centred even when r isn't
    // square.
    const auto face = r.withSizeKeepingCentre (r.getWidth() * 0.62f, r.getWidth() * 0.62f);
    g.setColour (c);
    g.drawRoundedRectangle (face, 2.5f, 1.5f);
    const float d = face.getWidth() / 4.0f, s = juce::jmax (2.0f, face.getWidth() / 7.0f);
    // The pairs count quarters of the face: (2, 2) is its middle and (1, 1) lies a quarter in from
    // the top left. Half of s is taken off because fillEllipse wants a corner, not a centre.
    for (auto [fx, fy] : { std::pair (1, 1), std::pair (3, 1), std::pair (2, 2), std::pair (1, 3), std::pair (3, 3) })
        g.fillEllipse (face.getX() + fx * d - s / 2, face.getY() + fy * d - s / 2, s, s);
}

void bendCurve (juce::Graphics& g, Rectangle<float> r, Colour c)
{
    // The inset is 22% of the width on all four sides, so in a flat rectangle it eats more of the
    // height.
    const auto a = r.reduced (r.getWidth() * 0.22f);
    juce::Path p;
    p.startNewSubPath (a.getX(), a.getBottom());
    p.lineTo (a.getX() + a.getWidth() * 0.3f, a.getBottom());
    // The control point lies straight below the end point, so the curve leaves the lower line
    // level and arrives at the top upright, at 70% of the width. The dot drawn last is centred on
    // that corner.
    p.quadraticTo (a.getX() + a.getWidth() * 0.7f, a.getBottom(), a.getX() + a.getWidth() * 0.7f, a.getY());
    p.lineTo (a.getRight(), a.getY());
    g.setColour (c);
    stroke (g, p);
    g.fillEllipse (a.getX() + a.getWidth() * 0.7f - 2.0f, a.getY() - 2.0f, 4.0f, 4.0f);
}

void icon (juce::Graphics& g, const juce::String& which, Rectangle<float> r, bool down)
{
    // The face goes first because the sign is laid over it; an unknown name leaves a bare button.
    PicturePainter::drawButtonFace (g, r, false, down);
    const auto c = down ? amber : ink;
    if (which == "dice")
        die (g, r, c);
    else if (which == "bend")
        bendCurve (g, r, c);
    else if (which == "generate")
    {
        // The faint die is drawn first so the full-strength one overlaps it. They are shifted by 4
        // pixels in opposite directions, which puts their centres 8 pixels apart each way.
        die (g, r.reduced (2.0f).translated (-4.0f, -4.0f), c.withAlpha (0.55f));
        die (g, r.reduced (2.0f).translated (4.0f, 4.0f), c);
    }
}

/** The little signs before the dice window's rows. */
void rowSign (juce::Graphics& g, const juce::String& which, float x, float y)
{
    // Set once for all signs, since stroke doesn't choose a colour. The meter's four bars share a
    // base: the top is y + 18 - 4i and the height 3 + 4i, so each ends at y + 21.
    g.setColour (dim);
    juce::Path p;
    if (which == "fork")
    {
        p.startNewSubPath (x + 4, y + 2);
        p.lineTo (x + 4, y + 11);
        p.quadraticTo (x + 4, y + 15, x + 8, y + 15);
        p.quadraticTo (x + 12, y + 15, x + 12, y + 11);
        p.lineTo (x + 12, y + 2);
        // The handle needs its own sub-path, or a line would run to it from the tip of the right
        // prong.
        p.startNewSubPath (x + 8, y + 15);
        p.lineTo (x + 8, y + 21);
        stroke (g, p, 1.4f);
    }
    else if (which == "meter")
        for (int i = 0; i < 4; ++i)
            g.fillRect (x + 2 + 4.0f * i, y + 18 - 4.0f * i, 3.0f, 3.0f + 4.0f * i);
    else if (which == "dots")
        for (int i = 0; i < 3; ++i)
            g.fillEllipse (x + 1 + 5.0f * i, y + 9, 3.5f, 3.5f);
    else if (which == "disc")
    {
        g.drawEllipse (x + 1, y + 3, 15, 15, 1.4f);
        g.fillEllipse (x + 6.5f, y + 8.5f, 4, 4);
    }
    else if (which == "notes")
    {
        g.fillEllipse (x + 1, y + 14, 5, 4);
        g.fillEllipse (x + 10, y + 12, 5, 4);
        p.startNewSubPath (x + 5.5f, y + 16);
        p.lineTo (x + 5.5f, y + 4);
        p.lineTo (x + 14.5f, y + 2);
        p.lineTo (x + 14.5f, y + 14);
        stroke (g, p, 1.3f);
    }
}

// The signs' rows are 29 pixels apart, at 12, 41, 70 and 99, with the meter sharing the first one.
// The panel must come first as it fills the whole of r.
void dicePanel (juce::Graphics& g, Rectangle<float> r)
{
    panel (g, r);
    rowSign (g, "fork", r.getX() + 15, r.getY() + 12);
    rowSign (g, "meter", r.getX() + 109, r.getY() + 12);
    rowSign (g, "dots", r.getX() + 15, r.getY() + 41);
    rowSign (g, "disc", r.getX() + 15, r.getY() + 70);
    rowSign (g, "notes", r.getX() + 15, r.getY() + 99);
    // A groove around the circle and the generate button.
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    // The groove's centre is at (102, 202) from r's corner, because 26 + 76 = 102 and 126 + 76 =
    // 202.
    g.fillEllipse (r.getX() + 26, r.getY() + 126, 152, 152);
}

// Builds one twelfth of the ring. JUCE measures these angles clockwise from the top, and the half
// step taken off centres sector k on k * 30 degrees: k = 0 runs from -15 to 15, k = 3 from 75 to
// 105. The last argument of addPieSegment is the hole's share of the outer size, hence the
// quotient.
juce::Path sector (Rectangle<float> r, int k, float inner, float outer)
{
    const float a0 = juce::MathConstants<float>::twoPi * ((float) k - 0.5f) / 12.0f;
    const float a1 = a0 + juce::MathConstants<float>::twoPi / 12.0f;
    juce::Path p;
    p.addPieSegment (r.withSizeKeepingCentre (2 * outer, 2 * outer), a0, a1, inner / outer);
    return p;
}

// Uses the same clockwise angle as sector, so the name falls in the middle of its wedge: k = 3
// gives 90 degrees and a point straight to the right of the centre. Cosine is negated because y
// grows downwards. k indexes noteNames and must stay within 0 to 11.
void noteName (juce::Graphics& g, Rectangle<float> r, int k, float radius)
{
    const float a = juce::MathConstants<float>::twoPi * (float) k / 12.0f;
    const auto c = r.getCentre() + juce::Point<float> (std::sin (a), -std::cos (a)) * radius;
    g.drawText (noteNames[k], Rectangle<float> (c.x - 12, c.y - 7, 24, 14), juce::Justification::centred, false);
}

/** The ring (argument empty) or sector frame of the pitch-class circle; frame k lights sector k. */
void circle (juce::Graphics& g, Rectangle<float> r, bool lit, int frame)
{
    // For a width of 152 this gives outer 74, inner 42.92 and names at 58.46, halfway across the
    // ring. The 2 pixels kept free leave room for the rim disc, which reaches 1.5 beyond outer.
    const float outer = r.getWidth() / 2 - 2, inner = outer * 0.58f, textRadius = (outer + inner) / 2;
    g.setFont (labelFont (12.0f));
    if (! lit)
    {
        g.setColour (rim);
        g.fillEllipse (r.withSizeKeepingCentre (2 * outer + 3, 2 * outer + 3));
        for (int k = 0; k < 12; ++k)
        {
            g.setColour (k % 2 == 0 ? Colour (0xff34383e) : Colour (0xff2c2f34));
            g.fillPath (sector (r, k, inner, outer));
        }
        g.setColour (Colour (0xff17191b));
        g.fillEllipse (r.withSizeKeepingCentre (2 * inner, 2 * inner));
        g.setColour (ink.withAlpha (0.75f));
        // A loop of its own, after the sectors and the hub, so that no later fill can cover a
        // name.
        for (int k = 0; k < 12; ++k)
            noteName (g, r, k, textRadius);
        return;
    }
    // One pixel slimmer than the ring's sector at both radii. Only this sector and its name are
    // painted; the rest of the frame is left as it was.
    const auto path = sector (r, frame, inner + 1, outer - 1);
    // The gradient spans the whole of r rather than the sector, so sectors near the top come out
    // brighter than those near the bottom.
    g.setGradientFill (juce::ColourGradient (red.brighter (0.25f), r.getCentreX(), r.getY(), red.darker (0.35f), r.getCentreX(),
                                             r.getBottom(), false));
    g.fillPath (path);
    g.setColour (red.brighter (0.6f));
    g.strokePath (path, juce::PathStrokeType (1.0f));
    g.setColour (juce::Colours::white);
    noteName (g, r, frame, textRadius);
}

void bendGrid (juce::Graphics& g, Rectangle<float> r)
{
    panel (g, r);
    // The field is 340 pixels wide, which the eight divisions below split into steps of 42.5; a
    // change of width needs a new step.
    const float left = r.getX() + 34, right = r.getX() + 374;
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.fillRect (left, r.getY() + 36, right - left, 128.0f);
    // Eight divisions of the note's length.
    for (int i = 0; i <= 8; ++i)
    {
        // The start, middle and end lines (i = 0, 4, 8) are the stronger ones.
        g.setColour (juce::Colours::white.withAlpha (i % 4 == 0 ? 0.16f : 0.07f));
        g.fillRect (left + 42.5f * (float) i, r.getY() + 40, 1.0f, 118.0f);
    }
    const char* const labels[] = { "", "1/4", "1/2", "3/4", "1" };
    g.setFont (labelFont (11.0f));
    for (int v = 0; v <= 4; ++v)
    {
        // Values rise upwards, 26 pixels a step: v = 0 lies at 151 and v = 4 at 47. The label's
        // box is 14 high and starts 7 above the line, which centres the text on it.
        const float y = r.getY() + 151 - 26.0f * (float) v;
        g.setColour (juce::Colours::white.withAlpha (v == 0 ? 0.28f : 0.13f));
        g.fillRect (left, y, right - left, 1.0f);
        g.setColour (dim);
        g.drawText (labels[v], Rectangle<float> (r.getX() + 2, y - 7, 29, 14), juce::Justification::centredRight, false);
    }
    g.setColour (ink.withAlpha (0.8f));
    g.setFont (labelFont (13.0f));
    g.drawText ("BEND", Rectangle<float> (left, r.getY() + 10, 120, 18), juce::Justification::centredLeft, false);
    g.setColour (blue.withAlpha (0.8f));
    g.fillRect (left, r.getY() + 28, 36.0f, 2.0f);
}
} // namespace

bool RiffToolPictures::draw (juce::Graphics& g, const PictureSpec& spec, int frame, Rectangle<float> r)
{
    const auto& p = spec.painter;
    if (p == "riffToolsDot")
    {
        g.setColour (ink);
        g.fillEllipse (r);
    }
    else if (p == "riffToolsIcon") icon (g, spec.argument, r, frame == 1);
    else if (p == "riffToolsDicePanel") dicePanel (g, r);
    else if (p == "riffToolsCircle") circle (g, r, spec.argument == "lit", frame);
    else if (p == "riffToolsBendGrid") bendGrid (g, r);
    else
        return false;
    return true;
}
