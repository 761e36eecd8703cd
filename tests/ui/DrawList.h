/*
 * Records what a component's paint method draws so that a test can ask about it without comparing
 * pixels. DrawList::of runs the paint through a juce::Graphics that forwards to this context,
 * where each drawing call is moved by the current transform and added to one of three lists. The
 * queries then filter those lists by image, area or colour. Transform, colour and font form one
 * state that is saved and restored together, while clipping and opacity are ignored.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

namespace kittest
{
/** A graphics context that draws nothing and lists what was drawn: pictures
    with where they landed, texts as the characters of their glyphs with the
    position and font of each, and filled shapes with their bounds and colour.
    Positions are in the painted component's own space. */
class DrawList : public juce::LowLevelGraphicsContext
{
public:
    struct Picture { juce::Image image; juce::Point<float> at; };
    struct Glyph { juce::juce_wchar character; juce::Point<float> at; juce::Font font; };
    // Lines end up here as well as rectangles and paths, each reduced to its bounding rectangle.
    struct Fill { juce::Rectangle<float> bounds; juce::Colour colour; };

    std::vector<Picture> pictures;
    std::vector<Glyph> glyphs;
    std::vector<Fill> fills;

    /** Paints a component into the list. */
    static DrawList of (juce::Component& c)
    {
        // Only the component's own paint is called, so its children do not appear in the list. The
        // inner scope ends the Graphics object, which refers to the list, before the list is
        // returned.
        DrawList list (c.getLocalBounds());
        {
            juce::Graphics g (list);
            c.paint (g);
        }
        return list;
    }

    /** Where a picture was drawn (every place, in drawing order). */
    std::vector<juce::Point<float>> placesOf (const juce::Image& image) const
    {
        // Images compare equal when they share the same pixel data. A copy of the handle matches;
        // a separate image with identical pixels does not.
        std::vector<juce::Point<float>> at;
        for (auto& p : pictures)
            if (p.image == image)
                at.push_back (p.at);
        return at;
    }

    /** The characters whose glyph origin lies in an area, left to right. */
    juce::String textIn (juce::Rectangle<float> area) const
    {
        auto inside = glyphsIn (area);
        juce::String s;
        for (auto& g : inside)
            s += juce::String::charToString (g.character);
        return s;
    }

    /** The x of the first glyph in an area, or -1 when none. */
    float textXIn (juce::Rectangle<float> area) const
    {
        // Leftmost, not first drawn, since glyphsIn sorts by x.
        auto inside = glyphsIn (area);
        return inside.empty() ? -1.0f : inside.front().at.x;
    }

    /** The filled shapes of a colour whose bounds meet an area. */
    std::vector<Fill> fillsIn (juce::Rectangle<float> area, juce::Colour colour) const
    {
        // The colour must match exactly, alpha included. Bounds that merely touch the edge of the
        // area do not count.
        std::vector<Fill> found;
        for (auto& f : fills)
            if (f.colour == colour && f.bounds.intersects (area))
                found.push_back (f);
        return found;
    }

    // juce::LowLevelGraphicsContext
    bool isVectorDevice() const override { return false; }
    // The new offset applies before the transform already in force, so origins add up: (10, 5) set
    // inside (3, 2) puts the point (0, 0) at (13, 7).
    void setOrigin (juce::Point<int> o) override { state.transform = juce::AffineTransform::translation (o).followedBy (state.transform); }
    void addTransform (const juce::AffineTransform& t) override { state.transform = t.followedBy (state.transform); }
    float getPhysicalPixelScaleFactor() override { return 1.0f; }
    // Clips are accepted but not kept, so shapes outside them are listed too. Reporting a clip
    // that is never empty keeps paint code from skipping its drawing.
    bool clipToRectangle (const juce::Rectangle<int>&) override { return true; }
    bool clipToRectangleList (const juce::RectangleList<int>&) override { return true; }
    void excludeClipRectangle (const juce::Rectangle<int>&) override {}
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override {}
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override {}
    bool clipRegionIntersects (const juce::Rectangle<int>&) override { return true; }
    juce::Rectangle<int> getClipBounds() const override { return bounds; }
    bool isClipEmpty() const override { return false; }
    void saveState() override { saved.push_back (state); }
    void restoreState() override
    {
        // A restore without a matching save leaves the state as it is instead of reading from an
        // empty vector.
        if (! saved.empty())
        {
            state = saved.back();
            saved.pop_back();
        }
    }
    // The layer's opacity is dropped, but the state is still pushed because endTransparencyLayer
    // pops one.
    void beginTransparencyLayer (float) override { saveState(); }
    void endTransparencyLayer() override { restoreState(); }
    void setFill (const juce::FillType& f) override { state.colour = f.colour; }
    // Ignored, so listed colours are those given to setFill.
    void setOpacity (float) override {}
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}
    void fillRect (const juce::Rectangle<int>& r, bool) override { fillRect (r.toFloat()); }
    void fillRect (const juce::Rectangle<float>& r) override { fills.push_back ({ r.transformedBy (state.transform), state.colour }); }
    void fillRectList (const juce::RectangleList<float>& list) override
    {
        // Adds one entry per rectangle, so a list of three gives three fills.
        for (auto& r : list)
            fillRect (r);
    }
    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override
    {
        // The path's own transform comes first, then the current one. An ellipse is listed as the
        // rectangle around it.
        fills.push_back ({ p.getBoundsTransformed (t.followedBy (state.transform)), state.colour });
    }
    void drawImage (const juce::Image& image, const juce::AffineTransform& t) override
    {
        // Keeps only where the image's top-left corner lands: a translation of (4, 6) under an
        // origin of (10, 0) gives (14, 6). Any scaling is not recorded.
        pictures.push_back ({ image, juce::Point<float>().transformedBy (t.followedBy (state.transform)) });
    }
    void drawLine (const juce::Line<float>& l) override
    {
        fills.push_back ({ juce::Rectangle<float> (l.getStart(), l.getEnd()).transformedBy (state.transform), state.colour });
    }
    void setFont (const juce::Font& f) override { state.font = f; }
    const juce::Font& getFont() override { return state.font; }
    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        // The glyph number is turned back into a character at once, while the font it belongs to
        // is still current.
        glyphs.push_back ({ characterOf (glyphNumber), juce::Point<float>().transformedBy (t.followedBy (state.transform)),
                           state.font });
    }

private:
    explicit DrawList (juce::Rectangle<int> area) : bounds (area) {}

    std::vector<Glyph> glyphsIn (juce::Rectangle<float> area) const
    {
        // Works on a copy, so the public list keeps its drawing order. Sorting looks at x alone:
        // an area covering two lines of text would mix their characters, so pass an area that
        // holds one line.
        std::vector<Glyph> inside;
        for (auto& g : glyphs)
            if (area.contains (g.at))
                inside.push_back (g);
        std::sort (inside.begin(), inside.end(), [] (const Glyph& a, const Glyph& b) { return a.at.x < b.at.x; });
        return inside;
    }

    /** The printable character whose glyph the current font draws with this number. */
    juce::juce_wchar characterOf (int glyphNumber) const
    {
        // Tries the printable ASCII characters, space to tilde, until one gives this glyph. If two
        // share a glyph, the lower code wins; anything else becomes '?'.
        for (juce::juce_wchar c = 32; c < 127; ++c)
        {
            juce::Array<int> numbers;
            juce::Array<float> offsets;
            state.font.getGlyphPositions (juce::String::charToString (c), numbers, offsets);
            if (numbers.size() == 1 && numbers[0] == glyphNumber)
                return c;
        }
        return '?';
    }

    // Everything that saveState must bring back; a new drawing attribute that nests belongs here.
    struct State
    {
        juce::AffineTransform transform;
        juce::Colour colour;
        juce::Font font;
    };
    juce::Rectangle<int> bounds;
    State state;
    std::vector<State> saved;
};
} // namespace kittest
