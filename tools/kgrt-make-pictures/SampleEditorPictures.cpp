/*
 * Paints two title icons and two kinds of two-frame buttons. draw chooses by the painter's name;
 * for the buttons it lays down a white face first and then a glyph picked by the row's argument,
 * where frame 1 is the pressed, blue version. The glyph helpers use fixed pixel sizes, so r only
 * decides where they go, not how large they become.
 */
#include "SampleEditorPictures.h"

#include "PresetSettingsPictures.h"

namespace
{
using juce::Colour;
using juce::Rectangle;

const Colour blue (0xff00b0ec);
const Colour grey (0xff6a6f76);

// The background is borrowed from PresetSettingsPictures, so a change to that face also alters
// these buttons.
void face (juce::Graphics& g, Rectangle<float> r, bool down)
{
    PresetSettingsPictures::drawWhiteFace (g, r, down);
}

/** Three list lines, each with a box: ticked (select all) or empty (deselect all). */
void listGlyph (juce::Graphics& g, Rectangle<float> r, bool ticked, Colour c)
{
    for (int i = 0; i < 3; ++i)
    {
        // The lines start 7, 12 and 17 pixels down. A box is 4 high and begins 1.5 above its line,
        // which brings their middles roughly level.
        const float y = r.getY() + 7.0f + 5.0f * (float) i;
        const Rectangle<float> box (r.getX() + 6.0f, y - 1.5f, 4.0f, 4.0f);
        g.setColour (c);
        if (ticked)
            g.fillRect (box);
        else
            g.drawRect (box, 1.0f);
        g.fillRect (r.getX() + 12.0f, y, 9.0f, 1.5f);
    }
}

/** A tuning fork over a short wave: the sample editor's title icon. */
void tuningIcon (juce::Graphics& g, Rectangle<float> r)
{
    g.setColour (blue);
    g.fillRoundedRectangle (r.reduced (1.0f), 4.0f);
    g.setColour (juce::Colours::white);
    const float cx = r.getCentreX(), top = r.getY() + 5.0f;
    g.fillRect (cx - 5.0f, top, 2.0f, 9.0f);
    g.fillRect (cx + 3.0f, top, 2.0f, 9.0f);
    // The crossbar starts one pixel before the prongs end, and the stem one pixel before the bar
    // ends, so no gap can show between them.
    g.fillRect (cx - 5.0f, top + 8.0f, 10.0f, 2.0f);
    g.fillRect (cx - 1.0f, top + 9.0f, 2.0f, 6.0f);
    juce::Path wave;
    wave.startNewSubPath (r.getX() + 4.0f, r.getBottom() - 6.0f);
    // One pixel and 0.9 radian per step make a wave of about 7 pixels, 2 high either way. The
    // start point stands for i = 0, where the sine is zero, so the loop begins at 1.
    for (int i = 1; i <= 19; ++i)
        wave.lineTo (r.getX() + 4.0f + (float) i, r.getBottom() - 6.0f - 2.0f * std::sin ((float) i * 0.9f));
    g.strokePath (wave, juce::PathStrokeType (1.2f));
}

/** A controller knob with a MIDI socket's pins: the learning window's title icon. */
void learnIcon (juce::Graphics& g, Rectangle<float> r)
{
    g.setColour (blue);
    g.fillRoundedRectangle (r.reduced (1.0f), 4.0f);
    g.setColour (juce::Colours::white);
    const auto c = r.getCentre();
    g.drawEllipse (c.x - 8.0f, c.y - 8.0f, 16.0f, 16.0f, 1.6f);
    for (int i = 0; i < 5; ++i)
    {
        // The angles run from 135 to 405 degrees in steps of 67.5. As y grows downwards, that
        // leads from the lower left over the top (i = 2, 270 degrees) to the lower right, and
        // leaves the bottom open.
        const float a = juce::MathConstants<float>::pi * (0.75f + 0.375f * (float) i);
        g.fillEllipse (c.x + 4.8f * std::cos (a) - 1.2f, c.y + 4.8f * std::sin (a) - 1.2f, 2.4f, 2.4f);
    }
    g.fillRect (c.x - 1.5f, c.y + 6.0f, 3.0f, 2.0f);
}

void learnGlyph (juce::Graphics& g, const juce::String& which, Rectangle<float> r, Colour c)
{
    const auto m = r.getCentre();
    // The colour serves strokes and fills alike. Names other than "assign" and "learn" end in the
    // cross, so a misspelt argument still gives a picture.
    g.setColour (c);
    if (which == "assign")
    {
        // A check mark: put the parameter on the chosen source.
        juce::Path tick;
        tick.startNewSubPath (m.x - 6.0f, m.y);
        tick.lineTo (m.x - 2.0f, m.y + 4.5f);
        tick.lineTo (m.x + 6.0f, m.y - 5.0f);
        g.strokePath (tick, juce::PathStrokeType (2.2f));
    }
    else if (which == "learn")
    {
        // A recording dot in a ring: listen for the next source.
        g.drawEllipse (m.x - 7.0f, m.y - 7.0f, 14.0f, 14.0f, 1.5f);
        g.fillEllipse (m.x - 3.5f, m.y - 3.5f, 7.0f, 7.0f);
    }
    else
    {
        // A cross: clear the assignment.
        juce::Path cross;
        cross.startNewSubPath (m.x - 5.0f, m.y - 5.0f);
        cross.lineTo (m.x + 5.0f, m.y + 5.0f);
        cross.startNewSubPath (m.x + 5.0f, m.y - 5.0f);
        cross.lineTo (m.x - 5.0f, m.y + 5.0f);
        g.strokePath (cross, juce::PathStrokeType (2.2f));
    }
}
} // namespace

bool SampleEditorPictures::draw (juce::Graphics& g, const PictureSpec& spec, int frame, juce::Rectangle<float> r)
{
    const auto& p = spec.painter;
    if (p == "sampleEditorIcon")
        tuningIcon (g, r);
    else if (p == "learnIcon")
        learnIcon (g, r);
    else if (p == "selectRows")
    {
        face (g, r, frame == 1);
        // Just the exact argument "all" fills the boxes; everything else gives the empty ones.
        listGlyph (g, r, spec.argument == "all", frame == 1 ? blue : grey);
    }
    else if (p == "learnButton")
    {
        face (g, r, frame == 1);
        learnGlyph (g, spec.argument, r, frame == 1 ? blue : grey);
    }
    else
        return false;
    return true;
}
