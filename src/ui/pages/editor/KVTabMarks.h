#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The small rules of the tablature drawing that decide what a sign says
    and where it sits: fret colours by dynamic, bend and whammy amounts,
    rest signs, the texts a score takes from a file. Pure functions. */
class KVTabMarks
{
public:
    enum class Face { tab12, text9 };

    /** One text of a sign: what, where (centred in the box) and in which face. */
    struct Mark
    {
        juce::String text;
        juce::Rectangle<float> box;
        Face face = Face::tab12;

        bool operator== (const Mark& o) const { return text == o.text && box == o.box && face == o.face; }
    };

    /** The colour of a fret number by its note's velocity (ppp light grey to fff black);
        a velocity between the eight dynamics takes the next softer one. */
    static juce::Colour fretColour (int velocity);

    /** The amount written over a bend of `value` hundredths of a tone, for the
        note at x on the line at y: a fraction glyph and the whole tones, or "Full". */
    static std::vector<Mark> bendAmount (int value, int x, int lineY);
    /** The amount written over a whammy-bar sign (no "Full"; negative amounts show no number). */
    static std::vector<Mark> whammyAmount (int value, int x);

    /** The glyph of the tablature face for a bend type 1..5 (others: a plain bend). */
    static juce::String bendGlyph (int type);
    /** The glyph for a whammy-bar type 6..11; empty for other types. */
    static juce::String whammyGlyph (int type);
    /** The rest glyph for a note value 4..64; empty for whole, half and others. */
    static juce::String restGlyph (int value);

    /** Whether a stored text may be drawn: no byte of 128 or more in its first 500 bytes. */
    static bool isPlainText (const juce::String& text);
    /** A text read from a file without its leading length character; empty when it is not plain. */
    static juce::String shownText (const juce::String& stored);
};
