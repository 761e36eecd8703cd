/*
 * Paints the tab page's background, its buttons with their icons, the caption signs and the feel
 * pictures. draw picks the helper by the painter's name; a button gets its face first and the icon
 * named by the argument on top, both in the same frame state. The icons are built from fixed
 * offsets within r, mostly from the shared triangle and stroke helpers, which draw in the colour
 * set before them. The page itself uses absolute coordinates and so expects r to start at the
 * origin.
 */
#include "TabPagePictures.h"

#include "ui/foundation/KVFontInfo.h"

namespace
{
using juce::Colour;
using juce::Rectangle;

const Colour panel (0xff1e2125);
const Colour panelLight (0xff2b2f34);
const Colour paper (0xffdeded0);
const Colour ink (0xffd8dde2);
const Colour lit (0xffeb9b0f);
const Colour rim (0xff0c0d0f);

void page (juce::Graphics& g, Rectangle<float> r)
{
    g.setGradientFill (juce::ColourGradient (panelLight, 0.0f, r.getY(), panel, 0.0f, r.getBottom(), false));
    g.fillRect (r);
    // The score's paper, under the viewer at (97, 63, 1050, 171), with a sunken rim.
    const Rectangle<float> sheet (95.0f, 61.0f, 1054.0f, 175.0f);
    // The rim is filled as a whole and the paper laid over it 2 pixels further in: 95 + 2 = 97, 61
    // + 2 = 63, 1054 - 4 = 1050 and 175 - 4 = 171, exactly the viewer's area. Changing the sheet
    // means changing the viewer too.
    g.setColour (rim);
    g.fillRoundedRectangle (sheet, 3.0f);
    g.setColour (paper);
    g.fillRect (sheet.reduced (2.0f));
    g.setColour (juce::Colours::black.withAlpha (0.18f));
    g.fillRect (97.0f, 84.0f, 1050.0f, 1.0f);   // under the header line of the viewer
    // The control row: a darker band with a groove above it.
    g.setColour (Colour (0xff15171a));
    g.fillRect (0.0f, 246.0f, r.getWidth(), 44.0f);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.fillRect (0.0f, 246.0f, r.getWidth(), 1.0f);
    // Separators between the groups of controls.
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    // These x positions fall in the gaps between control groups and must follow them when the
    // layout moves. The lines run from 254 to 282, 8 pixels short of the row's top and bottom.
    for (float x : { 273.0f, 439.0f, 511.0f, 763.0f, 871.0f, 945.0f })
        g.fillRect (x, 254.0f, 1.0f, 28.0f);
}

void field (juce::Graphics& g, Rectangle<float> r)
{
    // The inset leaves room for the outline's outer half, which would otherwise be cut off at the
    // picture's edge.
    auto body = r.reduced (1.0f);
    g.setColour (Colour (0xff08090a));
    g.fillRoundedRectangle (body, 3.0f);
    g.setColour (juce::Colours::white.withAlpha (0.22f));
    g.drawRoundedRectangle (body, 3.0f, 1.0f);
}

void face (juce::Graphics& g, Rectangle<float> r, bool down)
{
    auto body = r.reduced (1.0f);
    // Raised is light above dark, pressed is dark above light, so the swap alone makes the button
    // look pushed in.
    const auto top = down ? Colour (0xff24272b) : Colour (0xff474c53);
    const auto bottom = down ? Colour (0xff30343a) : Colour (0xff26292d);
    g.setGradientFill (juce::ColourGradient (top, body.getX(), body.getY(), bottom, body.getX(), body.getBottom(), false));
    g.fillRoundedRectangle (body, 3.0f);
    g.setColour (rim);
    g.drawRoundedRectangle (body, 3.0f, 1.0f);
}

// (x, y) is the top left corner of the bounding box in both directions, so callers can flip a
// triangle without moving it. With 8, 9, 5, 8 the tip is at (13, 13) pointing right and at (8, 13)
// pointing left.
juce::Path triangle (float x, float y, float w, float h, bool right)
{
    juce::Path p;
    if (right)
        p.addTriangle (x, y, x + w, y + h / 2, x, y + h);
    else
        p.addTriangle (x + w, y, x, y + h / 2, x + w, y + h);
    return p;
}

void stroke (juce::Graphics& g, const juce::Path& p, float width = 1.6f)
{
    g.strokePath (p, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void clock (juce::Graphics& g, float cx, float cy, float radius)
{
    juce::Path p;
    p.addEllipse (cx - radius, cy - radius, 2 * radius, 2 * radius);
    // A new sub-path keeps the hands apart from the circle. They bend at the centre and scale with
    // the radius.
    p.startNewSubPath (cx, cy - radius * 0.6f);
    p.lineTo (cx, cy);
    p.lineTo (cx + radius * 0.5f, cy + radius * 0.2f);
    stroke (g, p, 1.3f);
}

void asterisk (juce::Graphics& g, float cx, float cy)
{
    juce::Path p;
    // Each pass draws a full line through the centre, at 0, 60 and 120 degrees, so three of them
    // give six arms.
    for (int k = 0; k < 3; ++k)
    {
        const float a = juce::MathConstants<float>::pi * (float) k / 3.0f;
        p.startNewSubPath (cx - 3.0f * std::cos (a), cy - 3.0f * std::sin (a));
        p.lineTo (cx + 3.0f * std::cos (a), cy + 3.0f * std::sin (a));
    }
    stroke (g, p, 1.1f);
}

// Four bars of 3, 6, 9 and 12 pixels, all standing on bottom, in the colour the caller has set.
void levelBars (juce::Graphics& g, float x, float bottom)
{
    for (int k = 0; k < 4; ++k)
        g.fillRect (x + 4.0f * (float) k, bottom - 3.0f - 3.0f * (float) k, 3.0f, 3.0f + 3.0f * (float) k);
}

/** The icon of a button, drawn in the 26 x 26 frame at r. */
void icon (juce::Graphics& g, const juce::String& name, Rectangle<float> r, bool on)
{
    const float x = r.getX(), y = r.getY();
    // One colour for the whole icon, amber in the lit frame. A name without a branch below leaves
    // the button face empty.
    g.setColour (on ? lit : ink);
    if (name == "load")
    {
        juce::Path p;
        p.startNewSubPath (x + 6, y + 19);
        p.lineTo (x + 6, y + 8);
        p.lineTo (x + 10, y + 8);
        p.lineTo (x + 12, y + 10);
        p.lineTo (x + 20, y + 10);
        p.lineTo (x + 20, y + 19);
        p.closeSubPath();
        stroke (g, p);
    }
    else if (name == "reload")
    {
        juce::Path p;
        // The arc runs clockwise from 0.5 to 5.6 radians, counted from the top, and so leaves a
        // gap at the upper left. Its start, near (15.9, 7.7), is hidden by the arrowhead.
        p.addCentredArc (x + 13, y + 13, 6, 6, 0, 0.5f, 5.6f, true);
        stroke (g, p);
        g.fillPath (triangle (x + 13, y + 4, 5, 6, true));
    }
    else if (name == "first" || name == "last")
    {
        const bool right = name == "last";
        // The two icons mirror each other about x + 13: first has its bar at 6 to 8 and triangles
        // from 9 to 19, last has triangles from 7 to 17 and its bar at 18 to 20.
        g.fillRect (right ? x + 18 : x + 6, y + 8, 2.0f, 10.0f);
        g.fillPath (triangle (right ? x + 7 : x + 9, y + 8, 5, 10, right));
        g.fillPath (triangle (right ? x + 12 : x + 14, y + 8, 5, 10, right));
    }
    else if (name == "prevMeasure" || name == "nextMeasure")
    {
        // Two small steps, told apart from play by their pair and from first and last by the missing bar.
        const bool right = name == "nextMeasure";
        g.fillPath (triangle (x + 8, y + 9, 5, 8, right));
        g.fillPath (triangle (x + 13, y + 9, 5, 8, right));
    }
    else if (name == "prevMarker" || name == "nextMarker")
    {
        const bool right = name == "nextMarker";
        // Pole and flag are the same for both; only the small triangle changes side and direction.
        g.fillRect (x + 12, y + 6, 1.5f, 14.0f);
        juce::Path flag;
        flag.addTriangle (x + 13.5f, y + 6, x + 19, y + 8.5f, x + 13.5f, y + 11);
        g.fillPath (flag);
        g.fillPath (triangle (right ? x + 16 : x + 5, y + 13, 5, 7, right));
    }
    else if (name == "play")
    {
        // The lit frame swaps the triangle for two pause bars, so here the shape changes as well
        // as the colour.
        if (on)
        {
            g.fillRect (x + 8, y + 7, 3.5f, 12.0f);
            g.fillRect (x + 14.5f, y + 7, 3.5f, 12.0f);
        }
        else
            g.fillPath (triangle (x + 9, y + 7, 10, 12, true));
    }
    else if (name == "loop")
    {
        juce::Path p;
        // A corner radius of 4 is half the height of 8, which turns the ends into half circles.
        // The arrowhead is centred on the upper edge, at y + 9.
        p.addRoundedRectangle (x + 6, y + 9, 14, 8, 4);
        stroke (g, p);
        g.fillPath (triangle (x + 14, y + 6, 4, 6, true));
    }
    else if (name == "hostPlayback")
    {
        // A host's transport linked to the tab: two rings.
        juce::Path p;
        p.addEllipse (x + 5, y + 9, 9, 8);
        p.addEllipse (x + 12, y + 9, 9, 8);
        stroke (g, p, 1.4f);
    }
    else if (name == "sync")
    {
        // A metronome.
        juce::Path body;
        body.startNewSubPath (x + 9, y + 20);
        body.lineTo (x + 11.5f, y + 6);
        body.lineTo (x + 14.5f, y + 6);
        body.lineTo (x + 17, y + 20);
        body.closeSubPath();
        stroke (g, body, 1.3f);
        juce::Path arm;
        arm.startNewSubPath (x + 13, y + 17);
        arm.lineTo (x + 18, y + 8);
        stroke (g, arm, 1.3f);
    }
    else if (name == "toRiff" || name == "toPattern")
    {
        // A measure turned into a grid: dots in rows, an arrow into them.
        const int rows = name == "toRiff" ? 3 : 2;
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < 3; ++col)
                g.fillRect (x + 12 + 3.5f * (float) col, y + 8 + 4.0f * (float) row + (name == "toPattern" ? 2.0f : 0.0f),
                            2.5f, 2.5f);
        g.fillRect (x + 5, y + 12, 4.0f, 1.5f);
        g.fillPath (triangle (x + 8, y + 10, 3, 5.5f, true));
    }
    else if (name == "fixedByStrum")
    {
        juce::Path shackle;
        // A half circle over the top, from -90 to 90 degrees. It ends at x + 9 and x + 17 on y +
        // 11, where the two legs begin; they reach down to the lock's body at y + 13.
        shackle.addCentredArc (x + 13, y + 11, 4, 4, 0, -juce::MathConstants<float>::halfPi,
                               juce::MathConstants<float>::halfPi, true);
        shackle.startNewSubPath (x + 9, y + 11);
        shackle.lineTo (x + 9, y + 13);
        shackle.startNewSubPath (x + 17, y + 11);
        shackle.lineTo (x + 17, y + 13);
        stroke (g, shackle, 1.5f);
        g.fillRoundedRectangle (x + 7, y + 13, 12, 8, 1.5f);
    }
    else if (name == "export")
    {
        juce::Path sheet;
        sheet.addRectangle (x + 7, y + 5, 10, 14);
        stroke (g, sheet, 1.3f);
        for (int k = 0; k < 3; ++k)
            g.fillRect (x + 9, y + 8 + 3.0f * (float) k, 6.0f, 1.0f);
        // The shaft ends at x + 20 and the head starts at x + 19, so they overlap by a pixel
        // instead of leaving a seam.
        g.fillRect (x + 15, y + 17, 5.0f, 1.5f);
        g.fillPath (triangle (x + 19, y + 15, 3, 5.5f, true));
    }
}

void caption (juce::Graphics& g, const juce::String& name, Rectangle<float> r)
{
    const float x = r.getX(), y = r.getY();
    // Shared by all captions, as the clock, asterisk and bars take the current colour. An unknown
    // name paints nothing.
    g.setColour (ink.withAlpha (0.8f));
    if (name == "swing")
    {
        clock (g, x + 11, y + 14, 6.5f);
        asterisk (g, x + 21, y + 6);
    }
    else if (name == "velocityHumanise")
    {
        levelBars (g, x + 3, y + 21);
        asterisk (g, x + 21, y + 6);
    }
    else if (name == "velocity")
        levelBars (g, x + 5, y + 20);
    else if (name == "strumTime")
    {
        juce::Path p;
        p.startNewSubPath (x + 5, y + 5);
        p.lineTo (x + 5, y + 19);
        stroke (g, p, 1.4f);
        g.fillPath (triangle (x + 2.5f, y + 17, 5, 4, true));
        clock (g, x + 16, y + 15, 6.0f);
    }
}

void feel (juce::Graphics& g, bool sixteenth, Rectangle<float> r)
{
    // Two beamed notes = a triplet of a quarter and an eighth, in black on the paper.
    const float x = r.getX(), y = r.getY();
    g.setColour (juce::Colours::black);
    // A head is 4 wide and 3 high, and its stem starts 3.5 from its left edge and ends at its
    // middle (12 + 1.5 = 13.5), so the two always touch.
    auto head = [&g] (float hx, float hy) { g.fillEllipse (hx, hy, 4.0f, 3.0f); };
    auto stem = [&g] (float sx, float top, float bottom) { g.fillRect (sx, top, 1.0f, bottom - top); };
    head (x + 1, y + 12);
    stem (x + 4.5f, y + 3, y + 13.5f);
    head (x + 9, y + 12);
    stem (x + 12.5f, y + 3, y + 13.5f);
    g.fillRect (x + 4.5f, y + 3, 9.0f, 1.5f);
    // The sixteenth version differs only by this second beam and the second flag further down,
    // both 3 pixels below the first.
    if (sixteenth)
        g.fillRect (x + 4.5f, y + 6, 9.0f, 1.5f);
    // Two thin bars form the equals sign between the halves.
    g.fillRect (x + 18, y + 8, 5.0f, 1.0f);
    g.fillRect (x + 18, y + 11, 5.0f, 1.0f);
    head (x + 27, y + 12);
    stem (x + 30.5f, y + 3, y + 13.5f);
    head (x + 37, y + 12);
    stem (x + 40.5f, y + 3, y + 13.5f);
    g.fillRect (x + 40.5f, y + 3, 4.0f, 1.5f);   // the flag of the short note
    if (sixteenth)
        g.fillRect (x + 40.5f, y + 6, 4.0f, 1.5f);
    g.setFont (KVFontInfo::embeddedFont (3).withHeight (8.0f));   // Helvetica, embedded
    // The number's box ends at x + 51, so the picture has to be at least that wide.
    g.drawText ("3", Rectangle<float> (x + 44, y, 7, 9), juce::Justification::centred, false);
}
} // namespace

bool TabPagePictures::draw (juce::Graphics& g, const PictureSpec& spec, int frame, juce::Rectangle<float> r)
{
    const auto& p = spec.painter;
    if (p == "tabPage") page (g, r);
    else if (p == "tabField") field (g, r);
    else if (p == "tabButton")
    {
        // The face fills the body of the button and would hide an icon drawn before it.
        face (g, r, frame == 1);
        icon (g, spec.argument, r, frame == 1);
    }
    else if (p == "tabCaption") caption (g, spec.argument, r);
    else if (p == "tabFeel") feel (g, spec.argument == "sixteenth", r);
    else
        return false;
    return true;
}
