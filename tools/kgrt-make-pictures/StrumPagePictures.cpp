/*
 * Paints the strum page's background and its controls. draw hands each painter name to one helper,
 * and passes the row's argument on as a glyph name, a stroke kind or a number, depending on the
 * painter. The icon painters set the colour first and then call glyph, which draws with whatever
 * colour is current; face, stroke and arrow are shared building blocks. Frame 1 is the pressed,
 * chosen or lit state wherever a helper takes a frame. The page background and the fingerboard use
 * x positions counted from 0, not from r, so their rectangle must start at x = 0.
 */
#include "PicturePalette.h"
#include "StrumPagePictures.h"

namespace
{
using juce::Colour;
using juce::Path;
using juce::Rectangle;
using namespace palette;

const Colour dimGlyph (0xff8a9097);

// The two diagonals are separate sub-paths; otherwise a side of the square would be drawn between
// them.
Path crossPathFor (Rectangle<float> r)
{
    Path p;
    p.startNewSubPath (r.getTopLeft());
    p.lineTo (r.getBottomRight());
    p.startNewSubPath (r.getTopRight());
    p.lineTo (r.getBottomLeft());
    return p;
}

void face (juce::Graphics& g, Rectangle<float> r, bool pressed)
{
    // The one-pixel inset keeps the outline whole, since half of its width falls outside body.
    // Pressed turns the gradient round, darker at the top, so the button looks sunk.
    auto body = r.reduced (1.0f);
    g.setGradientFill (juce::ColourGradient (Colour (pressed ? 0xff202326 : 0xff3d4248), body.getX(), body.getY(),
                                             Colour (pressed ? 0xff2b2f34 : 0xff222528), body.getX(), body.getBottom(),
                                             false));
    g.fillRoundedRectangle (body, 3.0f);
    g.setColour (rim);
    g.drawRoundedRectangle (body, 3.0f, 1.0f);
}

void stroke (juce::Graphics& g, const Path& p, float width = 1.6f)
{
    g.strokePath (p, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

Path arrow (juce::Point<float> from, juce::Point<float> to, float head)
{
    Path p;
    p.startNewSubPath (from);
    p.lineTo (to);
    // Dividing by the length gives a unit vector, so from and to must not be the same point. For
    // (6, 10) to (19, 10) with head 3.5, dir is (1, 0) and side (0, 1), and the barbs start at
    // (15.5, 12.45) and (15.5, 7.55).
    const auto dir = (to - from) / from.getDistanceFrom (to);
    const juce::Point<float> side (-dir.y, dir.x);
    // The head runs barb, tip, barb in one sub-path, so the stroke gets a proper join at the tip.
    p.startNewSubPath (to - dir * head + side * head * 0.7f);
    p.lineTo (to);
    p.lineTo (to - dir * head - side * head * 0.7f);
    return p;
}

/** The symbol of an icon button, drawn in the current colour inside a 26-pixel square. */
void glyph (juce::Graphics& g, const juce::String& name, Rectangle<float> r)
{
    // Some signs are placed from the centre and others from the corner; they line up only when r
    // is 26 pixels wide and high, with c at x + 13, y + 13. An unknown name draws nothing, which
    // leaves iconButton with its face alone.
    const auto c = r.getCentre();
    const float x = r.getX(), y = r.getY();
    Path p;
    if (name == "power")
    {
        // Angles count clockwise from the top, so starting at 0.7 and stopping 0.7 short of a full
        // turn leaves a gap at the top, where the upright line goes.
        p.addCentredArc (c.x, c.y + 1.0f, 6.5f, 6.5f, 0.0f, 0.7f, juce::MathConstants<float>::twoPi - 0.7f, true);
        p.startNewSubPath (c.x, c.y - 7.0f);
        p.lineTo (c.x, c.y);
        stroke (g, p, 1.8f);
    }
    else if (name == "clock")
    {
        p.addEllipse (Rectangle<float> (14.0f, 14.0f).withCentre (c));
        p.startNewSubPath (c.x, c.y - 5.0f);
        p.lineTo (c.x, c.y);
        p.lineTo (c.x + 4.0f, c.y + 2.0f);
        stroke (g, p);
    }
    else if (name == "envelope")
    {
        p.startNewSubPath (x + 5, y + 19);
        p.lineTo (x + 9, y + 7);
        p.lineTo (x + 13, y + 12);
        p.lineTo (x + 18, y + 12);
        p.lineTo (x + 21, y + 19);
        stroke (g, p);
    }
    else if (name == "detect")
    {
        p.addEllipse (x + 6, y + 6, 10, 10);
        // The lens has its centre at (11, 11) and a radius of 5, so its lower right rim is about
        // 3.5 away on both axes: the handle starts right on it.
        p.startNewSubPath (x + 14.5f, y + 14.5f);
        p.lineTo (x + 20, y + 20);
        stroke (g, p, 2.0f);
        g.fillEllipse (x + 9.5f, y + 9.5f, 3, 3);
    }
    else if (name == "sync")
    {
        stroke (g, arrow ({ x + 6, y + 10 }, { x + 19, y + 10 }, 3.5f));
        stroke (g, arrow ({ x + 20, y + 16 }, { x + 7, y + 16 }, 3.5f));
    }
    else if (name == "play")
    {
        p.addTriangle (x + 9, y + 7, x + 9, y + 19, x + 19, y + 13);
        g.fillPath (p);
    }
    else if (name == "prev" || name == "next")
    {
        const bool next = name == "next";
        // The sign mirrors the triangle about the centre, with the tip at +3 or -3. The bar can't
        // use it, as fillRect needs the left edge: +4 to +6 for next, -6 to -4 for prev.
        const float s = next ? 1.0f : -1.0f;
        p.addTriangle (c.x - 4 * s, c.y - 5, c.x - 4 * s, c.y + 5, c.x + 3 * s, c.y);
        g.fillPath (p);
        g.fillRect (next ? c.x + 4 : c.x - 6, c.y - 5, 2.0f, 10.0f);
    }
    else if (name == "load")
    {
        p.startNewSubPath (x + 5, y + 19);
        p.lineTo (x + 5, y + 8);
        p.lineTo (x + 10, y + 8);
        p.lineTo (x + 12, y + 10);
        p.lineTo (x + 20, y + 10);
        p.lineTo (x + 20, y + 19);
        p.closeSubPath();
        stroke (g, p);
    }
    else if (name == "save")
    {
        p.addRoundedRectangle (x + 6, y + 6, 14, 14, 1.5f);
        stroke (g, p);
        g.fillRect (x + 9, y + 6, 8.0f, 4.0f);
        g.fillRect (x + 9, y + 14, 8.0f, 6.0f);
    }
    else if (name == "copy")
    {
        p.addRectangle (x + 6, y + 9, 10, 11);
        p.addRectangle (x + 10, y + 5, 10, 11);
        stroke (g, p, 1.3f);
    }
    else if (name == "new")
    {
        p.addRectangle (x + 7, y + 5, 12, 16);
        p.startNewSubPath (c.x, y + 9);
        p.lineTo (c.x, y + 17);
        p.startNewSubPath (c.x - 4, y + 13);
        p.lineTo (c.x + 4, y + 13);
        stroke (g, p, 1.3f);
    }
    else if (name == "toRiff")
    {
        // The lines lie at 8, 13 and 18, so the arrow at y + 13 leaves from the middle one.
        for (int k = 0; k < 3; ++k)
            g.fillRect (x + 5, y + 8 + 5.0f * (float) k, 9.0f, 1.0f);
        stroke (g, arrow ({ x + 14, y + 13 }, { x + 21, y + 13 }, 3.5f));
    }
    else if (name == "export")
    {
        p.startNewSubPath (x + 6, y + 14);
        p.lineTo (x + 6, y + 20);
        p.lineTo (x + 20, y + 20);
        p.lineTo (x + 20, y + 14);
        stroke (g, p);
        stroke (g, arrow ({ c.x, y + 17 }, { c.x, y + 5 }, 3.5f));
    }
    else if (name == "tempo")
    {
        p.startNewSubPath (x + 8, y + 21);
        p.lineTo (x + 11, y + 5);
        p.lineTo (x + 15, y + 5);
        p.lineTo (x + 18, y + 21);
        p.closeSubPath();
        p.startNewSubPath (c.x, y + 17);
        p.lineTo (x + 19, y + 8);
        stroke (g, p, 1.3f);
    }
    else if (name == "velocity")
    {
        for (int k = 0; k < 4; ++k)
        {
            // Heights are 4, 8, 12 and 16; subtracting h from y + 20 stands all bars on the same
            // base.
            const float h = 4.0f + 4.0f * (float) k;
            g.fillRect (x + 6 + 4.0f * (float) k, y + 20 - h, 2.5f, h);
        }
    }
}

/** An icon button: two frames, off then on (toggles) or normal then pressed (push buttons). */
void iconButton (juce::Graphics& g, int frame, Rectangle<float> r, const juce::String& name, bool toggle)
{
    // A toggle keeps the raised face in both frames and shows its state by amber alone; only push
    // buttons sink.
    face (g, r, frame == 1 && ! toggle);
    if (toggle && frame == 1)
    {
        g.setColour (amber.withAlpha (0.18f));
        g.fillRoundedRectangle (r.reduced (2.0f), 3.0f);
    }
    // This must come directly before glyph, which sets no colour itself. Push buttons use the same
    // light grey in both frames.
    g.setColour (toggle ? (frame == 1 ? amber.brighter (0.2f) : dimGlyph) : Colour (0xffd4d8dc));
    glyph (g, name, r);
}

void plainIcon (juce::Graphics& g, Rectangle<float> r, const juce::String& name)
{
    g.setColour (dimGlyph);
    glyph (g, name, r);
}

/** A pattern button: n dots in two rows of up to four; lit amber when chosen. */
void patternButton (juce::Graphics& g, int frame, Rectangle<float> r, int n)
{
    face (g, r, false);
    g.setColour (frame == 1 ? amber.brighter (0.2f) : dimGlyph);
    for (int k = 0; k < n; ++k)
    {
        const int row = k / 4, col = k % 4;
        // The count of dots in this row, needed to centre a short second row under the first. With
        // n = 6, row 0 has 4 and x0 is 9 left of the centre; row 1 has 2 and x0 is 4 left of it,
        // so both share one middle.
        const int inRow = juce::jmin (4, n - row * 4);
        const float x0 = r.getCentreX() - (float) inRow * 2.5f + 1.0f;
        // Two rows start at 9 and 15; a single row, for n up to 4, sits between them at 11.5.
        const float yy = r.getY() + (n > 4 ? 9.0f + 6.0f * (float) row : 11.5f);
        g.fillEllipse (x0 + 5.0f * (float) col - 1.5f, yy, 3.5f, 3.5f);
    }
}

/** A grid row's audition button: the row's stroke, mute or string. */
void rowButton (juce::Graphics& g, int frame, Rectangle<float> r, const juce::String& kind)
{
    auto body = r.reduced (0.5f);
    g.setColour (Colour (frame == 1 ? 0xff4a4f55 : 0xff26292d));
    g.fillRoundedRectangle (body, 2.0f);
    g.setColour (frame == 1 ? amber : Colour (0xffc0c4c8));
    const float x = r.getX(), y = r.getY();
    if (kind.startsWith ("up") || kind.startsWith ("down"))
    {
        const bool up = kind.startsWith ("up");
        const bool treble = kind.endsWith ("T"), bass = kind.endsWith ("B");
        // The last letter shortens the arrow to one end of the rows of strings: "T" covers 3 to 9,
        // "B" covers 6 to 12, and without either it runs from 3 to 12.
        const float top = bass ? y + 6.0f : y + 3.0f, bottom = treble ? y + 9.0f : y + 12.0f;
        stroke (g, up ? arrow ({ x + 7.5f, bottom }, { x + 7.5f, top }, 3.0f)
                      : arrow ({ x + 7.5f, top }, { x + 7.5f, bottom }, 3.0f), 1.4f);
    }
    else if (kind.startsWith ("mute"))
    {
        Path p = crossPathFor (Rectangle<float> (x + 3.5f, y + 3.5f, 8.0f, 8.0f));
        stroke (g, p, kind == "mute2" ? 2.0f : 1.2f);
    }
    else if (kind.startsWith ("s"))
    {
        // The number sets the bar's thickness, half a pixel per string: "s1" gives 0.5 and "s6"
        // gives 3, from 6 to 9. Half of it is taken off the top, so the bar stays centred on 7.5.
        const int string = kind.getTrailingIntValue();   // 1 the highest (thinnest) string
        g.fillRect (x + 2.0f, y + 7.5f - 0.25f * (float) string, 11.0f, 0.5f * (float) string);
    }
}

void slotButton (juce::Graphics& g, int frame, Rectangle<float> r)
{
    auto body = r.reduced (1.0f);
    g.setColour (frame == 1 ? blue.darker (0.2f) : Colour (0xff2a2e33));
    g.fillRoundedRectangle (body, 3.0f);
    g.setColour (frame == 1 ? blue.brighter (0.4f) : rim);
    g.drawRoundedRectangle (body, 3.0f, 1.0f);
}

void popupField (juce::Graphics& g, int frame, Rectangle<float> r)
{
    auto body = r.reduced (1.0f);
    g.setColour (Colour (0xff16181b));
    g.fillRoundedRectangle (body, 2.5f);
    g.setColour (frame == 1 ? blue : Colour (0xff373b41));
    g.drawRoundedRectangle (body, 2.5f, 1.0f);
}

void mapPageButton (juce::Graphics& g, int frame, Rectangle<float> r)
{
    auto bar = r.reduced (4.0f, 2.5f);
    g.setColour (frame == 1 ? blue : Colour (0xff3a3f45));
    // A corner radius of half the height rounds the ends fully, like a pill.
    g.fillRoundedRectangle (bar, bar.getHeight() / 2.0f);
}

void detectPanel (juce::Graphics& g, Rectangle<float> r)
{
    g.setColour (Colour (0xff14171a));
    g.fillRoundedRectangle (r.reduced (1.0f), 5.0f);
    g.setColour (Colour (0xff2f343a));
    g.drawRoundedRectangle (r.reduced (1.0f), 5.0f, 1.0f);
    // The five read-outs: root, type, bass, treble, position.
    for (int k = 0; k < 5; ++k)
    {
        // Boxes 56 wide with gaps of 3 give the step of 59, so the last one ends 297 pixels from
        // r's left edge. Bass and treble (k = 2 and 3) get the amber outline, the others blue.
        const auto box = Rectangle<float> (r.getX() + 5.0f + 59.0f * (float) k, r.getY() + 40.0f, 56.0f, 65.0f);
        g.setColour (Colour (0xff1d2125));
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (k == 2 || k == 3 ? amber.withAlpha (0.5f) : blue.withAlpha (0.5f));
        g.drawRoundedRectangle (box, 4.0f, 1.0f);
    }
}

void fingerboard (juce::Graphics& g, Rectangle<float> r, int strings)
{
    // Six strings at 12 and five at 15 both span 60 pixels, while four at 17 span 51. Other counts
    // also take 17, and below four the board keeps the height of four strings. The chord page's
    // hit areas aren't known here, so treat these spacings as fixed pixel geometry.
    const float spacing = strings == 6 ? 12.0f : (strings == 5 ? 15.0f : 17.0f);
    const float lowest = spacing * (float) (juce::jmax (strings, 4) - 1);
    // Rosewood between the outer strings, the open-string cell left of the nut.
    g.setGradientFill (juce::ColourGradient (Colour (0xff3b2418), 0.0f, r.getY(), Colour (0xff2a190f), 0.0f,
                                             r.getY() + lowest, false));
    g.fillRect (Rectangle<float> (20.0f, r.getY(), r.getWidth() - 20.0f, lowest + 1.0f));
    g.setColour (Colour (0xffe8e0c8));
    g.fillRect (Rectangle<float> (20.0f, r.getY(), 2.0f, lowest + 1.0f));   // the nut
    g.setColour (Colour (0xffb8bcc2));
    // Wires stand every 20 pixels, the first at 41, which closes the first fret; the nut at 20
    // stands in for the wire of f = 1.
    for (int f = 2; f <= 24; ++f)
        g.fillRect (Rectangle<float> (20.0f * (float) f + 1.0f, r.getY(), 1.0f, lowest + 1.0f));
    g.setColour (Colour (0xffd8d2c0).withAlpha (0.55f));
    for (int f : { 3, 5, 7, 9, 12, 15, 17, 19, 21, 24 })
    {
        // About midway between two wires: fret 3 lies between 61 and 81, and its dot is centred on
        // 72.
        const float cx = 20.0f * (float) f + 12.0f;
        // The octave frets carry two dots, a quarter and three quarters of the way down the
        // strings.
        if (f == 12 || f == 24)
        {
            g.fillEllipse (cx - 2.5f, r.getY() + lowest * 0.25f - 2.5f, 5.0f, 5.0f);
            g.fillEllipse (cx - 2.5f, r.getY() + lowest * 0.75f - 2.5f, 5.0f, 5.0f);
        }
        else
            g.fillEllipse (cx - 2.5f, r.getY() + lowest * 0.5f - 2.5f, 5.0f, 5.0f);
    }
    // Strings: the highest at the top, thicker towards the bass.
    for (int s = 0; s < strings; ++s)
    {
        const float yy = r.getY() + spacing * (float) s + 0.5f;
        // Grows from 0.8 for the top string to 2.05 for the sixth. Half of it is subtracted below,
        // so the string's middle stays put however thick it is.
        const float thickness = 0.8f + 0.25f * (float) s;
        // The whole-number division gives the smaller half the silver colour: 2 of 5 strings, 3 of
        // 6. The strings start at x = 0 and so cross the open-string cell too.
        g.setColour (Colour (s < strings / 2 ? 0xffd9dde2 : 0xffc9a86a));
        g.fillRect (Rectangle<float> (0.0f, yy - thickness / 2.0f + 0.5f, r.getWidth(), thickness));
    }
}

void divider (juce::Graphics& g, Rectangle<float> r)
{
    // The leading 0x66 is the alpha, 40%, so the line blends with what lies under it.
    g.setColour (Colour (0x66b8c4d0));
    g.fillRect (r);
}

void panel (juce::Graphics& g, Rectangle<float> r)
{
    g.setColour (Colour (0xff1b1e22));
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (Colour (0xff30353b));
    g.drawRoundedRectangle (r, 6.0f, 1.0f);
}

void strumPage (juce::Graphics& g, Rectangle<float> r)
{
    // Everything below is painted over this base in order: panels, then lanes, then lines and
    // wells. Vertical positions follow r, horizontal ones are absolute.
    g.setGradientFill (juce::ColourGradient (Colour (0xff2a2e33), 0.0f, r.getY(), Colour (0xff16181b), 0.0f,
                                             r.getBottom(), false));
    g.fillRect (r);
    const float top = r.getY();
    panel (g, { 20.0f, top + 8.0f, 282.0f, 278.0f });      // strummer
    panel (g, { 304.0f, top + 8.0f, 319.0f, 278.0f });     // chords
    panel (g, { 627.0f, top + 8.0f, 603.0f, 278.0f });     // pattern

    // Grid lanes: eight stroke rows, then the six strings, a measure of sixteen steps wide.
    for (int row = 0; row < 14; ++row)
    {
        // Fourteen lanes of 16 pixels reach from 26 to 250. Rows 0 to 7 get the warm shades and 8
        // to 13 the cool ones, alternating by parity.
        const float yy = top + 26.0f + 16.0f * (float) row;
        const bool stringRow = row >= 8;
        g.setColour (Colour (stringRow ? (row % 2 == 0 ? 0xff202a30 : 0xff1c252b)
                                       : (row % 2 == 0 ? 0xff2a2622 : 0xff25221e)));
        g.fillRect (Rectangle<float> (652.0f, yy, 288.0f, 16.0f));
    }
    g.setColour (Colour (0x22ffffff));
    // 288 pixels over 16 steps are 18 each. Counting from 1 to 15 draws just the inner lines, the
    // first at 670.
    for (int step = 1; step < 16; ++step)
        g.fillRect (Rectangle<float> (652.0f + 18.0f * (float) step, top + 26.0f, 1.0f, 224.0f));
    g.setColour (Colour (0x55eb9b0f));
    // Eight rows of 16 make 128, so this line marks the top of the first string lane. It must move
    // if the number of stroke rows changes.
    g.fillRect (Rectangle<float> (652.0f, top + 26.0f + 128.0f, 288.0f, 1.0f));

    // Wells behind the chord map, the slots and the pattern header.
    g.setColour (Colour (0xff121417));
    g.fillRoundedRectangle ({ 310.0f, top + 14.0f, 307.0f, 82.0f }, 4.0f);
    g.fillRoundedRectangle ({ 958.0f, top + 24.0f, 140.0f, 108.0f }, 4.0f);
    g.setColour (Colour (0xff23272c));
    for (int k = 0; k < 6; ++k)
        g.fillRect (Rectangle<float> (312.0f, top + 131.0f + 23.0f * (float) k, 303.0f, 1.0f));
    g.fillRect (Rectangle<float> (463.0f, top + 110.0f, 1.0f, 137.0f));
    // Bottom bars of the three areas.
    g.setColour (Colour (0xff15171a));
    // The height of 34 is replaced by 32 in the fill, so a bar ends at 285, one pixel inside its
    // panel, which ends at 286.
    for (auto bar : { Rectangle<float> (24.0f, top + 253.0f, 274.0f, 34.0f),
                      Rectangle<float> (308.0f, top + 253.0f, 311.0f, 34.0f),
                      Rectangle<float> (631.0f, top + 253.0f, 595.0f, 34.0f) })
        g.fillRoundedRectangle (bar.withHeight (32.0f), 4.0f);
}
} // namespace

// getIntValue yields 0 for an argument that isn't a number: a pattern button then shows no dots
// and a fingerboard no strings.
bool StrumPagePictures::draw (juce::Graphics& g, const PictureSpec& spec, int frame, Rectangle<float> r)
{
    const auto& p = spec.painter;
    const auto& a = spec.argument;
    if (p == "strumPage") strumPage (g, r);
    else if (p == "iconToggle") iconButton (g, frame, r, a, true);
    else if (p == "iconButton") iconButton (g, frame, r, a, false);
    else if (p == "icon") plainIcon (g, r, a);
    else if (p == "patternButton") patternButton (g, frame, r, a.getIntValue());
    else if (p == "rowButton") rowButton (g, frame, r, a);
    else if (p == "slotButton") slotButton (g, frame, r);
    else if (p == "popupField") popupField (g, frame, r);
    else if (p == "mapPage") mapPageButton (g, frame, r);
    else if (p == "detectPanel") detectPanel (g, r);
    else if (p == "fingerboard") fingerboard (g, r, a.getIntValue());
    else if (p == "divider") divider (g, r);
    else return false;
    return true;
}

