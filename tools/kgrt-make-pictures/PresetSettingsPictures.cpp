/*
 * Paints the preset bar's buttons and fields, the settings tabs and the signs of the About page.
 * The row's painter name selects a function, the argument selects a symbol or a skin, and the
 * frame index selects the state. Buttons are built in layers, a dark or white face first and then
 * a glyph on top. The symbols use fixed pixel offsets from a corner or the centre and do not scale
 * with the frame. No state is kept between calls.
 */
#include "PresetSettingsPictures.h"

#include "ui/foundation/KVFontInfo.h"

#include <cmath>

namespace
{
using juce::Colour;
using juce::Rectangle;

// The same value as the shared palette's blue but defined separately, so a change of accent has to
// be made in both places.
const Colour blue (0xff00b0ec);
const Colour grey (0xff6a6f76);
const Colour frameGrey (0xffb8bcc2);

void darkFace (juce::Graphics& g, Rectangle<float> r, bool down)
{
    auto body = r.reduced (1.0f);
    // The pressed gradient runs from dark to slightly lighter, the reverse of the raised one, so
    // the face looks pushed in.
    const auto top = down ? Colour (0xff202327) : Colour (0xff4a4f56);
    const auto bottom = down ? Colour (0xff2d3136) : Colour (0xff25282c);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, body.getY(), bottom, 0.0f, body.getBottom(), false));
    g.fillRoundedRectangle (body, 3.0f);
    g.setColour (Colour (0xff0c0d0f));
    g.drawRoundedRectangle (body, 3.0f, 1.0f);
}

void whiteFace (juce::Graphics& g, Rectangle<float> r, bool down)
{
    auto body = r.reduced (1.0f);
    g.setColour (down ? Colour (0xffdff4fc) : Colour (0xfffbfbfb));
    g.fillRoundedRectangle (body, 3.0f);
    g.setColour (down ? blue : frameGrey);
    g.drawRoundedRectangle (body, 3.0f, 1.0f);
}

void glyph (juce::Graphics& g, const juce::String& which, Rectangle<float> r, Colour c)
{
    const auto cx = r.getCentreX(), cy = r.getCentreY();
    g.setColour (c);
    juce::Path p;
    // A name other than these three draws nothing and leaves the face bare.
    if (which == "prev" || which == "next")
    {
        // Mirrors one triangle for both directions: for next the base is at cx - 3 and the tip at
        // cx + 4, for prev the base is at cx + 3 and the tip at cx - 4.
        const float d = which == "prev" ? -1.0f : 1.0f;
        p.addTriangle (cx - 3.0f * d, cy - 5.0f, cx - 3.0f * d, cy + 5.0f, cx + 4.0f * d, cy);
        g.fillPath (p);
    }
    else if (which == "save")
    {
        // A floppy: body, label and shutter.
        const Rectangle<float> body (cx - 6.0f, cy - 6.0f, 12.0f, 12.0f);
        g.fillRoundedRectangle (body, 1.5f);
        // The details take a shade that stands out from the glyph's own colour, so the same code
        // works for the light glyph on the dark face and the grey or blue one on the white face.
        g.setColour (c.contrasting (0.8f));
        g.fillRect (cx - 3.5f, cy - 6.0f, 7.0f, 4.0f);
        g.fillRect (cx - 4.0f, cy + 1.0f, 8.0f, 4.0f);
    }
}

void load (juce::Graphics& g, bool white, int frame, Rectangle<float> r)
{
    auto body = r.reduced (1.0f);
    // The white skin has three states: grey rim, blue rim, and blue rim with a tinted fill. The
    // dark skin below looks the same in every frame.
    if (white)
    {
        g.setColour (frame == 2 ? Colour (0xffeaf8fd) : juce::Colours::white);
        g.fillRoundedRectangle (body, 3.0f);
        g.setColour (frame == 0 ? frameGrey : blue);
        g.drawRoundedRectangle (body, 3.0f, 1.0f);
        return;
    }
    g.setColour (Colour (0xff0b0c0e));
    g.fillRoundedRectangle (body, 3.0f);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawRoundedRectangle (body, 3.0f, 1.0f);
}

void whiteCombo (juce::Graphics& g, int frame, Rectangle<float> r)
{
    load (g, true, frame, r);
    // The drop-down arrow at the right end.
    juce::Path arrow;
    const float x = r.getRight() - 13.0f, y = r.getCentreY();
    arrow.addTriangle (x - 4.0f, y - 2.0f, x + 4.0f, y - 2.0f, x, y + 3.0f);
    g.setColour (frame == 0 ? grey : blue);
    g.fillPath (arrow);
}

void kindIcon (juce::Graphics& g, const juce::String& kind, Rectangle<float> r)
{
    g.setColour (blue);
    g.fillRoundedRectangle (r.reduced (1.0f), 4.0f);
    g.setColour (juce::Colours::white);
    // The symbols are placed from the frame's top left corner, apart from the gear, which is
    // centred, and the down stroke's head, which hangs from the bottom edge.
    if (kind == "instrument")
    {
        // A guitar body and neck.
        g.fillEllipse (r.getX() + 5.0f, r.getY() + 12.0f, 11.0f, 11.0f);
        g.fillEllipse (r.getX() + 8.0f, r.getY() + 8.0f, 8.0f, 8.0f);
        g.fillRect (r.getX() + 14.0f, r.getY() + 5.0f, 3.0f, 11.0f);
    }
    else if (kind == "effects")
    {
        for (int i = 0; i < 3; ++i)
        {
            const float x = r.getX() + 6.0f + 6.0f * (float) i;
            g.fillRect (x, r.getY() + 6.0f, 2.0f, 15.0f);
            // Each knob is 6 wide, centred on its 2-wide track, and sits 4 pixels lower than the
            // one before: at 9, 13 and 17.
            g.fillRect (x - 2.0f, r.getY() + 9.0f + 4.0f * (float) i, 6.0f, 3.0f);
        }
    }
    else if (kind == "chords")
    {
        // A chord box: four strings over three frets, with two fingers on them.
        for (int i = 0; i < 4; ++i)
            g.fillRect (r.getX() + 7.0f + 4.0f * (float) i, r.getY() + 7.0f, 1.0f, 14.0f);
        for (int i = 0; i < 4; ++i)
            g.fillRect (r.getX() + 7.0f, r.getY() + 7.0f + 4.5f * (float) i, 13.0f, i == 0 ? 2.0f : 1.0f);
        // The dots are centred at x 11 and 15, on the second and third strings.
        g.fillEllipse (r.getX() + 9.0f, r.getY() + 10.0f, 4.0f, 4.0f);
        g.fillEllipse (r.getX() + 13.0f, r.getY() + 14.5f, 4.0f, 4.0f);
    }
    else if (kind == "pattern")
    {
        // A strum pattern: a down stroke and an up stroke.
        for (int i = 0; i < 2; ++i)
        {
            const bool down = i == 0;
            const float x = r.getX() + 9.0f + 9.0f * (float) i;
            g.fillRect (x - 1.0f, r.getY() + (down ? 6.0f : 11.0f), 2.0f, 10.0f);
            juce::Path head;
            // The shafts are placed from the top, but the down head from the bottom. In a 27-pixel
            // frame its tip is at 22 and its base at 16, just where the shaft ends; a taller frame
            // would open a gap between them.
            const float tip = down ? r.getBottom() - 5.0f : r.getY() + 5.0f;
            const float base = down ? tip - 6.0f : tip + 6.0f;
            head.addTriangle (x - 4.0f, base, x + 4.0f, base, x, tip);
            g.fillPath (head);
        }
    }
    else   // the settings window: a gear
    {
        const auto c = r.getCentre();
        for (int i = 0; i < 8; ++i)
        {
            juce::Path tooth;
            // The tooth is built around the origin, so it must be rotated before it is moved to
            // the centre; the other order would swing it round the picture's corner. The disc
            // drawn afterwards covers its inner part and leaves 3.5 pixels showing.
            tooth.addRectangle (-1.5f, -10.0f, 3.0f, 5.0f);
            g.fillPath (tooth, juce::AffineTransform::rotation ((float) i * juce::MathConstants<float>::pi / 4.0f)
                                   .translated (c.x, c.y));
        }
        g.fillEllipse (c.x - 6.5f, c.y - 6.5f, 13.0f, 13.0f);
        // The hole is painted in the background blue and not cut out, so it has to follow the
        // colour of the icon's fill.
        g.setColour (blue);
        g.fillEllipse (c.x - 2.5f, c.y - 2.5f, 5.0f, 5.0f);
    }
}

void checkBox (juce::Graphics& g, bool on, Rectangle<float> r)
{
    auto box = r.reduced (1.5f);
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (box, 2.0f);
    g.setColour (on ? blue : frameGrey);
    g.drawRoundedRectangle (box, 2.0f, 1.0f);
    if (! on)
        return;
    // The tick takes the blue still set for the rim. Its points are fixed distances from the top
    // left corner and suit a box of 15 pixels.
    juce::Path tick;
    tick.startNewSubPath (r.getX() + 4.0f, r.getY() + 7.5f);
    tick.lineTo (r.getX() + 6.5f, r.getY() + 10.5f);
    tick.lineTo (r.getX() + 11.0f, r.getY() + 4.5f);
    g.strokePath (tick, juce::PathStrokeType (2.0f));
}

void radio (juce::Graphics& g, bool on, Rectangle<float> r)
{
    auto ring = r.reduced (1.5f);
    g.setColour (juce::Colours::white);
    g.fillEllipse (ring);
    g.setColour (on ? blue : frameGrey);
    g.drawEllipse (ring, 1.0f);
    // The dot reuses the ring's blue; in a 15-pixel frame it is 6 pixels across.
    if (on)
        g.fillEllipse (r.reduced (4.5f));
}

/** A settings tab's sign for its page, drawn in fg around the centre c on the colour back. */
void pageSign (juce::Graphics& g, const juce::String& page, juce::Point<float> c, Colour fg, Colour back)
{
    g.setColour (fg);
    juce::Path p;
    if (page == "System")
    {
        // A cog: eight teeth round a wheel with a hole.
        for (int i = 0; i < 8; ++i)
        {
            juce::Path tooth;
            tooth.addRectangle (-1.5f, -8.0f, 3.0f, 4.0f);
            // Each tooth is turned about the origin and then moved to c. Teeth reach 8 pixels out
            // and the wheel 5.5, so 2.5 of each shows.
            p.addPath (tooth, juce::AffineTransform::rotation ((float) i * juce::MathConstants<float>::pi / 4.0f)
                                  .translated (c.x, c.y));
        }
        p.addEllipse (c.x - 5.5f, c.y - 5.5f, 11.0f, 11.0f);
        g.fillPath (p);
        // The hole is painted over, so back must be the exact colour the caller has put behind the
        // sign. fg is set again afterwards.
        g.setColour (back);
        g.fillEllipse (c.x - 2.0f, c.y - 2.0f, 4.0f, 4.0f);
        g.setColour (fg);
    }
    else if (page == "MIDI")
    {
        // The five-pin socket of a MIDI cable.
        g.drawEllipse (c.x - 8.0f, c.y - 8.0f, 16.0f, 16.0f, 1.5f);
        for (int i = 0; i < 5; ++i)
        {
            // Angles from pi to 2 pi in quarter steps. As y grows downwards, the sine puts the
            // pins in an arch over the upper half; the middle one, at 1.5 pi, ends up 3.5 pixels
            // above the centre once the 1-pixel drop is added.
            const float a = juce::MathConstants<float>::pi * (1.0f + (float) i / 4.0f);
            g.fillEllipse (c.x + 4.5f * std::cos (a) - 1.2f, c.y + 4.5f * std::sin (a) - 1.2f + 1.0f, 2.4f, 2.4f);
        }
        g.fillRect (c.x - 1.5f, c.y + 5.0f, 3.0f, 2.0f);
    }
    else if (page == "Sample")
    {
        // A plucked string's wave, dying away.
        p.startNewSubPath (c.x - 9.0f, c.y);
        for (int x = 0; x <= 36; ++x)
        {
            const float t = (float) x / 36.0f;
            // Three full waves, 12 steps to each, whose height shrinks evenly from 7 pixels to 0
            // at the right end. The first peak, at x = 3, is about 6.4 high.
            p.lineTo (c.x - 9.0f + 18.0f * t, c.y - 7.0f * (1.0f - t) * std::sin (t * 6.0f * juce::MathConstants<float>::pi));
        }
        g.strokePath (p, juce::PathStrokeType (1.5f));
    }
    else if (page == "Riffer")
    {
        // Notes on a grid: bars at their pitches and times.
        g.fillRect (c.x - 9.0f, c.y - 6.0f, 7.0f, 3.0f);
        g.fillRect (c.x - 3.0f, c.y - 1.0f, 5.0f, 3.0f);
        g.fillRect (c.x + 3.0f, c.y + 4.0f, 6.0f, 3.0f);
        g.fillRect (c.x - 9.0f, c.y + 4.0f, 4.0f, 3.0f);
    }
    else if (page == "Display")
    {
        // A screen on its stand.
        g.drawRect (c.x - 9.0f, c.y - 7.0f, 18.0f, 12.0f, 1.5f);
        g.fillRect (c.x - 1.0f, c.y + 5.0f, 2.0f, 3.0f);
        g.fillRect (c.x - 5.0f, c.y + 8.0f, 10.0f, 1.5f);
    }
    else
    {
        // About: an "i" in a ring.
        g.drawEllipse (c.x - 8.0f, c.y - 8.0f, 16.0f, 16.0f, 1.5f);
        // This sign also serves any page name that matches none of the above.
        g.fillEllipse (c.x - 1.3f, c.y - 5.5f, 2.6f, 2.6f);
        g.fillRect (c.x - 1.2f, c.y - 1.5f, 2.4f, 7.0f);
    }
}

void tab (juce::Graphics& g, const juce::String& page, bool on, Rectangle<float> r)
{
    auto body = r.reduced (1.0f);
    const auto back = on ? blue : Colour (0xffeeeeee);
    g.setColour (back);
    g.fillRoundedRectangle (body, 4.0f);
    // The tab's fill is passed on as the sign's background, so the cog's hole matches it in both
    // states.
    pageSign (g, page, body.getCentre(), on ? juce::Colours::white : grey, back);
}

void logo (juce::Graphics& g, bool down, Rectangle<float> r)
{
    g.setColour (down ? Colour (0xff0090c0) : blue);
    g.setFont (KVFontInfo::embeddedFont (4).withHeight (17.0f));
    g.drawText ("KORVANE", r, juce::Justification::centred, false);
}

/** The About page's links: community, videos, news, forum and support, as
    signs of what they open (people, a film, a paper, speech, a question). */
void link (juce::Graphics& g, int which, bool down, Rectangle<float> r)
{
    auto body = r.reduced (2.0f);
    g.setColour (down ? Colour (0xff0090c0) : grey);
    g.fillEllipse (body);
    g.setColour (juce::Colours::white);
    const auto c = body.getCentre();
    // The index comes from the row's argument as a number, so text that is not a number counts as
    // 0 and draws the people; values outside 0 to 3 draw the question mark.
    switch (which)
    {
        case 0:   // two people
            g.fillEllipse (c.x - 6.0f, c.y - 6.0f, 5.0f, 5.0f);
            g.fillEllipse (c.x + 1.0f, c.y - 6.0f, 5.0f, 5.0f);
            g.fillRoundedRectangle (c.x - 7.5f, c.y, 7.0f, 6.0f, 2.5f);
            g.fillRoundedRectangle (c.x + 0.5f, c.y, 7.0f, 6.0f, 2.5f);
            break;
        case 1:   // a strip of film
            g.fillRect (c.x - 7.0f, c.y - 5.0f, 14.0f, 10.0f);
            // Back to the disc's own colour, so that the perforations and the picture look cut out
            // of the white strip. It must repeat the choice made for the disc above.
            g.setColour (down ? Colour (0xff0090c0) : grey);
            for (int i = 0; i < 4; ++i)
            {
                // Four holes 3.5 pixels apart, starting at -6 and ending at 6.5, just inside the
                // strip's edge at 7.
                g.fillRect (c.x - 6.0f + 3.5f * (float) i, c.y - 4.0f, 2.0f, 1.5f);
                g.fillRect (c.x - 6.0f + 3.5f * (float) i, c.y + 2.5f, 2.0f, 1.5f);
            }
            g.fillRect (c.x - 5.0f, c.y - 1.5f, 10.0f, 3.0f);
            break;
        case 2:   // a folded paper with lines of print
            g.fillRect (c.x - 6.0f, c.y - 6.0f, 12.0f, 12.0f);
            g.setColour (down ? Colour (0xff0090c0) : grey);
            g.fillRect (c.x - 4.0f, c.y - 4.0f, 4.0f, 3.0f);
            for (int i = 0; i < 3; ++i)
                g.fillRect (c.x - 4.0f, c.y + (float) i * 2.5f, 8.0f, 1.0f);
            g.fillRect (c.x + 1.0f, c.y - 4.0f, 3.0f, 1.0f);
            g.fillRect (c.x + 1.0f, c.y - 2.0f, 3.0f, 1.0f);
            break;
        case 3:   // two speech bubbles
        {
            // Both bubbles and their tails go into one path and are filled together, so where the
            // bubbles overlap they merge into one white shape.
            juce::Path bubbles;
            bubbles.addRoundedRectangle (c.x - 7.5f, c.y - 6.0f, 9.0f, 7.0f, 2.0f);
            bubbles.addTriangle (c.x - 5.5f, c.y + 0.5f, c.x - 2.5f, c.y + 0.5f, c.x - 6.0f, c.y + 3.5f);
            bubbles.addRoundedRectangle (c.x - 1.0f, c.y - 1.5f, 8.5f, 6.5f, 2.0f);
            bubbles.addTriangle (c.x + 3.0f, c.y + 4.5f, c.x + 6.0f, c.y + 4.5f, c.x + 6.5f, c.y + 7.5f);
            g.fillPath (bubbles);
            break;
        }
        default:   // a question answered
            g.setFont (KVFontInfo::embeddedFont (4).withHeight (15.0f));
            g.drawText ("?", body, juce::Justification::centred, false);
            break;
    }
}

} // namespace

// Lets other picture classes use the same white button face, which is otherwise private to these
// functions.
void PresetSettingsPictures::drawWhiteFace (juce::Graphics& g, juce::Rectangle<float> area, bool down)
{
    whiteFace (g, area, down);
}

bool PresetSettingsPictures::draw (juce::Graphics& g, const PictureSpec& spec, int frame, juce::Rectangle<float> r)
{
    const auto& p = spec.painter;
    // Painters with two states get this flag, so any frame other than 1 shows their first state.
    // The fields and the drop-down get the frame index itself because they tell three frames
    // apart.
    const bool second = frame == 1;
    if (p == "presetButton")
    {
        // The face fills almost the whole frame, so it has to come before the glyph.
        darkFace (g, r, second);
        glyph (g, spec.argument, r, juce::Colour (0xffd8dde2));
    }
    else if (p == "presetButtonWhite")
    {
        whiteFace (g, r, second);
        glyph (g, spec.argument, r, second ? blue : grey);
    }
    else if (p == "presetLoad") load (g, spec.argument == "white", frame, r);
    else if (p == "whiteCombo") whiteCombo (g, frame, r);
    else if (p == "whiteField") load (g, true, frame, r);
    else if (p == "kindIcon") kindIcon (g, spec.argument, r);
    else if (p == "checkBox15") checkBox (g, second, r);
    else if (p == "radio15") radio (g, second, r);
    else if (p == "settingsTab") tab (g, spec.argument, second, r);
    else if (p == "aboutLogo") logo (g, second, r);
    else if (p == "aboutLink") link (g, spec.argument.getIntValue(), second, r);
    else
        return false;
    // Reached once a painter name has matched, even if its argument selected no symbol, so the
    // caller looks no further.
    return true;
}
