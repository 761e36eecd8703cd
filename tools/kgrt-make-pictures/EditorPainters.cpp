/*
 * Draws the editor's pictures frame by frame with JUCE calls, so the artwork comes from code. The
 * entry point at the end matches the painter name in a PictureSpec against a chain of names and
 * hands the graphics context, area and, where needed, frame and argument to one function. Neck,
 * body, strings and harmonic glow take their positions from the fret tables through the same small
 * geometry helpers, which keeps them aligned with one another. The painters keep no state between
 * calls. Within a call the context holds the current colour or gradient, so each shape depends on
 * what was set just before it.
 */
#include "EditorPainters.h"

#include "ui/foundation/KVFontInfo.h"
#include "ui/pages/editor/KVFretTables.h"

#include <cmath>

namespace
{
using juce::Colour;
using juce::Rectangle;
using T = KVFretTables;

// Eight-digit colours are ARGB: a leading ff is opaque, and smaller values let what lies below
// show through. Amber marks the switched-on or pressed state on the buttons and the pedal.
const Colour amber (0xffeb9b0f);
const Colour blue (0xff00b0ec);
const Colour rim (0xff0c0d0f);
const Colour panel (0xff1e2125);
const Colour panelDark (0xff15171a);

// The label face: embedded, so every machine draws the same pixels.
juce::Font labelFont (float height)
{
    return KVFontInfo::embeddedFont (2).withHeight (height);   // DINPro Bold
}

// Leaves its colour and font set in the context, so a caller that draws a shape afterwards has to
// set its own colour again.
void label (juce::Graphics& g, const juce::String& text, Rectangle<float> r, Colour colour, float height)
{
    g.setColour (colour);
    g.setFont (labelFont (height));
    // The box is rounded to whole pixels. Text that is too wide may wrap to two lines and be
    // squeezed to 70 % of its width before it is cut short.
    g.drawFittedText (text, r.toNearestInt(), juce::Justification::centred, 2, 0.7f);
}

// ---- the neck, computed from the fret board's geometry --------------------

/** y of lane boundary row at editor x, interpolated between cell centres and
    continued along the last cells' slope towards the bridge. */
float rowAt (int row, float x)
{
    // Table rows hold one y per cell, and that y is taken to apply at the cell's centre. Left of
    // the first centre the boundary simply stays level.
    auto centre = [] (int c) { return 0.5f * (float) (T::xLeft[c] + T::xRight[c]); };
    if (x <= centre (0))
        return (float) T::rows[row][0];
    for (int c = 0; c + 1 < T::numCells; ++c)
        if (x <= centre (c + 1))
        {
            // t is the share of the way between two cell centres. With centres at 100 and 140, x =
            // 110 gives t = 0.25, so boundary values of 170 and 174 yield 171. The search stops at
            // the first centre not left of x, so the cells must be stored from left to right.
            const float t = (x - centre (c)) / (centre (c + 1) - centre (c));
            return (float) T::rows[row][c] + t * (float) (T::rows[row][c + 1] - T::rows[row][c]);
        }
    const int last = T::numCells - 1;
    // The slope is taken over six cells rather than one, so that a small step in a single table
    // entry does not tilt the whole continuation. This needs at least seven cells.
    const float slope = (float) (T::rows[row][last] - T::rows[row][last - 6]) / (centre (last) - centre (last - 6));
    return (float) T::rows[row][last] + slope * (x - centre (last));
}

/** Middle of string s's lane at editor x. */
float laneAt (int s, float x)
{
    // Strings count from the bottom and rows from the top: string 0 lies between rows 5 and 6,
    // string 5 between rows 0 and 1. s must stay within 0 to 5, since it is used as a table index
    // without a check.
    return 0.5f * (rowAt (5 - s, x) + rowAt (6 - s, x));
}

float wireX (int c)   // the fret wire after cell c: in the gap between cells
{
    // Reads the next cell too, so c may be at most numCells - 2. A cell ending at 400 and a
    // neighbour starting at 404 put the wire at 402.
    return 0.5f * (float) (T::xRight[c] + T::xLeft[c + 1]);
}

constexpr float neckEnd = 852.0f;   // the neck joins the body just past the last fret

void drawBody (juce::Graphics& g)
{
    // The guitar's body from the end of the neck on: a sunburst slab.
    juce::Path body;
    // The outline starts left of neckEnd and is painted after the neck, so the body covers the
    // neck's end and no seam shows where they meet.
    body.startNewSubPath (neckEnd - 12.0f, 150.0f);
    body.cubicTo (880.0f, 96.0f, 1010.0f, 120.0f, 1100.0f, 108.0f);
    body.cubicTo (1170.0f, 100.0f, 1220.0f, 118.0f, 1250.0f, 110.0f);
    body.lineTo (1250.0f, 290.0f);
    body.lineTo (neckEnd - 20.0f, 290.0f);
    body.cubicTo (neckEnd - 30.0f, 260.0f, neckEnd - 26.0f, 190.0f, neckEnd - 12.0f, 150.0f);
    body.closeSubPath();
    // A radial gradient: the first point is the centre and the distance to the second is the
    // radius, here about 235 px. Beyond that radius the dark edge colour simply continues.
    g.setGradientFill (juce::ColourGradient (Colour (0xffd68a2a), 1060.0f, 215.0f, Colour (0xff3a1606), 850.0f, 110.0f, true));
    g.fillPath (body);
    g.setColour (Colour (0xffe8dcc0));
    g.strokePath (body, juce::PathStrokeType (2.0f));

    // Two pickups and the bridge across the strings.
    for (float x : { 880.0f, 1000.0f })
    {
        // The pickups lie past the end of the neck, where rowAt continues the string lanes. Each
        // pickup reaches 7 px beyond the outer lane boundaries at its left edge.
        const float top = rowAt (0, x) - 7.0f, bottom = rowAt (6, x) + 7.0f;
        g.setColour (Colour (0xff111111));
        g.fillRoundedRectangle (x, top, 24.0f, bottom - top, 4.0f);
        g.setColour (Colour (0xff8c8c8c));
        // One pole per string: 9.5 plus half of the 5 px dot is 12, the middle of the 24 px
        // pickup, and the lane is read at that same x.
        for (int s = 0; s < 6; ++s)
            g.fillEllipse (x + 9.5f, laneAt (s, x + 12.0f) - 2.5f, 5.0f, 5.0f);
    }
    const float x0 = 1064.0f;
    const float top = rowAt (0, x0) - 4.0f, bottom = rowAt (6, x0) + 4.0f;
    g.setGradientFill (juce::ColourGradient (Colour (0xffd0d4d8), x0, top, Colour (0xff6a6e72), x0 + 14.0f, bottom, false));
    // The bridge stands 10 px clear of the outer lanes on both sides: 4 px are already in top and
    // bottom, 6 px are added here.
    g.fillRoundedRectangle (x0, top - 6.0f, 14.0f, bottom - top + 12.0f, 3.0f);
}

void drawNeck (juce::Graphics& g)
{
    const float nutX = wireX (0) - 1.0f;
    const float endX = neckEnd;
    juce::Path neck;
    neck.startNewSubPath (nutX, rowAt (0, nutX) - 4.0f);
    // The outline runs along the upper edge to the right, then back along the lower edge, so that
    // it encloses the neck as one shape. Steps of 4 px follow the bends of the lanes closely. The
    // last step may stop just short of endX, which the body hides.
    for (float x = nutX; x <= endX; x += 4.0f)
        neck.lineTo (x, rowAt (0, x) - 4.0f);
    for (float x = endX; x >= nutX; x -= 4.0f)
        neck.lineTo (x, rowAt (6, x) + 4.0f);
    neck.closeSubPath();
    g.setGradientFill (juce::ColourGradient (Colour (0xff3b2417), 0.0f, 170.0f, Colour (0xff24150c), 0.0f, 250.0f, false));
    g.fillPath (neck);
    g.setColour (Colour (0xffcbbf9d));
    g.strokePath (neck, juce::PathStrokeType (1.5f));

    // Inlays: dots in the middle of the neck, a pair at the twelfth fret.
    for (int c : { 3, 5, 7, 9, 12, 15, 17, 19, 21 })
    {
        // Cell 0 lies before the nut, so a cell's index is also its fret number.
        const float cx = 0.5f * (float) (T::xLeft[c] + T::xRight[c]);
        // Dots shrink with the narrowing frets: a cell 30 px wide is held at 9 px, while one 16 px
        // wide gets 7.2 px.
        const float d = juce::jmin (9.0f, (float) (T::xRight[c] - T::xLeft[c]) * 0.45f);
        g.setColour (Colour (0xffe9e2cf));
        if (c == 12)
        {
            // The pair hangs 2 px inside rows 1 and 5, in the second lane from each edge; single
            // dots sit on row 3, the middle boundary. The table can be read directly because cx is
            // a cell centre, where rowAt would give the same value.
            g.fillEllipse (cx - d / 2, (float) T::rows[1][c] + 2.0f, d, d);
            g.fillEllipse (cx - d / 2, (float) T::rows[5][c] - 2.0f - d, d, d);
        }
        else
            g.fillEllipse (cx - d / 2, (float) T::rows[3][c] - d / 2, d, d);
    }

    // Fret wires in the gaps between the cells the mouse plays.
    for (int c = 1; c + 1 < T::numCells; ++c)
    {
        // The loop starts at 1 because wire 0 is the nut, drawn below, and stops before the last
        // cell because wireX needs a right-hand neighbour.
        const float x = wireX (c);
        // The gradient spans exactly the 2.5 px of the wire, from a bright left edge to a dark
        // right one, which makes it look round.
        g.setGradientFill (juce::ColourGradient (Colour (0xffeef0f2), x - 1.0f, 0.0f, Colour (0xff7d8187), x + 1.5f, 0.0f, false));
        g.fillRect (x - 1.0f, rowAt (0, x) - 4.0f, 2.5f, rowAt (6, x) - rowAt (0, x) + 8.0f);
    }
    // The nut.
    g.setColour (Colour (0xffeae3cc));
    // Drawn after the neck and 1 px taller at each end, so the nut covers the neck's outline at
    // its left edge.
    g.fillRect (nutX - 2.0f, rowAt (0, nutX) - 5.0f, 4.5f, rowAt (6, nutX) - rowAt (0, nutX) + 10.0f);
}

void windowBack (juce::Graphics& g, Rectangle<float> r)
{
    // Most coordinates here are fixed editor positions, so r is expected to start at 0, 0. The
    // same holds for the neck and body, which take no area at all.
    g.setGradientFill (juce::ColourGradient (Colour (0xff2a2d32), 0.0f, 0.0f, Colour (0xff17191c), 0.0f, 290.0f, false));
    g.fillRect (r.withHeight (290.0f));
    g.setColour (panelDark);
    g.fillRect (r.withTrimmedTop (290.0f));

    // Header bar with the recess of the page buttons and the preset bar.
    g.setColour (Colour (0xff121416));
    g.fillRect (0.0f, 0.0f, r.getWidth(), 48.0f);
    g.setColour (Colour (0xff3a3e44));
    g.drawHorizontalLine (48, 0.0f, r.getWidth());
    g.setColour (Colour (0xff08090a));
    g.fillRoundedRectangle (7.0f, 6.0f, 431.0f, 37.0f, 5.0f);
    g.fillRoundedRectangle (498.0f, 6.0f, 253.0f, 36.0f, 5.0f);

    // The neck comes before the body, which has to overlap its end.
    drawNeck (g);
    drawBody (g);
}

void windowOverlay (juce::Graphics& g, Rectangle<float> r)
{
    // A soft shade along the top of the header and a rim above the pages.
    g.setGradientFill (juce::ColourGradient (Colour (0x50000000), 0.0f, 48.0f, Colour (0x00000000), 0.0f, 70.0f, false));
    // The strip's 22 px match the gradient's run from y = 48 to 70, so the shade has faded out
    // completely where the strip ends.
    g.fillRect (0.0f, 48.0f, r.getWidth(), 22.0f);
    g.setColour (Colour (0xff0a0b0c));
    // These two pixels end at y = 290, where windowBack changes from the upper gradient to the
    // flat lower area.
    g.fillRect (0.0f, 288.0f, r.getWidth(), 2.0f);
}

void pageBack (juce::Graphics& g, Rectangle<float> r, const juce::String& kind)
{
    g.setGradientFill (juce::ColourGradient (Colour (0xff25282d), 0.0f, 0.0f, Colour (0xff191b1e), 0.0f, r.getHeight(), false));
    g.fillRect (r);
    g.setColour (Colour (0xff3a3e44));
    g.drawHorizontalLine (0, 0.0f, r.getWidth());
    // Other pages get just the gradient and the light line along the top; the wells and captions
    // below belong to the main page's fixed layout.
    if (kind != "main")
        return;
    auto well = [&g] (float x, float y, float w, float h)
    {
        g.setColour (Colour (0xff101113));
        g.fillRoundedRectangle (x, y, w, h, 5.0f);
        g.setColour (Colour (0xff34383e));
        g.drawRoundedRectangle (x, y, w, h, 5.0f, 1.0f);
    };
    well (40.0f, 36.0f, 176.0f, 96.0f);          // articulation buttons
    well (248.0f, 56.0f, 112.0f, 54.0f);         // accentuation and sound mode
    well (1008.0f, 42.0f, 124.0f, 82.0f);        // playing switches
    well (1162.0f, 28.0f, 46.0f, 111.0f);        // peak meter
    well (174.0f, 146.0f, 992.0f, 142.0f);       // keyboard bed
    well (40.0f, 176.0f, 82.0f, 90.0f);          // wheels
    well (1196.0f, 180.0f, 38.0f, 84.0f);        // hold pedal
    // Captions lie inside their wells. The wheels' well runs from 40 to 122, so PITCH takes 42 to
    // 82 and VIB 82 to 122.
    label (g, "PITCH", { 42.0f, 256.0f, 40.0f, 10.0f }, Colour (0xff787878), 8.0f);
    label (g, "VIB", { 82.0f, 256.0f, 40.0f, 10.0f }, Colour (0xff787878), 8.0f);
    label (g, "HOLD", { 1196.0f, 254.0f, 38.0f, 10.0f }, Colour (0xff787878), 8.0f);
    label (g, "ARTICULATION", { 44.0f, 124.0f, 170.0f, 8.0f }, Colour (0xff787878), 7.5f);
}

void headerStrip (juce::Graphics& g, Rectangle<float> r)
{
    // Both ends are transparent amber and the middle stop carries the colour, so the line fades
    // out towards either side.
    juce::ColourGradient fade (amber.withAlpha (0.0f), r.getX(), 0.0f, amber.withAlpha (0.0f), r.getRight(), 0.0f, false);
    fade.addColour (0.5, amber.withAlpha (0.8f));
    g.setGradientFill (fade);
    g.fillRect (r.getX(), r.getCentreY() - 0.5f, r.getWidth(), 1.5f);
}

void headstock (juce::Graphics& g, Rectangle<float> r)
{
    juce::Path p;
    // The outline goes left along the top, round the free end and back along the bottom. Closing
    // it draws the straight right edge where the headstock meets the neck. Just the right edge
    // follows r; the other points are fixed.
    p.startNewSubPath (r.getRight(), 14.0f);
    p.cubicTo (150.0f, 8.0f, 60.0f, 2.0f, 8.0f, 18.0f);
    p.cubicTo (0.0f, 40.0f, 0.0f, 62.0f, 8.0f, 84.0f);
    p.cubicTo (60.0f, 99.0f, 150.0f, 93.0f, r.getRight(), 88.0f);
    p.closeSubPath();
    g.setGradientFill (juce::ColourGradient (Colour (0xff4a2c18), 0.0f, 0.0f, Colour (0xff1e120a), 0.0f, r.getHeight(), false));
    g.fillPath (p);
    g.setColour (Colour (0xffcbbf9d));
    g.strokePath (p, juce::PathStrokeType (1.5f));
    // String posts: three along each edge, under the tuners above and below.
    for (int i = 0; i < 3; ++i)
    {
        // Gives x = 38, 81 and 124, used for both the upper and the lower row.
        const float x = 38.0f + 43.0f * (float) i;
        for (float y : { 22.0f, 72.0f })
        {
            g.setColour (Colour (0xffb8bcc2));
            g.fillEllipse (x, y, 8.0f, 8.0f);
            g.setColour (rim);
            g.drawEllipse (x, y, 8.0f, 8.0f, 1.0f);
        }
    }
}

// ---- header and page buttons ---------------------------------------------

void roundButton (juce::Graphics& g, Rectangle<float> r, bool on)
{
    // The 1 px inset leaves room for the outline, half of whose width falls outside the body;
    // without it the picture's edge would cut it.
    auto body = r.reduced (1.0f);
    g.setGradientFill (juce::ColourGradient (Colour (on ? 0xff4b4030 : 0xff3d4248), body.getX(), body.getY(),
                                             Colour (on ? 0xff2a2216 : 0xff202326), body.getX(), body.getBottom(), false));
    g.fillRoundedRectangle (body, 4.0f);
    // This colour is still set on return, so callers choose their ink after calling roundButton,
    // not before.
    g.setColour (on ? amber : rim);
    g.drawRoundedRectangle (body, 4.0f, 1.0f);
}

void pageButton (juce::Graphics& g, int frame, Rectangle<float> r, const juce::String& kind)
{
    const bool on = frame == 1;
    roundButton (g, r, on);
    const auto ink = on ? amber.brighter (0.2f) : Colour (0xffb4b9bf);
    // The icons mix relative positions with fixed pixel offsets that suit a box about 14 px wide,
    // which is a 26 px button less 6 px per side. The riff notes, for example, end at 10 + 4 = 14,
    // and the gear's radius of 7 fills the same width.
    const auto a = r.reduced (6.0f);
    g.setColour (ink);
    juce::PathStrokeType stroke (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    if (kind == "main")   // piano keys
    {
        g.drawRect (a, 1.2f);
        // Three dividers make four white keys. The black keys sit on the first two dividers and
        // are 55 % as tall.
        for (int i = 1; i < 4; ++i)
            g.fillRect (a.getX() + a.getWidth() * (float) i / 4.0f - 0.5f, a.getY(), 1.0f, a.getHeight());
        for (int i : { 1, 2 })
            g.fillRect (a.getX() + a.getWidth() * (float) i / 4.0f - 1.5f, a.getY(), 3.0f, a.getHeight() * 0.55f);
    }
    else if (kind == "strum")   // a down and an up stroke
    {
        juce::Path p;
        p.startNewSubPath (a.getX() + 3.0f, a.getY());
        p.lineTo (a.getX() + 3.0f, a.getBottom());
        // A new sub-path lifts the pen, so each arrowhead is stroked separately from its shaft.
        p.startNewSubPath (a.getX(), a.getBottom() - 4.0f);
        p.lineTo (a.getX() + 3.0f, a.getBottom());
        p.lineTo (a.getX() + 6.0f, a.getBottom() - 4.0f);
        p.startNewSubPath (a.getRight() - 3.0f, a.getBottom());
        p.lineTo (a.getRight() - 3.0f, a.getY());
        p.startNewSubPath (a.getRight() - 6.0f, a.getY() + 4.0f);
        p.lineTo (a.getRight() - 3.0f, a.getY());
        p.lineTo (a.getRight(), a.getY() + 4.0f);
        g.strokePath (p, stroke);
    }
    else if (kind == "riff")   // a piano-roll grid with notes
    {
        g.drawRect (a, 1.0f);
        g.fillRect (a.getX() + 2.0f, a.getY() + 3.0f, 5.0f, 2.0f);
        g.fillRect (a.getX() + 7.0f, a.getY() + 8.0f, 4.0f, 2.0f);
        g.fillRect (a.getX() + 10.0f, a.getY() + 5.0f, 4.0f, 2.0f);
    }
    else if (kind == "tab")   // tablature lines with fret numbers as dots
    {
        for (int i = 0; i < 4; ++i)
            g.fillRect (a.getX(), a.getY() + 1.0f + 4.0f * (float) i, a.getWidth(), 1.0f);
        // The lines lie 1, 5, 9 and 13 px down, so these dots sit on the second and third.
        g.fillEllipse (a.getX() + 3.0f, a.getY() + 3.5f, 3.5f, 3.5f);
        g.fillEllipse (a.getX() + 9.0f, a.getY() + 7.5f, 3.5f, 3.5f);
    }
    else if (kind == "amp")   // an amplifier cabinet
    {
        g.drawRoundedRectangle (a, 1.5f, 1.2f);
        g.drawEllipse (a.getCentreX() - 4.0f, a.getCentreY() - 2.0f, 8.0f, 8.0f, 1.2f);
        for (int i = 0; i < 3; ++i)
            g.fillEllipse (a.getX() + 2.5f + 4.0f * (float) i, a.getY() + 1.5f, 2.0f, 2.0f);
    }
    else if (kind == "fx")   // a stomp box
    {
        g.drawRoundedRectangle (a.reduced (1.5f, 0.0f), 1.5f, 1.2f);
        g.fillEllipse (a.getCentreX() - 2.0f, a.getY() + 3.0f, 4.0f, 4.0f);
        g.fillRect (a.getCentreX() - 3.0f, a.getBottom() - 5.0f, 6.0f, 2.5f);
    }
    else if (kind == "settings")   // a gear
    {
        const auto c = a.getCentre();
        juce::Path gear;
        gear.addStar (c, 8, 4.0f, 7.0f, 0.0f);
        g.fillPath (gear);
        // The hole is not cut out but painted over the gear in a tone close to the button's, which
        // is why it depends on the on state.
        g.setColour (on ? Colour (0xff2a2216) : Colour (0xff2a2d31));
        g.fillEllipse (c.x - 2.0f, c.y - 2.0f, 4.0f, 4.0f);
    }
    else   // the sample editor: a waveform
    {
        // Reached by any kind not named above. The wave's height starts at 45 % of the box and
        // falls in a straight line to zero at the right edge, being 22.5 % halfway.
        juce::Path p;
        p.startNewSubPath (a.getX(), a.getCentreY());
        for (float x = 0.0f; x <= a.getWidth(); x += 1.0f)
            p.lineTo (a.getX() + x, a.getCentreY() + std::sin (x * 1.1f) * (a.getHeight() * 0.45f) * (1.0f - x / a.getWidth()));
        g.strokePath (p, juce::PathStrokeType (1.2f));
    }
}

void dbChoice (juce::Graphics& g, int frame, Rectangle<float> r, const juce::String& kind)
{
    roundButton (g, r, frame == 1);
    const auto ink = frame == 1 ? amber.brighter (0.2f) : Colour (0xffd8d2c0);
    g.setColour (ink);
    if (kind == "pick")
    {
        juce::Path p;
        // Tip down: two mirrored curves leave the bottom point, meet at the top centre and return,
        // so the shape closes itself.
        p.startNewSubPath (r.getCentreX(), r.getBottom() - 4.0f);
        p.cubicTo (r.getCentreX() - 12.0f, r.getY() + 8.0f, r.getCentreX() - 8.0f, r.getY() + 3.0f, r.getCentreX(), r.getY() + 4.0f);
        p.cubicTo (r.getCentreX() + 8.0f, r.getY() + 3.0f, r.getCentreX() + 12.0f, r.getY() + 8.0f, r.getCentreX(), r.getBottom() - 4.0f);
        g.fillPath (p);
    }
    else
    {
        // A fingertip: a rounded stroke with its nail.
        g.fillRoundedRectangle (r.getCentreX() - 5.0f, r.getY() + 4.0f, 10.0f, r.getHeight() - 6.0f, 5.0f);
        // The nail takes a tone from the button's own gradient, so it looks like a gap in the
        // fingertip.
        g.setColour (frame == 1 ? Colour (0xff2a2216) : Colour (0xff3d4248));
        g.fillRoundedRectangle (r.getCentreX() - 3.0f, r.getY() + 6.0f, 6.0f, 6.0f, 2.5f);
    }
}

// ---- strings and fret-board markers --------------------------------------

void guitarString (juce::Graphics& g, int frame, Rectangle<float> r, int s)
{
    // The string follows its lane across the neck, so it lies where the mouse plays it.
    const float top = (float) T::stringY[s] - r.getY();
    // String 0, in the lowest lane, is the thickest at 2.65 px; each following string is 0.35 px
    // thinner, down to 0.9 px for string 5.
    const float thickness = 0.9f + 0.35f * (float) (5 - s);
    auto shape = [&] (float amplitude)
    {
        juce::Path p;
        for (float x = 0.0f; x <= r.getWidth(); x += 2.0f)
        {
            const float ex = (float) T::stringX + x;
            // laneAt answers in editor coordinates, so x is shifted by stringX before the call and
            // y is shifted back afterwards. The half sine pins both ends and bends the middle: an
            // amplitude of 4 moves the centre 4 px down and the quarter points about 2.8 px.
            const float y = laneAt (s, ex) - top + amplitude * std::sin (x / r.getWidth() * juce::MathConstants<float>::pi);
            // Comparing floats exactly works here because x starts as literal zero and then grows.
            x == 0.0f ? p.startNewSubPath (x, y) : p.lineTo (x, y);
        }
        return p;
    };
    const auto metal = s < 3 ? Colour (0xffc9b27a) : Colour (0xffdfe3e8);
    // Frame 0 is the string at rest; higher frames add the blur. Its reach runs from 4 px for
    // string 0 to 2.5 px for string 5.
    if (frame > 0)
    {
        // A vibrating string blurs into the band it swings through.
        const float swing = 2.5f + 0.3f * (float) (5 - s);
        g.setColour (metal.withAlpha (0.35f));
        g.strokePath (shape (swing), juce::PathStrokeType (thickness));
        g.strokePath (shape (-swing), juce::PathStrokeType (thickness));
    }
    // Frame 1 bends the bright core down and later frames bend it up, so alternating frames 1 and
    // 2 looks like a vibration.
    const auto p = shape (frame == 0 ? 0.0f : (frame == 1 ? 1.2f : -1.2f));
    g.setColour (Colour (0x70000000));
    // The shadow is wider and 1 px lower, and must be painted first so that only its edge shows
    // below the string. The thin highlight goes on last.
    g.strokePath (p, juce::PathStrokeType (thickness + 1.2f), juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (frame > 0 ? metal.brighter (0.3f) : metal);
    g.strokePath (p, juce::PathStrokeType (thickness));
    g.setColour (Colour (0x90ffffff));
    g.strokePath (p, juce::PathStrokeType (thickness * 0.35f));
}

void fretMarker (juce::Graphics& g, Rectangle<float> r)
{
    juce::Path p;
    p.addTriangle (r.getX() + 0.5f, r.getY() + 1.0f, r.getRight() - 0.5f, r.getY() + 1.0f, r.getCentreX(), r.getBottom() - 0.5f);
    g.setColour (amber);
    g.fillPath (p);
}

void positionBadge (juce::Graphics& g, Rectangle<float> r)
{
    g.setColour (blue.darker (0.3f));
    g.fillEllipse (r.reduced (1.0f));
    g.setColour (blue.brighter (0.4f));
    g.drawEllipse (r.reduced (1.0f), 1.2f);
}

void capoBar (juce::Graphics& g, Rectangle<float> r)
{
    g.setGradientFill (juce::ColourGradient (Colour (0xffd8dce0), r.getX(), 0.0f, Colour (0xff5c6066), r.getRight(), 0.0f, false));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (Colour (0xff121212));
    g.fillRoundedRectangle (r.reduced (2.0f, 6.0f), 2.0f);
}

void harmonicOverlay (juce::Graphics& g, Rectangle<float> r)
{
    // Glows over the fret wires where natural harmonics ring within its reach: frets 3, 4, 5, 7 and 9.
    const float originX = 369.0f, originY = 186.0f;
    for (int c : { 3, 4, 5, 7, 9 })
    {
        // Subtracting the origin turns editor positions into this picture's own: a wire at editor
        // x = 500 is drawn at 131. Wires outside the picture's width are skipped.
        const float x = wireX (c) - originX;
        if (x < 0.0f || x > r.getWidth())
            continue;
        const float y0 = rowAt (0, wireX (c)) - originY, y1 = rowAt (6, wireX (c)) - originY;
        // The glow is 12 px wide and transparent at both edges, with the added middle stop putting
        // its peak on the wire.
        juce::ColourGradient glow (Colour (0x0000e0ff), x - 6.0f, 0.0f, Colour (0x0000e0ff), x + 6.0f, 0.0f, false);
        glow.addColour (0.5, Colour (0xa000e0ff));
        g.setGradientFill (glow);
        g.fillRect (x - 6.0f, juce::jmax (0.0f, y0 - 2.0f), 12.0f, juce::jmin (r.getHeight(), y1 + 2.0f));
    }
}

void noteMarker (juce::Graphics& g, Rectangle<float> r, Colour colour)
{
    g.setColour (colour);
    g.fillEllipse (r.reduced (0.5f));
    g.setColour (juce::Colours::white);
    g.drawEllipse (r.reduced (1.0f), 1.0f);
}

// ---- main page -----------------------------------------------------------

void fader (juce::Graphics& g, int frame, int frames, Rectangle<float> r)
{
    g.setColour (Colour (0xff08090a));
    g.fillRoundedRectangle (r.getCentreX() - 1.5f, r.getY() + 4.0f, 3.0f, r.getHeight() - 8.0f, 1.5f);
    const float capH = 13.0f;
    // A fader with a single frame stays at the bottom, which also avoids dividing by zero.
    const float t = frames > 1 ? (float) frame / (float) (frames - 1) : 0.0f;
    // The cap's own height is taken off the travel so that it stays within the picture. In a
    // picture 100 px high, frame 5 of 11 gives t = 0.5 and a cap top of 100 - 13 - 43.5 = 43.5.
    const float y = r.getBottom() - capH - t * (r.getHeight() - capH);
    const auto cap = Rectangle<float> (r.getX() + 0.5f, y, r.getWidth() - 1.0f, capH);
    g.setGradientFill (juce::ColourGradient (Colour (0xffc4c9ce), cap.getX(), cap.getY(), Colour (0xff51565d), cap.getX(), cap.getBottom(), false));
    g.fillRoundedRectangle (cap, 2.0f);
    g.setColour (rim);
    g.drawRoundedRectangle (cap, 2.0f, 0.8f);
    g.setColour (amber);
    g.fillRect (cap.getX() + 1.5f, cap.getCentreY() - 0.5f, cap.getWidth() - 3.0f, 1.2f);
}

void field (juce::Graphics& g, Rectangle<float> r)
{
    g.setColour (Colour (0xff0e0f11));
    g.fillRoundedRectangle (r.reduced (0.5f), 3.0f);
    g.setColour (Colour (0xff3a3e44));
    g.drawRoundedRectangle (r.reduced (0.5f), 3.0f, 1.0f);
}

void toggle (juce::Graphics& g, int frame, Rectangle<float> r, const juce::String& text)
{
    // Any frame from 1 up counts as on, so a toggle with further frames keeps its lit look.
    const bool on = frame >= 1;
    roundButton (g, r, on);
    label (g, text, r.reduced (1.0f), on ? amber.brighter (0.3f) : Colour (0xff9aa0a6), r.getHeight() > 30.0f ? 11.0f : 9.0f);
}

void multiToggle (juce::Graphics& g, int frame, Rectangle<float> r, const juce::String& texts)
{
    juce::StringArray names;
    // The frame number picks the text: "A|B|C" shows C on frame 2. A frame without a text gets an
    // empty label, because StringArray returns an empty string for an index out of range. Frame 0
    // is drawn unlit.
    names.addTokens (texts, "|", "");
    roundButton (g, r, frame > 0);
    label (g, names[frame], r.reduced (2.0f), frame > 0 ? amber.brighter (0.3f) : Colour (0xff9aa0a6), 10.0f);
}

void wheel (juce::Graphics& g, int frame, int frames, Rectangle<float> r)
{
    g.setGradientFill (juce::ColourGradient (Colour (0xff0e0f11), r.getX(), 0.0f, Colour (0xff3a3e44), r.getCentreX(), 0.0f, true));
    g.fillRoundedRectangle (r, 3.0f);
    const float t = frames > 1 ? (float) frame / (float) (frames - 1) : 0.0f;   // 0 bottom .. 1 top
    // Ridges roll with the wheel; the value line rides on them.
    for (int i = -8; i < 16; ++i)
    {
        // Ridges are 5 px apart and shift up by 30 px over the full travel, wrapping at the
        // picture's height. The added 60 keeps the sum positive, 20 at the least, because fmod
        // keeps the sign of its input and a negative result would land above the wheel.
        const float y = r.getY() + std::fmod ((float) i * 5.0f + (1.0f - t) * 30.0f + 60.0f, r.getHeight());
        g.setColour (Colour (0x40ffffff));
        g.fillRect (r.getX() + 1.0f, y, r.getWidth() - 2.0f, 1.0f);
    }
    // The line keeps 4 px from either end, so it stays visible at the lowest and highest values.
    const float y = r.getBottom() - 4.0f - t * (r.getHeight() - 8.0f);
    g.setColour (amber);
    g.fillRect (r.getX() + 1.0f, y - 1.0f, r.getWidth() - 2.0f, 2.5f);
}

void holdPedal (juce::Graphics& g, int frame, Rectangle<float> r)
{
    const bool down = frame == 1;
    auto plate = r.reduced (2.0f, 3.0f);
    // Pressing lowers the top edge by 5 px and leaves the bottom in place. The treads are measured
    // from the top, so they move down with it.
    if (down)
        plate = plate.withTrimmedTop (5.0f);
    g.setGradientFill (juce::ColourGradient (Colour (down ? 0xff6b5a3a : 0xff5a6068), plate.getX(), plate.getY(),
                                             Colour (0xff202326), plate.getX(), plate.getBottom(), false));
    g.fillRoundedRectangle (plate, 4.0f);
    g.setColour (down ? amber : rim);
    g.drawRoundedRectangle (plate, 4.0f, 1.0f);
    g.setColour (Colour (0x50000000));
    // Six treads reach 45 px below the plate's top. With the insets and the pressed offset, the
    // picture needs a height of at least 56 px to keep them on the plate.
    for (int i = 0; i < 6; ++i)
        g.fillRect (plate.getX() + 3.0f, plate.getY() + 8.0f + 7.0f * (float) i, plate.getWidth() - 6.0f, 2.0f);
}

void mixerBackdrop (juce::Graphics& g, Rectangle<float> r)
{
    g.setColour (Colour (0xff121316));
    g.fillRoundedRectangle (r.reduced (0.5f), 6.0f);
    g.setColour (Colour (0xff34383e));
    g.drawRoundedRectangle (r.reduced (0.5f), 6.0f, 1.0f);
    // Group separators: levels | pan, width, doubling, capo | gains, fret noise.
    g.setColour (Colour (0xff2a2d32));
    for (float x : { 125.0f, 435.0f })
        g.fillRect (x, 8.0f, 1.0f, r.getHeight() - 16.0f);
    // The captions keep clear of the separators: MASTER ends at 124, just before the line at 125,
    // and REL starts at 443, after the one at 435.
    label (g, "MIC 1", { 2.0f, 2.0f, 40.0f, 10.0f }, Colour (0xff787878), 8.0f);
    label (g, "MIC 2", { 42.0f, 2.0f, 40.0f, 10.0f }, Colour (0xff787878), 8.0f);
    label (g, "MASTER", { 82.0f, 2.0f, 42.0f, 10.0f }, Colour (0xff787878), 8.0f);
    label (g, "PAN", { 137.0f, 2.0f, 54.0f, 10.0f }, Colour (0xff787878), 8.0f);
    label (g, "DOUBLING", { 205.0f, 2.0f, 80.0f, 10.0f }, Colour (0xff787878), 8.0f);
    label (g, "CAPO", { 325.0f, 2.0f, 54.0f, 10.0f }, Colour (0xff787878), 8.0f);
    label (g, "REL", { 443.0f, 2.0f, 40.0f, 10.0f }, Colour (0xff787878), 8.0f);
    label (g, "FX", { 483.0f, 2.0f, 40.0f, 10.0f }, Colour (0xff787878), 8.0f);
    label (g, "FRET", { 523.0f, 2.0f, 40.0f, 10.0f }, Colour (0xff787878), 8.0f);
}

void meterScale (juce::Graphics& g, Rectangle<float> r)
{
    // A tick every 6 dB from 0 dB (top) to -60 dB (bottom).
    g.setColour (Colour (0xff6a6e74));
    for (int i = 0; i <= 10; ++i)
    {
        // Eleven ticks span ten steps. Taking 1 px off the height keeps the last tick inside: a
        // height of 101 puts them at 0, 10 and so on up to 100.
        const float y = r.getY() + (r.getHeight() - 1.0f) * (float) i / 10.0f;
        // Steps 0, 5 and 10, which are 0, -30 and -60 dB, get long ticks. Long and short ones both
        // end 10 px from the left.
        g.fillRect (r.getX() + (i % 5 == 0 ? 2.0f : 6.0f), y, i % 5 == 0 ? 8.0f : 4.0f, 1.0f);
    }
}

void articulation (juce::Graphics& g, int frame, Rectangle<float> r, const juce::String& text)
{
    const bool on = frame == 1;
    // The 2 px margin holds the halo, which reaches 1.5 px beyond the button. The halo is painted
    // first, so the button covers its middle.
    auto body = r.reduced (2.0f);
    if (on)
    {
        g.setColour (amber.withAlpha (0.35f));
        g.fillEllipse (body.expanded (1.5f));
    }
    g.setGradientFill (juce::ColourGradient (Colour (on ? 0xfff0b040 : 0xff474c53), body.getX(), body.getY(),
                                             Colour (on ? 0xff8a5508 : 0xff1f2225), body.getX(), body.getBottom(), false));
    g.fillEllipse (body);
    g.setColour (on ? amber.brighter (0.4f) : rim);
    g.drawEllipse (body, 1.0f);
    label (g, text, body.reduced (3.0f), on ? Colour (0xff1a1206) : Colour (0xffc0c5cb), 11.0f);
}

// ---- on-screen keyboard --------------------------------------------------

// What each colour set means: 0 key switches, 1 the playing range, 2 range
// choice and chords, 3 effect and noise keys, 4 pattern keys, 5 plain keys.
Colour setColour (int set)
{
    static const Colour colours[] = { Colour (0xffeb9b0f), Colour (0xff2fb8ec), Colour (0xff42d27a),
                                      Colour (0xffb070f0), Colour (0xff30d8d0), Colour (0xff8a8f96) };
    // A set number outside the table is clamped to the nearest entry, so 9 gives the colour of set
    // 5.
    return colours[juce::jlimit (0, 5, set)];
}

void key (juce::Graphics& g, int frame, Rectangle<float> r, const juce::String& argument)
{
    // The argument reads skin:set:colour, as in "2:1:white". Missing or non-numeric numbers count
    // as 0, and anything but "white" in third place gives a black key.
    juce::StringArray parts;
    parts.addTokens (argument, ":", "");
    const int skin = parts[0].getIntValue(), set = parts[1].getIntValue();
    const bool white = parts[2] == "white";
    const bool down = frame == 1;
    const auto tint = setColour (set);
    // Half a pixel off each side of a white key leaves a 1 px gap between neighbours.
    auto body = r.reduced (white ? 0.5f : 0.0f, 0.0f);

    if (skin == 2)   // rounded pads with a coloured rim
    {
        auto pad = white ? body.reduced (1.0f, 1.5f) : body.reduced (2.0f, 1.0f);
        g.setColour (white ? Colour (down ? 0xffd9dde2 : 0xfff3f4f6) : Colour (down ? 0xff30343a : 0xff1b1d21));
        g.fillRoundedRectangle (pad, 6.0f);
        // Set 5 stands for plain keys, so they get no coloured rim here and no band in the other
        // skins. A plain pad shows a press by its face colour alone.
        if (set != 5)
        {
            g.setColour (down ? tint.brighter (0.3f) : tint);
            g.drawRoundedRectangle (pad.reduced (0.5f), 6.0f, down ? 2.5f : 1.5f);
            if (down)
            {
                g.setColour (tint.withAlpha (0.35f));
                g.fillRoundedRectangle (pad.reduced (2.0f), 5.0f);
            }
        }
        return;
    }

    // Skin 3 swaps in dark faces; skin numbers other than 2 and 3 share the light piano look.
    const bool dark = skin == 3;
    Colour face = white ? (dark ? Colour (0xff2c3035) : Colour (0xfff4f1ea)) : (dark ? Colour (0xff0b0c0d) : Colour (0xff16181b));
    if (down)
        face = face.interpolatedWith (tint, 0.45f);
    // White keys darken slightly towards the front, while black keys are lightened at the back.
    // The zero amounts leave the other end of each gradient at the face colour.
    g.setGradientFill (juce::ColourGradient (face.brighter (white ? 0.0f : 0.25f), body.getX(), body.getY(),
                                             face.darker (white ? 0.08f : 0.0f), body.getX(), body.getBottom(), false));
    // The shape starts 3 px above the area. With a corner radius of 2 px its upper corners fall
    // outside, so the key looks square at the top and rounded at the front.
    g.fillRoundedRectangle (body.withTrimmedTop (-3.0f), 2.0f);
    g.setColour (dark ? Colour (0xff000000) : Colour (0xff5a5a5a));
    g.drawRoundedRectangle (body.withTrimmedTop (-3.0f), 2.0f, 0.8f);
    if (set != 5)
    {
        // The role shows as a coloured band at the front of the key.
        const float band = white ? 7.0f : 5.0f;
        g.setColour (down ? tint.brighter (0.35f) : tint);
        g.fillRoundedRectangle (body.getX() + 1.5f, body.getBottom() - band - 2.0f, body.getWidth() - 3.0f, band, 1.5f);
    }
}

void pick (juce::Graphics& g, Rectangle<float> r)
{
    juce::Path p;
    const float cx = r.getCentreX();
    p.startNewSubPath (cx, r.getBottom() - 1.0f);
    // The control points near or past the sides only pull the curve and are not reached: in a
    // picture 30 px wide the pick extends about 11 px to each side of its centre.
    p.cubicTo (r.getX() + 2.0f, r.getY() + 22.0f, r.getX() - 1.0f, r.getY() + 2.0f, cx, r.getY() + 2.0f);
    p.cubicTo (r.getRight() + 1.0f, r.getY() + 2.0f, r.getRight() - 2.0f, r.getY() + 22.0f, cx, r.getBottom() - 1.0f);
    p.closeSubPath();
    g.setGradientFill (juce::ColourGradient (Colour (0xfff2a93a), cx - 10.0f, r.getY() + 8.0f, Colour (0xff9a4a0c), cx + 8.0f, r.getBottom(), false));
    g.fillPath (p);
    g.setColour (Colour (0x40ffffff));
    // A pale spot at the upper left serves as the shine; the outline follows it so that the edge
    // stays crisp.
    g.fillEllipse (cx - 9.0f, r.getY() + 7.0f, 10.0f, 6.0f);
    g.setColour (Colour (0xff4a2206));
    g.strokePath (p, juce::PathStrokeType (1.2f));
}
} // namespace

// Names must match exactly, including case. An unknown name draws nothing and returns false; true
// means just that the name was found. The frame is passed on without a range check, so each
// painter decides what an unexpected number looks like.
bool EditorPainters::drawFrame (juce::Graphics& g, const PictureSpec& spec, int frame, Rectangle<float> r)
{
    const auto& p = spec.painter;
    const auto& a = spec.argument;
    // The argument's meaning depends on the painter: a string number for guitarString, an ARGB
    // value in hex for noteMarker, a caption for toggle and articulation, a list for multiToggle
    // and key. Fader and wheel also need the frame count, to turn a frame into a position.
    if (p == "windowBack") windowBack (g, r);
    else if (p == "windowOverlay") windowOverlay (g, r);
    else if (p == "pageBack") pageBack (g, r, a);
    else if (p == "headerStrip") headerStrip (g, r);
    else if (p == "headstock") headstock (g, r);
    else if (p == "pageButton") pageButton (g, frame, r, a);
    else if (p == "dbChoice") dbChoice (g, frame, r, a);
    else if (p == "guitarString") guitarString (g, frame, r, a.getIntValue());
    else if (p == "fretMarker") fretMarker (g, r);
    else if (p == "positionBadge") positionBadge (g, r);
    else if (p == "capoBar") capoBar (g, r);
    else if (p == "harmonicOverlay") harmonicOverlay (g, r);
    else if (p == "noteMarker") noteMarker (g, r, Colour ((juce::uint32) a.getHexValue64()));
    else if (p == "fader") fader (g, frame, spec.frames, r);
    else if (p == "field") field (g, r);
    else if (p == "toggle") toggle (g, frame, r, a);
    else if (p == "multiToggle") multiToggle (g, frame, r, a);
    else if (p == "wheel") wheel (g, frame, spec.frames, r);
    else if (p == "holdPedal") holdPedal (g, frame, r);
    else if (p == "mixerBackdrop") mixerBackdrop (g, r);
    else if (p == "meterScale") meterScale (g, r);
    else if (p == "articulation") articulation (g, frame, r, a);
    else if (p == "key") key (g, frame, r, a);
    else if (p == "pick") pick (g, r);
    else return false;
    return true;
}
