#include "RiffGridPictures.h"

#include "PicturePalette.h"

namespace
{
using juce::Colour;
using juce::Path;
using juce::Point;
using juce::Rectangle;
using namespace palette;

const Colour ink (0xffd4d8dc);
const Colour dimInk (0xff9aa0a7);
const float root2 = 0.70710678f;

/** A symbol in a 26-pixel square: outlines to stroke and shapes to fill. */
struct Glyph
{
    Path lines, shapes;

    void transform (const juce::AffineTransform& t)
    {
        lines.applyTransform (t);
        shapes.applyTransform (t);
    }
    Rectangle<float> bounds() const { return lines.getBounds().getUnion (shapes.getBounds()); }
};

void head (Path& p, Point<float> tip, Point<float> dir, float size)
{
    const Point<float> side (-dir.y, dir.x);
    p.addTriangle (tip, tip - dir * size + side * size * 0.65f, tip - dir * size - side * size * 0.65f);
}

/** A rectangle along the axis from a (half width w on each side) to b. */
void bar (Path& p, Point<float> a, Point<float> b, float w)
{
    const auto d = (b - a) / a.getDistanceFrom (b);
    const Point<float> n (-d.y * w, d.x * w);
    p.startNewSubPath (a + n);
    p.lineTo (b + n);
    p.lineTo (b - n);
    p.lineTo (a - n);
    p.closeSubPath();
}

void pointer (Glyph& gl, Point<float> tip)
{
    const float x = tip.x, y = tip.y;
    gl.shapes.startNewSubPath (x, y);
    gl.shapes.lineTo (x, y + 14);
    gl.shapes.lineTo (x + 3.5f, y + 10.5f);
    gl.shapes.lineTo (x + 6, y + 16);
    gl.shapes.lineTo (x + 8.2f, y + 15);
    gl.shapes.lineTo (x + 5.8f, y + 9.6f);
    gl.shapes.lineTo (x + 10.5f, y + 9.6f);
    gl.shapes.closeSubPath();
}

/** Scissors whose closed tips point from the rings towards tip along u. */
void scissors (Glyph& gl, Point<float> tip, Point<float> u, float open)
{
    const Point<float> n (-u.y, u.x);
    const auto ring1 = tip + u * 14.0f + n * 4.0f, ring2 = tip + u * 14.0f - n * 4.0f;
    gl.lines.startNewSubPath (tip + n * open);
    gl.lines.lineTo (ring2 - u * 2.6f + n * 1.0f);
    gl.lines.startNewSubPath (tip - n * open);
    gl.lines.lineTo (ring1 - u * 2.6f - n * 1.0f);
    for (auto c : { ring1, ring2 })
        gl.lines.addEllipse (c.x - 2.8f, c.y - 2.8f, 5.6f, 5.6f);
}

void noteBar (Path& p, float x, float y, float w)
{
    p.addRoundedRectangle (x, y, w, 4.5f, 1.5f);
}

void curvedArrow (Glyph& gl, bool mirrored)
{
    // Over the top from the right to the left, ending in a head that points down.
    Path arc;
    arc.addCentredArc (13.0f, 15.0f, 6.5f, 6.0f, 0.0f, 2.2f, -1.9f, true);
    gl.lines.addPath (arc);
    const float end = -1.9f;
    const Point<float> at (13.0f + 6.5f * std::sin (end), 15.0f - 6.0f * std::cos (end));
    const Point<float> tangent (-std::cos (end), -std::sin (end));   // the arc runs backwards in angle
    head (gl.shapes, at + tangent * 3.0f, tangent, 5.0f);
    if (mirrored)
        gl.transform (juce::AffineTransform::scale (-1.0f, 1.0f, 13.0f, 13.0f));
}

void sheet (Path& p, float x, float y, float w, float h)
{
    p.addRectangle (x, y, w, h);
}

void tray (Glyph& gl, bool into)
{
    gl.lines.startNewSubPath (6, 14);
    gl.lines.lineTo (6, 20);
    gl.lines.lineTo (20, 20);
    gl.lines.lineTo (20, 14);
    gl.lines.startNewSubPath (13, into ? 4 : 17);
    gl.lines.lineTo (13, into ? 14 : 8);
    head (gl.shapes, { 13, into ? 17.0f : 5.0f }, { 0, into ? 1.0f : -1.0f }, 4.5f);
}

void plus (Path& p, float cx, float cy, float s)
{
    p.startNewSubPath (cx - s, cy);
    p.lineTo (cx + s, cy);
    p.startNewSubPath (cx, cy - s);
    p.lineTo (cx, cy + s);
}

/** A folder from x 5 to right, its tab at top and its body down to y 19. */
void folder (Path& p, float top, float right)
{
    p.startNewSubPath (5, 19);
    p.lineTo (5, top);
    p.lineTo (10, top);
    p.lineTo (12, top + 2);
    p.lineTo (right, top + 2);
    p.lineTo (right, 19);
    p.closeSubPath();
}

void chevron (Path& p, float cx, float cy)
{
    p.addTriangle (cx - 3, cy - 1.5f, cx + 3, cy - 1.5f, cx, cy + 1.8f);
}

/** The symbols, each drawn where its hot spot lies for the cursors
    (move 13,13; draw 7,20; erase 9,17; copy move 7,6; split 5,6; glue 7,16). */
Glyph glyph (const juce::String& name)
{
    Glyph gl;
    auto& lines = gl.lines;
    auto& shapes = gl.shapes;
    const Point<float> upRight (root2, -root2), downRight (root2, root2);
    if (name == "select")
        pointer (gl, { 8, 5 });
    else if (name == "move")
    {
        lines.startNewSubPath (13, 6);
        lines.lineTo (13, 20);
        lines.startNewSubPath (6, 13);
        lines.lineTo (20, 13);
        head (shapes, { 13, 3 }, { 0, -1 }, 4.5f);
        head (shapes, { 13, 23 }, { 0, 1 }, 4.5f);
        head (shapes, { 3, 13 }, { -1, 0 }, 4.5f);
        head (shapes, { 23, 13 }, { 1, 0 }, 4.5f);
    }
    else if (name == "draw")
    {
        // A pencil writing with its tip.
        const Point<float> tip (7, 20);
        shapes.addTriangle (tip, tip + upRight * 5.0f + downRight * 2.6f, tip + upRight * 5.0f - downRight * 2.6f);
        bar (lines, tip + upRight * 5.0f, tip + upRight * 17.0f, 2.6f);
        bar (shapes, tip + upRight * 15.0f, tip + upRight * 18.0f, 2.6f);
    }
    else if (name == "erase")
    {
        // An eraser rubbing with its lower end.
        const Point<float> edge (9, 17);
        bar (shapes, edge, edge + upRight * 5.0f, 4.0f);
        bar (lines, edge + upRight * 5.0f, edge + upRight * 13.0f, 4.0f);
        lines.startNewSubPath (4, 22);
        lines.lineTo (14, 22);
    }
    else if (name == "copyMove")
    {
        pointer (gl, { 7, 6 });
        plus (lines, 20, 8, 3.5f);
    }
    else if (name == "split")
        scissors (gl, { 5, 6 }, downRight, 1.4f);
    else if (name == "glue")
    {
        // A tube squeezing glue out of its nozzle.
        const Point<float> tip (7, 16);
        shapes.addTriangle (tip + downRight * 0.9f, tip - downRight * 0.9f, tip + upRight * 5.0f + downRight * 2.0f);
        shapes.addTriangle (tip - downRight * 0.9f, tip + upRight * 5.0f - downRight * 2.0f,
                            tip + upRight * 5.0f + downRight * 2.0f);
        bar (lines, tip + upRight * 6.0f, tip + upRight * 16.0f, 4.0f);
        bar (shapes, tip + upRight * 16.0f, tip + upRight * 18.0f, 4.6f);
        shapes.addEllipse (3.2f, 18.5f, 3.6f, 4.2f);
    }
    else if (name == "undo" || name == "redo")
        curvedArrow (gl, name == "redo");
    else if (name == "cut")
        scissors (gl, { 13, 4 }, { 0, 1 }, 3.0f);
    else if (name == "copy")
    {
        sheet (lines, 6, 9, 10, 11);
        sheet (lines, 10, 5, 10, 11);
    }
    else if (name == "duplicate")
    {
        noteBar (shapes, 3, 9, 10);
        noteBar (lines, 14, 9, 10);
        plus (lines, 19, 19, 3.0f);
    }
    else if (name == "paste")
    {
        sheet (lines, 7, 6, 12, 15);
        shapes.addRoundedRectangle (10, 4, 6, 4, 1.0f);
        noteBar (shapes, 9.5f, 13, 7);
    }
    else if (name == "delete")
    {
        lines.startNewSubPath (6, 7);
        lines.lineTo (20, 7);
        lines.addRectangle (11, 4.5f, 4, 2.5f);
        lines.startNewSubPath (8, 9);
        lines.lineTo (9, 21);
        lines.lineTo (17, 21);
        lines.lineTo (18, 9);
        for (float x : { 11.0f, 15.0f })
        {
            lines.startNewSubPath (x, 11);
            lines.lineTo (x, 18.5f);
        }
    }
    else if (name == "clearAll")
    {
        // The notes of every row, and a cross that takes them all.
        for (int k = 0; k < 3; ++k)
            noteBar (shapes, 3.0f + 2.0f * (float) k, 6.0f + 6.0f * (float) k, 9);
        lines.startNewSubPath (17, 9);
        lines.lineTo (23, 17);
        lines.startNewSubPath (23, 9);
        lines.lineTo (17, 17);
    }
    else if (name == "selectAll")
    {
        for (float x = 4; x < 22; x += 3.5f)
        {
            lines.startNewSubPath (x, 5);
            lines.lineTo (juce::jmin (22.0f, x + 2), 5);
            lines.startNewSubPath (x, 21);
            lines.lineTo (juce::jmin (22.0f, x + 2), 21);
        }
        for (float y = 5; y < 21; y += 3.5f)
        {
            lines.startNewSubPath (4, y);
            lines.lineTo (4, juce::jmin (21.0f, y + 2));
            lines.startNewSubPath (22, y);
            lines.lineTo (22, juce::jmin (21.0f, y + 2));
        }
        noteBar (shapes, 7, 9, 8);
        noteBar (shapes, 11, 13.5f, 8);
    }
    else if (name == "file")
    {
        folder (lines, 7, 21);
        chevron (shapes, 13, 14);
    }
    else if (name == "edit")
    {
        for (int k = 0; k < 3; ++k)
        {
            lines.startNewSubPath (5, 7.0f + 5.0f * (float) k);
            lines.lineTo (k == 2 ? 13.0f : 21.0f, 7.0f + 5.0f * (float) k);
        }
        chevron (shapes, 18, 18);
    }
    else if (name == "fix")
    {
        // Notes levelled to one velocity.
        lines.startNewSubPath (4, 8);
        lines.lineTo (22, 8);
        for (int k = 0; k < 4; ++k)
            shapes.addRectangle (5.5f + 4.5f * (float) k, 11, 2.5f, 10);
    }
    else if (name == "legato")
    {
        // A note reaching on to the next one.
        noteBar (shapes, 3, 11, 7);
        lines.startNewSubPath (10, 13.25f);
        lines.lineTo (16, 13.25f);
        head (shapes, { 19, 13.25f }, { 1, 0 }, 4.0f);
        shapes.addRectangle (20, 8, 2, 10.5f);
    }
    else if (name == "restrict")
    {
        // A note ending where another string starts.
        noteBar (shapes, 3, 7, 11);
        lines.startNewSubPath (16, 4);
        lines.lineTo (16, 22);
        noteBar (shapes, 17.5f, 15, 6);
    }
    else if (name == "new")
    {
        sheet (lines, 7, 5, 12, 16);
        plus (lines, 13, 13, 4.0f);
    }
    else if (name == "load")
    {
        folder (lines, 8, 20);
    }
    else if (name == "save" || name == "saveAs")
    {
        lines.addRoundedRectangle (6, 6, 14, 14, 1.5f);
        shapes.addRectangle (9, 6, 8, 4);
        shapes.addRectangle (9, 14, 8, 6);
        if (name == "saveAs")
        {
            gl.transform (juce::AffineTransform::translation (-2.0f, 1.0f));
            plus (lines, 21.5f, 5.0f, 3.0f);
        }
    }
    else if (name == "import" || name == "export")
        tray (gl, name == "import");
    return gl;
}

void paintGlyph (juce::Graphics& g, const Glyph& gl, float lineWidth)
{
    g.strokePath (gl.lines, juce::PathStrokeType (lineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.fillPath (gl.shapes);
}

/** A mouse cursor: the symbol in white with a dark outline, at its hot spot. */
void cursor (juce::Graphics& g, Rectangle<float> r, const juce::String& name)
{
    auto gl = glyph (name);
    gl.transform (juce::AffineTransform::translation (r.getX(), r.getY()));
    const juce::PathStrokeType outline (3.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (Colour (0xf0101214));
    g.strokePath (gl.lines, outline);
    g.strokePath (gl.shapes, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.fillPath (gl.shapes);
    g.setColour (juce::Colours::white);
    paintGlyph (g, gl, 1.4f);
}

/** A 26 x 26 button: the kit's face with the symbol centred on it; frame 1 is
    the pressed push button, or the chosen tool (lit amber, also a menu's tick). */
void button (juce::Graphics& g, int frame, Rectangle<float> r, const juce::String& name, bool toggle)
{
    PicturePainter::drawButtonFace (g, r, false, frame == 1);
    if (toggle && frame == 1)
    {
        g.setColour (amber.withAlpha (0.18f));
        g.fillRoundedRectangle (r.reduced (2.0f), 3.0f);
    }
    auto gl = glyph (name);
    const auto b = gl.bounds();
    const float scale = juce::jmin (1.0f, 16.0f / juce::jmax (b.getWidth(), b.getHeight()));
    gl.transform (juce::AffineTransform::translation (-b.getCentreX(), -b.getCentreY())
                      .scaled (scale)
                      .translated (r.getCentreX(), r.getCentreY()));
    g.setColour (frame == 1 ? amber.brighter (0.2f) : toggle ? dimInk : ink);
    paintGlyph (g, gl, 1.5f);
}

/** The riff page: a dark panel, the grid's sunken well under the viewer's
    view (87, 49, 1088 x 165), and a darker band under the measure row that
    holds the bottom bar. */
void page (juce::Graphics& g, Rectangle<float> r)
{
    g.setGradientFill (juce::ColourGradient (Colour (0xff24272b), 0.0f, r.getY(), Colour (0xff1a1c1f), 0.0f,
                                             r.getBottom(), false));
    g.fillRect (r);
    const Rectangle<float> well (85.0f, 47.0f, 1092.0f, 169.0f);
    g.setColour (rim);
    g.fillRoundedRectangle (well, 3.0f);
    g.setColour (Colour (0xff2a2a2a));
    g.fillRect (well.reduced (2.0f));
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRect (87.0f, 49.0f, 1088.0f, 1.0f);   // the well's upper lip casts a thin shadow
    g.setColour (Colour (0xff141619));
    g.fillRect (0.0f, 246.0f, r.getWidth(), 44.0f);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.fillRect (0.0f, 246.0f, r.getWidth(), 1.0f);
}

/** A lane line of the grid, faded in over its first pixels: the FX lane's
    line amber, the strum lane's blue, both dimmer than the notes. */
void laneLine (juce::Graphics& g, Rectangle<float> r, const juce::String& lane)
{
    const auto colour = (lane == "strum" ? blue : amber).withMultipliedBrightness (0.55f);
    juce::ColourGradient fade (colour.withAlpha (0.0f), r.getX(), 0.0f, colour, r.getX() + 12.0f, 0.0f, false);
    g.setGradientFill (fade);
    g.fillRect (r);
}

/** A measure button, 29 x 15: a flat dark tab; lighter when hovered, amber when chosen. */
void measureButton (juce::Graphics& g, int frame, Rectangle<float> r)
{
    auto body = r.reduced (0.5f);
    const Colour fills[] = { Colour (0xff33373c), Colour (0xff464b52), amber.withMultipliedBrightness (0.8f) };
    g.setColour (fills[juce::jlimit (0, 2, frame)]);
    g.fillRoundedRectangle (body, 2.5f);
    g.setColour (frame == 2 ? amber.brighter (0.3f) : rim);
    g.drawRoundedRectangle (body, 2.5f, 1.0f);
}

/** The riff library's and save dialog's 27 x 27 icon: the kind icons' blue
    tile with three notes of a riff as piano-roll bars. */
void libraryIcon (juce::Graphics& g, Rectangle<float> r)
{
    g.setColour (blue);
    g.fillRoundedRectangle (r.reduced (1.0f), 4.0f);
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (r.getX() + 5.0f, r.getY() + 7.0f, 7.0f, 3.0f, 1.0f);
    g.fillRoundedRectangle (r.getX() + 10.0f, r.getY() + 12.0f, 11.0f, 3.0f, 1.0f);
    g.fillRoundedRectangle (r.getX() + 7.0f, r.getY() + 17.0f, 8.0f, 3.0f, 1.0f);
}

void separator (juce::Graphics& g, Rectangle<float> r)
{
    juce::ColourGradient fade (Colour (0x00ffffff), 0.0f, r.getY(), Colour (0x00ffffff), 0.0f, r.getBottom(), false);
    fade.addColour (0.5, Colour (0x38ffffff));
    g.setGradientFill (fade);
    g.fillRect (r);
}
} // namespace

bool RiffGridPictures::draw (juce::Graphics& g, const PictureSpec& spec, int frame, Rectangle<float> r)
{
    const auto& p = spec.painter;
    if (p == "riffGridCursor") cursor (g, r, spec.argument);
    else if (p == "riffGridTool") button (g, frame, r, spec.argument, true);
    else if (p == "riffGridButton") button (g, frame, r, spec.argument, false);
    else if (p == "riffGridSeparator") separator (g, r);
    else if (p == "riffGridPage") page (g, r);
    else if (p == "riffGridLibraryIcon") libraryIcon (g, r);
    else if (p == "riffGridLaneLine") laneLine (g, r, spec.argument);
    else if (p == "riffGridMeasure") measureButton (g, frame, r);
    else
        return false;
    return true;
}
