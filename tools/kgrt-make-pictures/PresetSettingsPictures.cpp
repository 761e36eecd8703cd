#include "PresetSettingsPictures.h"

#include "ui/foundation/KVFontInfo.h"

namespace
{
using juce::Colour;
using juce::Rectangle;

const Colour blue (0xff00b0ec);
const Colour grey (0xff6a6f76);
const Colour frameGrey (0xffb8bcc2);

void darkFace (juce::Graphics& g, Rectangle<float> r, bool down)
{
    auto body = r.reduced (1.0f);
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
    if (which == "prev" || which == "next")
    {
        const float d = which == "prev" ? -1.0f : 1.0f;
        p.addTriangle (cx - 3.0f * d, cy - 5.0f, cx - 3.0f * d, cy + 5.0f, cx + 4.0f * d, cy);
        g.fillPath (p);
    }
    else if (which == "save")
    {
        // A floppy: body, label and shutter.
        const Rectangle<float> body (cx - 6.0f, cy - 6.0f, 12.0f, 12.0f);
        g.fillRoundedRectangle (body, 1.5f);
        g.setColour (c.contrasting (0.8f));
        g.fillRect (cx - 3.5f, cy - 6.0f, 7.0f, 4.0f);
        g.fillRect (cx - 4.0f, cy + 1.0f, 8.0f, 4.0f);
    }
}

void load (juce::Graphics& g, bool white, int frame, Rectangle<float> r)
{
    auto body = r.reduced (1.0f);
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
            g.fillRect (x - 2.0f, r.getY() + 9.0f + 4.0f * (float) i, 6.0f, 3.0f);
        }
    }
    else   // the settings window: a gear
    {
        const auto c = r.getCentre();
        for (int i = 0; i < 8; ++i)
        {
            juce::Path tooth;
            tooth.addRectangle (-1.5f, -10.0f, 3.0f, 5.0f);
            g.fillPath (tooth, juce::AffineTransform::rotation ((float) i * juce::MathConstants<float>::pi / 4.0f)
                                   .translated (c.x, c.y));
        }
        g.fillEllipse (c.x - 6.5f, c.y - 6.5f, 13.0f, 13.0f);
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
    if (on)
        g.fillEllipse (r.reduced (4.5f));
}

void tab (juce::Graphics& g, const juce::String& page, bool on, Rectangle<float> r)
{
    auto body = r.reduced (1.0f);
    g.setColour (on ? blue : Colour (0xffeeeeee));
    g.fillRoundedRectangle (body, 4.0f);
    g.setColour (on ? juce::Colours::white : grey);
    g.setFont (KVFontInfo::embeddedFont (4).withHeight (11.0f));   // Helvetica Bold, embedded
    const juce::String letters = page == "MIDI" ? "MI" : page.substring (0, 2);
    g.drawText (letters, body, juce::Justification::centred, false);
}

void logo (juce::Graphics& g, bool down, Rectangle<float> r)
{
    g.setColour (down ? Colour (0xff0090c0) : blue);
    g.setFont (KVFontInfo::embeddedFont (4).withHeight (17.0f));
    g.drawText ("KORVANE", r, juce::Justification::centred, false);
}

void link (juce::Graphics& g, int which, bool down, Rectangle<float> r)
{
    auto body = r.reduced (2.0f);
    g.setColour (down ? Colour (0xff0090c0) : grey);
    g.fillEllipse (body);
    g.setColour (juce::Colours::white);
    const auto c = body.getCentre();
    switch (which)
    {
        case 0: g.fillRect (c.x - 5.0f, c.y - 1.0f, 10.0f, 2.0f); g.fillRect (c.x - 1.0f, c.y - 5.0f, 2.0f, 10.0f); break;
        case 1:
        {
            juce::Path play;
            play.addTriangle (c.x - 3.0f, c.y - 5.0f, c.x - 3.0f, c.y + 5.0f, c.x + 5.0f, c.y);
            g.fillPath (play);
            break;
        }
        case 2: g.fillRect (c.x - 5.0f, c.y - 4.0f, 10.0f, 8.0f); break;
        case 3: g.fillEllipse (c.x - 5.0f, c.y - 5.0f, 10.0f, 10.0f); break;
        default: g.drawText ("?", body, juce::Justification::centred, false); break;
    }
}

} // namespace

void PresetSettingsPictures::drawWhiteFace (juce::Graphics& g, juce::Rectangle<float> area, bool down)
{
    whiteFace (g, area, down);
}

bool PresetSettingsPictures::draw (juce::Graphics& g, const PictureSpec& spec, int frame, juce::Rectangle<float> r)
{
    const auto& p = spec.painter;
    const bool second = frame == 1;
    if (p == "presetButton")
    {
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
    return true;
}
