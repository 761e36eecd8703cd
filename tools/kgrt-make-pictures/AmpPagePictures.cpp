/*
 * Paints the amp page's artwork with JUCE vector calls, one frame of one picture at a time.
 * AmpPagePictures::draw matches the painter name in the spec, turns the spec's argument into a
 * model number, type, side, text or colour, and passes the area to one helper in the anonymous
 * namespace. The helpers keep nothing between calls; they share only constant colours and tables,
 * so the same input paints the same picture. Each one works from back to front, so the order of
 * its fills matters. The amplifier fronts also join three sets of data by model number: the face
 * table, the switch captions and the knob places.
 */
#include "AmpPagePictures.h"

#include "ui/foundation/KVFontInfo.h"

#include <cmath>

namespace
{
using juce::Colour;
using juce::Rectangle;

const Colour rim (0xff0c0d0f);
const Colour panel (0xff1e2125);
const Colour panelLight (0xff2b2f34);
// Marks the active state in the switches, selectors, arrows, buttons and list items, so changing
// it changes them all together.
const Colour amber (0xffeb9b0f);

juce::Font labelFont (float height)
{
    return KVFontInfo::embeddedFont (2).withHeight (height);   // embedded: the same pixels everywhere
}

// Draws one centred line. The text may be squeezed to 60% of its width to fit, and the box is
// rounded to whole pixels first, so fractional positions can shift by up to half a pixel.
void label (juce::Graphics& g, const juce::String& text, Rectangle<float> r, Colour colour, float height)
{
    g.setColour (colour);
    g.setFont (labelFont (height));
    g.drawFittedText (text, r.toNearestInt(), juce::Justification::centred, 1, 0.6f);
}

juce::StringArray words (const char* text) { return juce::StringArray::fromTokens (text, ",", ""); }

// ---- the page and its control bar ----------------------------------------

void page (juce::Graphics& g, Rectangle<float> r)
{
    // The gradient runs between the top and bottom of the area itself, so the shading spans the
    // whole page whatever its height.
    g.setGradientFill (juce::ColourGradient (panelLight, 0.0f, r.getY(), Colour (0xff121416), 0.0f, r.getBottom(), false));
    g.fillRect (r);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    for (float y = r.getY() + 3.0f; y < r.getBottom(); y += 6.0f)
        g.fillRect (r.getX(), y, r.getWidth(), 1.0f);
}

void ctrlBar (juce::Graphics& g, Rectangle<float> r)
{
    g.setColour (Colour (0xff101214));
    g.fillRect (r);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.fillRect (r.withHeight (1.0f));
    // The captions sit at fixed distances from the bar's left edge and do not scale with its
    // width, so they fit only the bar width they were laid out for.
    label (g, "IN", { r.getX() + 165.0f, r.getY() + 16.0f, 24.0f, 30.0f }, juce::Colours::grey, 11.0f);
    label (g, "OUT", { r.getX() + 1058.0f, r.getY() + 16.0f, 28.0f, 30.0f }, juce::Colours::grey, 11.0f);
}

void stripe (juce::Graphics& g, Rectangle<float> r)
{
    g.setColour (Colour (0xff050607));
    g.fillRect (r);
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    // Bars of 3 pixels at a pitch of 4 leave a 1 pixel dark gap between neighbours.
    for (float x = r.getX(); x < r.getRight(); x += 4.0f)
        g.fillRect (x, r.getY(), 3.0f, r.getHeight());
}

// ---- amplifier fronts -----------------------------------------------------

struct Face
{
    const char* name;
    Colour chassis, plate, ink;
    // Measured from the face's top left corner, like the knob and switch places; face() moves all
    // of them by the area's origin.
    Rectangle<float> plateArea;
    // The order must follow knobPlaces() for the same model, because names and places are paired
    // by index. The two lists are equally long for each face here, for example 7 and 7 for model
    // 1.
    const char* knobLabels;    // one per knob, left to right, top row first
};

// The index is the model number that switchCaptions() and knobPlaces() switch on, and face()
// clamps to 0..5. A new or moved entry therefore needs the same change in all three places.
const Face faces[] = {
    { "57 DELIGHT", Colour (0xffc7a467), Colour (0xff3a2a1c), Colour (0xffe9dcc0), { 300, 290, 440, 110 },
      "TONE,GAIN,MASTER" },
    { "65 TWANG", Colour (0xff17181a), Colour (0xffb9bcc0), Colour (0xff111111), { 250, 66, 720, 98 },
      "VOLUME,TREBLE,MIDDLE,BASS,DRIVE,LEVEL,MASTER" },
    { "JAZZ 120", Colour (0xff1b1c1e), Colour (0xff8c9096), Colour (0xff111111), { 220, 128, 790, 92 },
      "VOLUME,TREBLE,MIDDLE,BASS,MASTER,DIST,SPEED,DEPTH,CHORUS" },
    { "LEAD 800", Colour (0xff141414), Colour (0xffc9a440), Colour (0xff141414), { 120, 296, 880, 92 },
      "PRESENCE,BASS,MIDDLE,TREBLE,MASTER,PREAMP" },
    { "METAL TREBLE", Colour (0xff101011), Colour (0xff9da2a8), Colour (0xff0d0d0d), { 90, 272, 940, 136 },
      "PRES,MASTER,GAIN,PRES,MASTER,GAIN,PRES,MASTER,GAIN,BASS,MID,TREBLE,BASS,MID,TREBLE,BASS,MID,TREBLE" },
    { "METAL DOUBLE", Colour (0xff101011), Colour (0xff7d8791), Colour (0xff0d0d0d), { 90, 272, 940, 136 },
      "PRES,MASTER,GAIN,PRES,MASTER,GAIN,PRES,MASTER,GAIN,BASS,MID,TREBLE,BASS,MID,TREBLE,BASS,MID,TREBLE" },
};

struct SwitchCaption
{
    const char* name;
    Rectangle<float> place;   // the switch as the page places it
    bool above = false;       // the name over the switch instead of under it
};

/** Each face's switches, as the page places them, with the names printed by them. */
std::vector<SwitchCaption> switchCaptions (int model)
{
    // Models 4 and 5 share the default layout, as they do in knobPlaces().
    switch (model)
    {
        case 0: return { { "DRIVE", { 338, 329, 36, 28 } }, { "POWER", { 385, 329, 36, 28 } } };
        case 1: return { { "BRIGHT", { 273, 101, 15, 37 } }, { "DRIVE", { 560, 101, 15, 37 } },
                         { "POWER", { 768, 101, 15, 37 } } };
        case 2: return { { "BRIGHT", { 241, 149, 29, 44 } }, { "POWER", { 957, 161, 26, 28 } } };
        case 3: return { { "POWER", { 144, 311, 46, 52 } }, { "DRIVE", { 200, 311, 46, 52 } } };
        default:
            // Channel 3 on the left; a mode switch under each channel's selector.
            return { { "POWER", { 105, 316, 37, 37 } },
                     { "CH 3", { 544, 301, 22, 20 }, true }, { "CH 2", { 753, 301, 22, 20 }, true },
                     { "CH 1", { 962, 301, 22, 20 }, true },
                     { "MODE", { 544, 353, 22, 20 } }, { "MODE", { 753, 353, 22, 20 } }, { "MODE", { 962, 353, 22, 20 } } };
    }
}

/** Where each face's knobs stand, as the page places them. */
std::vector<Rectangle<float>> knobPlaces (int model)
{
    std::vector<Rectangle<float>> places;
    // Appends one knob per x, all with the same top and size, so the order of the xs and of the
    // calls to row decides which name each knob gets.
    auto row = [&places] (std::initializer_list<float> xs, float y, float w, float h)
    {
        for (float x : xs)
            places.emplace_back (x, y, w, h);
    };
    switch (model)
    {
        case 0: row ({ 478, 557, 636 }, 307, 77, 77); break;
        case 1: row ({ 300, 356, 412, 468, 587, 643, 699 }, 82, 57, 58); break;
        case 2: row ({ 271, 330, 389, 448, 507, 566, 638, 697, 756 }, 146, 53, 53); break;
        case 3: row ({ 444, 514, 584, 654, 724, 794 }, 318, 49, 49); break;
        default:
            // Top row first: these nine take the three PRES, MASTER, GAIN groups, and the second
            // call takes the three BASS, MID, TREBLE groups. The second knob of the lower row is
            // index 10 and so gets MID.
            row ({ 379, 435, 491, 588, 644, 700, 797, 853, 909 }, 290, 38, 44);
            row ({ 379, 435, 491, 588, 644, 700, 797, 853, 909 }, 349, 38, 44);
            break;
    }
    return places;
}

void grille (juce::Graphics& g, Rectangle<float> r, Colour cloth)
{
    // The cloth must go down first, since the half-transparent weave is drawn over it and takes
    // its tint from it.
    g.setColour (cloth);
    g.fillRoundedRectangle (r, 6.0f);
    {
        // The weave stays on the cloth: its diagonals start left of it and end right of it.
        const juce::Graphics::ScopedSaveState clothOnly (g);
        // Clipping to the same rounded shape keeps the weave out of the corners too. The saved
        // state ends with this block, which matters for the border below: under the clip, the
        // outer half of its 3 pixel stroke would be cut off.
        juce::Path cut;
        cut.addRoundedRectangle (r, 6.0f);
        g.reduceClipRegion (cut);
        g.setColour (cloth.brighter (0.25f).withAlpha (0.5f));
        // Each line climbs as far as it runs, so the weave is at 45 degrees. Starting at minus the
        // height lets the first lines reach the top left corner: with a height of 100, the line
        // for d = -100 ends exactly there.
        for (float d = -r.getHeight(); d < r.getWidth(); d += 7.0f)
            g.drawLine (r.getX() + d, r.getBottom(), r.getX() + d + r.getHeight(), r.getY(), 1.0f);
    }
    g.setColour (rim);
    g.drawRoundedRectangle (r, 6.0f, 3.0f);
}

void face (juce::Graphics& g, Rectangle<float> r, int model)
{
    // The clamp keeps the table lookup in range for any number in the spec's argument.
    const auto& f = faces[juce::jlimit (0, 5, model)];
    // Chassis with a rounded edge, the grille cloth behind the panel.
    g.setColour (rim);
    g.fillRoundedRectangle (r, 14.0f);
    g.setColour (f.chassis);
    g.fillRoundedRectangle (r.reduced (6.0f), 12.0f);
    auto inner = r.reduced (26.0f);
    // The cloth colour is half the darkened chassis colour and half a fixed grey, so each
    // amplifier keeps a hint of its own colour behind the plate.
    grille (g, inner, f.chassis.darker (0.6f).interpolatedWith (Colour (0xff3b3a36), 0.5f));

    // The control plate with the knob names beneath the knobs.
    const auto plate = f.plateArea.translated (r.getX(), r.getY());
    // A dark shape 3 pixels larger on each side goes under the plate and shows as its outline.
    g.setColour (rim);
    g.fillRoundedRectangle (plate.expanded (3.0f), 6.0f);
    g.setGradientFill (juce::ColourGradient (f.plate.brighter (0.15f), 0.0f, plate.getY(), f.plate.darker (0.2f), 0.0f,
                                             plate.getBottom(), false));
    g.fillRoundedRectangle (plate, 5.0f);
    const auto names = words (f.knobLabels);
    const auto places = knobPlaces (model);
    // Stops at the shorter of the two lists, so a missing name leaves a knob without a caption and
    // does not read past the end.
    for (size_t i = 0; i < places.size() && (int) i < names.size(); ++i)
    {
        const auto k = places[i].translated (r.getX(), r.getY());
        // The box is 60 wide, centred on the knob, and starts 3 pixels above the bottom of the
        // knob's area. The first knob of model 0 (x 478, y 307, 77 by 77) gets a box from x 486.5
        // to 546.5 and y 381 to 393, inside the plate that ends at y 400.
        label (g, names[(int) i], { k.getCentreX() - 30.0f, k.getBottom() - 3.0f, 60.0f, 12.0f }, f.ink, 9.0f);
    }
    for (const auto& sw : switchCaptions (model))
    {
        const auto k = sw.place.translated (r.getX(), r.getY());
        // Either way 1 pixel is left between the 11 pixel high name and the switch. CH 3 at y 301
        // has its name from 289 to 300; the MODE switch below it ends at 373 and has its name from
        // 374.
        const float y = sw.above ? k.getY() - 12.0f : k.getBottom() + 1.0f;
        label (g, sw.name, { k.getCentreX() - 24.0f, y, 48.0f, 11.0f }, f.ink, 9.0f);
    }
    // The maker's badge on the grille, top left.
    const Rectangle<float> badge (r.getX() + 60.0f, r.getY() + 30.0f, 260.0f, 44.0f);
    label (g, f.name, badge, model == 0 ? Colour (0xff2a1d10) : Colour (0xffdedede), 30.0f);
}

// ---- switches and lamps ---------------------------------------------------

void toggle (juce::Graphics& g, int frame, Rectangle<float> r)
{
    // The margin is 12% of the width, but at least 1 pixel. A 15 by 37 frame loses 1.8 on each
    // side, which gives a body of 11.4 by 33.4 and a lever about 15 high.
    auto body = r.reduced (juce::jmax (1.0f, r.getWidth() * 0.12f));
    g.setColour (rim);
    g.fillRoundedRectangle (body, 3.0f);
    g.setColour (Colour (0xff595d62));
    g.fillRoundedRectangle (body.reduced (1.5f), 2.5f);
    // The lever: up when on, down when off.
    const float lever = body.getHeight() * 0.45f;
    // withHeight keeps the top edge, so the lever starts in the up position. Only frame 0 moves it
    // down, leaving the same 2 pixel margin at the bottom.
    auto bat = body.reduced (body.getWidth() * 0.28f, 2.0f).withHeight (lever);
    if (frame == 0)
        bat = bat.withY (body.getBottom() - 2.0f - lever);
    g.setGradientFill (juce::ColourGradient (Colour (0xffeeeeee), bat.getX(), 0.0f, Colour (0xff8a8d91), bat.getRight(),
                                             0.0f, false));
    g.fillRoundedRectangle (bat, bat.getWidth() * 0.4f);
}

void modeSwitch (juce::Graphics& g, int frame, int frames, Rectangle<float> r)
{
    g.setColour (rim);
    g.fillRoundedRectangle (r.reduced (1.0f), 3.0f);
    // The frame count is also the number of positions: the width inside the 3 pixel margins is
    // split evenly among them. With 3 frames and a width of 36, step is 10 and each cell is 9 wide
    // with a 1 pixel gap.
    const float step = (r.getWidth() - 6.0f) / (float) frames;
    for (int i = 0; i < frames; ++i)
    {
        const Rectangle<float> cell (r.getX() + 3.0f + step * (float) i, r.getY() + 4.0f, step - 1.0f, r.getHeight() - 8.0f);
        g.setColour (i == frame ? amber : Colour (0xff3b3f44));
        g.fillRect (cell);
    }
}

void lamp (juce::Graphics& g, int frame, Rectangle<float> r, Colour colour)
{
    auto glass = r.reduced (r.getWidth() * 0.18f);
    g.setColour (rim);
    g.fillEllipse (glass.expanded (2.0f));
    // The glow goes over the dark ring and under the glass, so it tints the surroundings without
    // washing out the glass painted last.
    if (frame == 1)
    {
        g.setColour (colour.withAlpha (0.35f));
        g.fillEllipse (r.reduced (1.0f));
    }
    // A radial gradient from the middle of the glass to the corner of its bounding box. On a round
    // lamp that corner is about 1.41 radii away, so the edge of the glass shows a blend and not
    // the full outer colour.
    g.setGradientFill (juce::ColourGradient (frame == 1 ? colour.brighter (0.6f) : colour.darker (0.8f), glass.getCentreX(),
                                             glass.getCentreY(), frame == 1 ? colour : colour.darker (1.5f), glass.getX(),
                                             glass.getY(), true));
    g.fillEllipse (glass);
}

void selector (juce::Graphics& g, int frame, Rectangle<float> r)
{
    auto dot = r.reduced (4.0f);
    g.setColour (rim);
    g.fillEllipse (dot.expanded (1.0f));
    g.setColour (frame == 1 ? amber : Colour (0xff4a4e54));
    g.fillEllipse (dot);
}

void arrow (juce::Graphics& g, int frame, Rectangle<float> r, bool right)
{
    // Both directions use the same inset box, so the left and right arrows are exact mirror
    // images.
    juce::Path p;
    const auto a = r.reduced (5.0f, 9.0f);
    if (right)
        p.addTriangle (a.getX(), a.getY(), a.getRight(), a.getCentreY(), a.getX(), a.getBottom());
    else
        p.addTriangle (a.getRight(), a.getY(), a.getX(), a.getCentreY(), a.getRight(), a.getBottom());
    g.setColour (frame == 1 ? amber : Colour (0xffc9ccd0));
    g.fillPath (p);
}

void areaButton (juce::Graphics& g, int frame, Rectangle<float> r, bool cabinet)
{
    auto body = r.reduced (1.0f);
    g.setColour (frame == 1 ? Colour (0xff3a3f45) : Colour (0xff202327));
    g.fillRoundedRectangle (body, 4.0f);
    g.setColour (frame == 1 ? amber : Colour (0xff8a8f95));
    g.drawRoundedRectangle (body, 4.0f, 1.0f);
    const auto icon = body.reduced (6.0f);
    // The cabinet icon is a box with one round speaker; the other is an amplifier head in the top
    // 60% of the icon area with three knobs. The outer knobs both stand 2 pixels from the sides,
    // since the right one starts at 5 from the edge and is 3 wide.
    if (cabinet)
    {
        g.drawRect (icon, 1.5f);
        g.drawEllipse (icon.reduced (3.0f), 1.5f);
    }
    else
    {
        g.drawRect (icon.withTrimmedBottom (icon.getHeight() * 0.4f), 1.5f);
        g.fillEllipse (icon.getX() + 2.0f, icon.getY() + 2.0f, 3.0f, 3.0f);
        g.fillEllipse (icon.getCentreX() - 1.5f, icon.getY() + 2.0f, 3.0f, 3.0f);
        g.fillEllipse (icon.getRight() - 5.0f, icon.getY() + 2.0f, 3.0f, 3.0f);
    }
}

// Paints only the background and its outline; the value itself is not part of the picture.
void valueLabel (juce::Graphics& g, int frame, Rectangle<float> r)
{
    g.setColour (rim);
    g.fillRoundedRectangle (r.reduced (1.0f), 4.0f);
    g.setColour (frame == 1 ? amber.withAlpha (0.6f) : juce::Colours::white.withAlpha (0.2f));
    g.drawRoundedRectangle (r.reduced (1.0f), 4.0f, 1.0f);
}

void mixButton (juce::Graphics& g, int frame, Rectangle<float> r, const juce::String& text)
{
    auto body = r.reduced (2.0f);
    // The text chooses the lit colour: red for "M", yellow for "S" and blue for anything else. It
    // shows only in frame 1, where the text turns dark to stay readable on it.
    const auto lit = text == "M" ? Colour (0xffd23c2c) : text == "S" ? Colour (0xffe0c020) : Colour (0xff00b0ec);
    g.setColour (frame == 1 ? lit : Colour (0xff2c3035));
    g.fillRoundedRectangle (body, 3.0f);
    g.setColour (rim);
    g.drawRoundedRectangle (body, 3.0f, 1.0f);
    label (g, text, body, frame == 1 ? Colour (0xff101010) : Colour (0xffb8bcc2), 12.0f);
}

// ---- cabinets, microphones and the mixer ---------------------------------

const char* const cabinetNames[] = { "1x12-57D", "2x12-65T", "2x12-120", "4x12-60A", "4x12-60B", "4x12-Ro", "4x12-Ri" };
const int speakerCounts[] = { 1, 2, 2, 4, 4, 4, 4 };

void speakers (juce::Graphics& g, Rectangle<float> front, int count)
{
    // One speaker fills the front, two stand side by side and four form a 2 by 2 grid filled row
    // by row, so i = 3 lands in the right column of the lower row.
    const int columns = count == 1 ? 1 : 2;
    const int rows = count <= 2 ? 1 : 2;
    const float cw = front.getWidth() / (float) columns;
    const float ch = front.getHeight() / (float) rows;
    for (int i = 0; i < count; ++i)
    {
        const Rectangle<float> cell (front.getX() + cw * (float) (i % columns), front.getY() + ch * (float) (i / columns), cw, ch);
        // Sizing by the shorter side keeps the cones round and inside their cells. The translucent
        // fill and rings let the cloth show through, and the inner ring is 28% of the cone's
        // diameter.
        const float d = juce::jmin (cw, ch) * 0.86f;
        auto cone = Rectangle<float> (d, d).withCentre (cell.getCentre());
        g.setColour (Colour (0x50000000));
        g.fillEllipse (cone);
        g.setColour (Colour (0x30ffffff));
        g.drawEllipse (cone, 2.0f);
        g.drawEllipse (cone.reduced (d * 0.36f), 2.0f);
    }
}

void cabinet (juce::Graphics& g, Rectangle<float> r, int type)
{
    type = juce::jlimit (0, 6, type);
    const bool tweed = type == 0;
    const auto box = r.reduced (24.0f, 30.0f);
    g.setColour (rim);
    g.fillRoundedRectangle (box, 12.0f);
    g.setColour (tweed ? Colour (0xffc7a467) : Colour (0xff1b1c1e));
    g.fillRoundedRectangle (box.reduced (5.0f), 10.0f);
    const auto front = box.reduced (28.0f);
    const Colour cloth = tweed ? Colour (0xff5b4632) : type == 2 ? Colour (0xff2b2c2e) : Colour (0xff3b3a36);
    grille (g, front, cloth);
    speakers (g, front.reduced (12.0f), speakerCounts[type]);
    // The front ends 28 pixels above the bottom of the box, so this 22 pixel high name fits in the
    // strip beneath the cloth.
    label (g, cabinetNames[type], { box.getX(), box.getBottom() - 28.0f, box.getWidth(), 22.0f },
           tweed ? Colour (0xff2a1d10) : Colour (0xffd8d8d8), 16.0f);
}

const Colour micBodies[] = { Colour (0xff3d4045), Colour (0xffd7d2c4), Colour (0xffb9bcc0), Colour (0xff2a2c2f),
                             Colour (0xff8c9096), Colour (0xff52565c), Colour (0xff6b4a2a), Colour (0xff1a1a1a) };

/** A microphone on a stand, seen from the front of the cabinet; where it
    stands in the picture tells the placement of each box position. */
void microphone (juce::Graphics& g, Rectangle<float> r, int position, bool right)
{
    // The position chooses the body's size, shape and colour; the clamp matches the eight entries
    // of micBodies. Only the side flag moves the microphone, to 35% of the width when right is set
    // and to 65% otherwise.
    const int type = juce::jlimit (0, 7, position);
    const float x = right ? r.getX() + r.getWidth() * 0.35f : r.getX() + r.getWidth() * 0.65f;
    const float headY = r.getY() + r.getHeight() * 0.30f;
    // Stand and boom.
    g.setColour (Colour (0xff2c2e31));
    // The pole ends 20 pixels above the bottom, which is the middle of the 12 pixel high foot
    // drawn next.
    g.fillRect (x - 2.0f, headY + 40.0f, 4.0f, r.getBottom() - headY - 60.0f);
    g.fillEllipse (x - 34.0f, r.getBottom() - 26.0f, 68.0f, 12.0f);
    // Body: dynamic microphones short, condensers long, ribbons boxy.
    const bool ribbon = type >= 6;
    const bool condenser = type == 2 || type == 3 || type == 4;
    const float w = ribbon ? 30.0f : condenser ? 22.0f : 18.0f;
    const float h = ribbon ? 54.0f : condenser ? 70.0f : 48.0f;
    const Rectangle<float> body (x - w / 2.0f, headY - h / 2.0f, w, h);
    g.setColour (rim);
    g.fillRoundedRectangle (body.expanded (1.5f), ribbon ? 4.0f : w / 2.0f);
    g.setColour (micBodies[type]);
    g.fillRoundedRectangle (body, ribbon ? 4.0f : w / 2.0f);
    g.setColour (Colour (0x40000000));
    // Dark slots every 3 pixels over the upper 40% of the body suggest the head's grille.
    for (float y = body.getY() + 4.0f; y < body.getY() + h * 0.4f; y += 3.0f)
        g.fillRect (body.getX() + 2.0f, y, w - 4.0f, 1.0f);
}

void mixer (juce::Graphics& g, Rectangle<float> r)
{
    g.setColour (rim);
    g.fillRoundedRectangle (r, 8.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff2d3136), 0.0f, r.getY(), Colour (0xff191b1e), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r.reduced (2.0f), 7.0f);
    // Column separators and the meter wells, in mixer coordinates.
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    // Five columns at a pitch of 65 need four separators, at x 78, 143, 208 and 273. The wells
    // below use the same pitch, so the first one spans 22 to 65. These are fixed pixels and do not
    // scale with the area.
    for (int i = 1; i < 5; ++i)
        g.fillRect (r.getX() + 13.0f + 65.0f * (float) i, r.getY() + 12.0f, 1.0f, r.getHeight() - 24.0f);
    g.setColour (Colour (0xff08090a));
    for (int i = 0; i < 5; ++i)
        g.fillRoundedRectangle (r.getX() + 22.0f + 65.0f * (float) i, r.getY() + 177.0f, 43.0f, 129.0f, 3.0f);
}

// With lit set, the lighter background shows in every frame and only the text colour follows the
// frame. Without it, as for the microphone and cabinet list items, frame 1 changes both.
void icon (juce::Graphics& g, int frame, Rectangle<float> r, const juce::String& text, bool lit)
{
    auto body = r.reduced (2.0f);
    g.setColour (rim);
    g.fillRoundedRectangle (body, 5.0f);
    g.setColour (lit || frame == 1 ? Colour (0xff3a3f45) : Colour (0xff26292d));
    g.fillRoundedRectangle (body.reduced (1.0f), 4.0f);
    label (g, text, body.reduced (3.0f), frame == 1 ? amber : Colour (0xffd0d3d7), 12.0f);
}

const char* const micNames[] = { "Dyn57", "Dyn421", "Dyn609", "Con87", "Con414s", "Con414", "Rib121", "Rib160" };

void fader (juce::Graphics& g, int frame, int frames, Rectangle<float> r)
{
    const float cx = r.getCentreX();
    g.setColour (Colour (0xff050607));
    g.fillRect (cx - 1.5f, r.getY() + 6.0f, 3.0f, r.getHeight() - 12.0f);
    const float travel = r.getHeight() - 16.0f;
    // Frame 0 puts the cap at the bottom and the last frame puts it at the top. With a height of
    // 116 and 101 frames the travel is 100, so frame 0 gives 108, frame 25 gives 83 and frame 100
    // gives 8 below the top. A single frame divides by 1 instead of 0.
    const float y = r.getY() + 8.0f + travel * (1.0f - (float) frame / (float) juce::jmax (1, frames - 1));
    // The cap is 14 high and its centre stays at least 8 from either end, so 1 pixel remains free
    // at both extremes.
    auto cap = Rectangle<float> (r.getWidth(), 14.0f).withCentre ({ cx, y });
    g.setColour (rim);
    g.fillRoundedRectangle (cap, 2.0f);
    g.setColour (Colour (0xff9a9ea4));
    g.fillRoundedRectangle (cap.reduced (1.0f), 2.0f);
    g.setColour (juce::Colours::white);
    g.fillRect (cap.getX() + 1.0f, y - 0.5f, cap.getWidth() - 2.0f, 1.0f);
}

// Reads the argument as hexadecimal alpha, red, green and blue. The alpha digits are needed: six
// digits alone leave alpha at 0, which is fully transparent.
Colour argumentColour (const juce::String& a) { return Colour ((juce::uint32) a.getHexValue64()); }
} // namespace

bool AmpPagePictures::draw (juce::Graphics& g, const PictureSpec& spec, int frame, Rectangle<float> r)
{
    // Names are compared whole and with case. The microphone's argument holds a number, a colon
    // and a side: "3:right" gives position 3 with the side flag set, and any other ending leaves
    // it clear. An argument that does not start with a number counts as 0 where a number is read.
    const auto& p = spec.painter;
    const auto& a = spec.argument;
    if (p == "ampPage") page (g, r);
    else if (p == "ampCtrlBar") ctrlBar (g, r);
    else if (p == "ampStripe") stripe (g, r);
    else if (p == "ampFace") face (g, r, a.getIntValue());
    else if (p == "ampToggle") toggle (g, frame, r);
    else if (p == "ampMode") modeSwitch (g, frame, spec.frames, r);
    else if (p == "ampLamp") lamp (g, frame, r, argumentColour (a));
    else if (p == "ampSelector") selector (g, frame, r);
    else if (p == "ampArrow") arrow (g, frame, r, a == "right");
    else if (p == "ampArea") areaButton (g, frame, r, a == "cab");
    else if (p == "ampValueLabel") valueLabel (g, frame, r);
    else if (p == "ampMixButton") mixButton (g, frame, r, a);
    else if (p == "ampCab") cabinet (g, r, a.getIntValue());
    else if (p == "ampMic") microphone (g, r, a.upToFirstOccurrenceOf (":", false, false).getIntValue(), a.endsWith ("right"));
    else if (p == "ampMixer") mixer (g, r);
    else if (p == "ampIcon") icon (g, frame, r, a, true);
    else if (p == "ampMicItem") icon (g, frame, r, micNames[juce::jlimit (0, 7, a.getIntValue())], false);
    else if (p == "ampCabItem") icon (g, frame, r, cabinetNames[juce::jlimit (0, 6, a.getIntValue())], false);
    else if (p == "ampFader") fader (g, frame, spec.frames, r);
    else return false;
    return true;
}
