/*
 * Paints the effects pages' fixed artwork, the padlock and the filter-type icons straight into the
 * caller's Graphics, keeping nothing between calls. The row's painter name chooses the kind of
 * picture, and for a page the argument chooses the unit. Page functions work in page coordinates:
 * the origin is first moved to the frame's corner, and small helpers add the one-pixel offset
 * between page and picture. The padlock and the icons instead measure from the edges of the
 * frame's rectangle.
 */
#include "FxPagePictures.h"

#include "PicturePalette.h"
#include "ui/foundation/KVFontInfo.h"

#include <cmath>

namespace
{
using juce::Colour;
using juce::Rectangle;

const Colour caption (0xff8d949c);
const Colour iconGrey (0xffa0a6ad);

juce::Font captionFont (float height)
{
    return KVFontInfo::embeddedFont (2).withHeight (height);   // embedded: the same pixels everywhere
}

/** A caption given in page coordinates; the picture starts one pixel up and left of the page. */
void text (juce::Graphics& g, const juce::String& s, int x, int y, int w, int h, float height = 10.0f,
           Colour colour = caption)
{
    g.setColour (colour);
    g.setFont (captionFont (height));
    // The text stays on one line and may be squeezed to 70 % of its width before it is shortened,
    // which lets longer captions fit narrow boxes.
    g.drawFittedText (s, { x + 1, y + 1, w, h }, juce::Justification::centred, 1, 0.7f);
}

/** A sunken frame around a display, in page coordinates. */
void displayFrame (juce::Graphics& g, int x, int y, int w, int h)
{
    // The frame grows two pixels outwards, so it surrounds the display: one at 120, 39 of 858 x
    // 204 gives a fill at 119, 38 of 862 x 208 in the picture.
    const auto r = Rectangle<float> ((float) x + 1.0f, (float) y + 1.0f, (float) w, (float) h).expanded (2.0f);
    g.setColour (Colour (0xff0b0c0e));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.drawRoundedRectangle (r.expanded (0.5f), 4.0f, 1.0f);
}

/** The row of a unit's controls along the bottom: a slightly darker band. */
void controlRow (juce::Graphics& g, int x, int w)
{
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    // Only x is shifted here; 248 is already a picture coordinate, one more than the page's 247.
    g.fillRoundedRectangle ((float) x + 1.0f, 248.0f, (float) w, 32.0f, 4.0f);
}

void meterCaptions (juce::Graphics& g, std::initializer_list<std::pair<int, const char*>> meters)
{
    for (const auto& [x, name] : meters)
        text (g, name, x, 28, 35, 13, 9.5f);
}

// Icons drawn in a 26 x 26 box given in page coordinates.
Rectangle<float> iconBox (int x, int y) { return Rectangle<float> ((float) x + 1.0f, (float) y + 1.0f, 26.0f, 26.0f).reduced (6.0f); }

void volumeIcon (juce::Graphics& g, int x, int y)
{
    const auto a = iconBox (x, y);
    juce::Path p;
    p.addTriangle (a.getX(), a.getBottom(), a.getRight(), a.getBottom(), a.getRight(), a.getY());
    g.setColour (iconGrey);
    g.fillPath (p);
}

void panIcon (juce::Graphics& g, int x, int y)
{
    const auto a = iconBox (x, y);
    g.setColour (iconGrey);
    juce::Path p;
    const float cy = a.getCentreY();
    p.addArrow ({ a.getCentreX(), cy, a.getX(), cy }, 1.5f, 5.0f, 4.0f);
    p.addArrow ({ a.getCentreX(), cy, a.getRight(), cy }, 1.5f, 5.0f, 4.0f);
    g.fillPath (p);
}

void feedbackIcon (juce::Graphics& g, int x, int y)
{
    const auto a = iconBox (x, y);
    g.setColour (iconGrey);
    juce::Path loop;
    // Arc angles run clockwise from the top, so going from 0.5 to 2 pi - 0.3 leaves a gap of 0.8
    // radians there for the arrow head.
    loop.addCentredArc (a.getCentreX(), a.getCentreY(), a.getWidth() * 0.45f, a.getHeight() * 0.45f, 0.0f, 0.5f,
                        juce::MathConstants<float>::twoPi - 0.3f, true);
    g.strokePath (loop, juce::PathStrokeType (1.6f));
    juce::Path head;
    // The head sits on the arc's start. Sine for x and minus cosine for y match the arc's
    // clockwise-from-top angles, so the 0.5 and the 0.45 radius must change together with those of
    // the arc.
    const float hx = a.getCentreX() + std::sin (0.5f) * a.getWidth() * 0.45f;
    const float hy = a.getCentreY() - std::cos (0.5f) * a.getHeight() * 0.45f;
    head.addTriangle (hx - 3.5f, hy - 3.0f, hx + 3.5f, hy, hx - 2.0f, hy + 3.5f);
    g.fillPath (head);
}

void clockIcon (juce::Graphics& g, int x, int y)
{
    const auto a = iconBox (x, y);
    g.setColour (iconGrey);
    g.drawEllipse (a, 1.5f);
    g.drawLine (a.getCentreX(), a.getCentreY(), a.getCentreX(), a.getY() + 3.0f, 1.5f);
    g.drawLine (a.getCentreX(), a.getCentreY(), a.getRight() - 3.5f, a.getCentreY(), 1.5f);
}

void compressorPage (juce::Graphics& g)
{
    displayFrame (g, 120, 39, 858, 204);
    text (g, "ATTACK", 1018, 44, 80, 13);
    text (g, "RELEASE", 1018, 132, 80, 13);
    text (g, "AUTO REL", 1072, 217, 46, 13, 8.5f);
    meterCaptions (g, { { 1119, "IN" }, { 1165, "GR" }, { 1211, "OUT" } });
    text (g, "AUTO GAIN", 1105, 245, 64, 12, 8.5f);
    controlRow (g, 486, 348);
}

void echoPage (juce::Graphics& g)
{
    meterCaptions (g, { { 1119, "SEND" }, { 1165, "REV" } });
    text (g, "GRID", 920, 198, 60, 13, 9.5f);
    controlRow (g, 291, 632);
    volumeIcon (g, 425, 250);
    panIcon (g, 513, 251);
    feedbackIcon (g, 608, 251);
}

void eqPage (juce::Graphics& g)
{
    displayFrame (g, 129, 41, 1002, 202);
    meterCaptions (g, { { 1211, "OUT" } });
    controlRow (g, 438, 367);
}

void reverbPage (juce::Graphics& g)
{
    displayFrame (g, 368, 42, 479, 180);
    text (g, "SIZE", 916, 66, 80, 13);
    text (g, "PRE-DELAY", 916, 154, 80, 13);
    text (g, "BASS", 1002, 66, 80, 13);
    text (g, "TREBLE", 1002, 154, 80, 13);
    meterCaptions (g, { { 1165, "IN" }, { 1211, "OUT" } });
    text (g, "SEND", 1110, 262, 40, 18, 9.5f);
    controlRow (g, 346, 524);
    volumeIcon (g, 493, 250);
    clockIcon (g, 587, 250);
}

void sendLock (juce::Graphics& g, int frame, Rectangle<float> r)
{
    // Frame 1 is the closed lock, amber with its shackle centred; in any other frame it is grey
    // and the shackle stands three pixels to the right.
    const bool locked = frame == 1;
    const auto colour = locked ? palette::amber : iconGrey;
    auto body = Rectangle<float> (r.getX() + 3.0f, r.getY() + 8.0f, r.getWidth() - 6.0f, r.getHeight() - 9.0f);
    g.setColour (colour);
    g.fillRoundedRectangle (body, 1.5f);
    juce::Path shackle;
    const float cx = body.getCentreX() + (locked ? 0.0f : 3.0f), top = r.getY() + 2.0f;
    shackle.startNewSubPath (cx - 4.0f, body.getY());
    shackle.lineTo (cx - 4.0f, top + 4.0f);
    shackle.quadraticTo (cx - 4.0f, top, cx, top);
    shackle.quadraticTo (cx + 4.0f, top, cx + 4.0f, top + 4.0f);
    shackle.lineTo (cx + 4.0f, locked ? body.getY() : top + 6.0f);
    g.strokePath (shackle, juce::PathStrokeType (1.6f));
    g.setColour (juce::Colour (0xff1d1f22));
    g.fillEllipse (body.getCentreX() - 1.5f, body.getCentreY() - 1.5f, 3.0f, 3.0f);
}

/** A filter type's response curve: the cuts fall, the shelves step, the peak bumps. */
void eqIcon (juce::Graphics& g, int frame, const juce::String& type, Rectangle<float> r)
{
    auto body = r.reduced (1.0f);
    g.setColour (Colour (frame == 1 ? 0xff15171a : 0xff24272b));
    g.fillRoundedRectangle (body, 3.0f);
    g.setColour (frame == 1 ? palette::blue : Colour (0xff3d4248));
    g.drawRoundedRectangle (body, 3.0f, 1.0f);
    const auto a = body.reduced (8.0f, 6.0f);
    const float top = a.getY(), mid = a.getCentreY(), bottom = a.getBottom();
    juce::Path p;
    // Samples yAt at 41 evenly spaced points, t running from 0 at the left edge to 1 at the right.
    // yAt returns a y position, so smaller values are higher on the icon.
    auto curve = [&] (auto yAt)
    {
        for (int i = 0; i <= 40; ++i)
        {
            const float t = (float) i / 40.0f;
            const float x = a.getX() + t * a.getWidth();
            if (i == 0)
                p.startNewSubPath (x, yAt (t));
            else
                p.lineTo (x, yAt (t));
        }
    };
    // A smooth step from 0 to 1 that passes 0.5 at t = at. With at = 0.3 it is about 0.005 at t =
    // 0 and 0.995 at t = 0.6, so the curves are nearly flat at both ends.
    auto s = [] (float t, float at) { return 1.0f / (1.0f + std::exp (-(t - at) * 18.0f)); };
    // Cuts blend between bottom and mid, shelves between mid and three pixels below top. A type
    // with none of these four names gets the bell, which touches top at t = 0.5 and has dropped to
    // about a tenth of its height at t = 0.25.
    if (type == "LCF")
        curve ([&] (float t) { return bottom + (mid - bottom) * s (t, 0.3f); });
    else if (type == "HCF")
        curve ([&] (float t) { return mid + (bottom - mid) * s (t, 0.7f); });
    else if (type == "LSF")
        curve ([&] (float t) { return top + 3.0f + (mid - top - 3.0f) * s (t, 0.4f); });
    else if (type == "HSF")
        curve ([&] (float t) { return mid + (top + 3.0f - mid) * s (t, 0.6f); });
    else
        curve ([&] (float t) { return mid - (mid - top) * std::exp (-std::pow ((t - 0.5f) * 6.0f, 2.0f)); });
    g.setColour (frame == 1 ? palette::blue : iconGrey);
    g.strokePath (p, juce::PathStrokeType (1.8f));
}
} // namespace

bool FxPagePictures::draw (juce::Graphics& g, const PictureSpec& spec, int frame, Rectangle<float> area)
{
    const auto& p = spec.painter;
    if (p == "fxPage")
    {
        // Undoes the origin shift on return, so the caller's next drawing is not displaced.
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (area.getPosition().toInt());
        // The frame index plays no part here: each frame of a page row gets the same overlay. An
        // unmatched argument draws nothing yet still counts as handled.
        if (spec.argument == "comp") compressorPage (g);
        else if (spec.argument == "echo") echoPage (g);
        else if (spec.argument == "eq") eqPage (g);
        else if (spec.argument == "reverb") reverbPage (g);
        return true;
    }
    if (p == "fxLock")
    {
        sendLock (g, frame, area);
        return true;
    }
    if (p == "eqIcon")
    {
        eqIcon (g, frame, spec.argument, area);
        return true;
    }
    return false;
}
