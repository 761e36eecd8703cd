/*
 * Works out the colours, glyphs and amount texts of the tablature's signs without drawing
 * anything. Bend and whammy amounts share one layout helper and differ only in offsets and in the
 * word for a whole tone. The results depend on the arguments alone, so calls may come in any
 * order.
 */
#include "ui/pages/editor/KVTabMarks.h"

#include "tab/KVTabSong.h"

juce::Colour KVTabMarks::fretColour (int velocity)
{
    static const juce::uint32 colours[8] = { 0xffc4c4c4, 0xffa8a8a8, 0xff8c8c8c, 0xff707070,
                                             0xff545454, 0xff383838, 0xff1c1c1c, 0xff000000 };
    // The readers give 16 x dynamic - 1 (15 ppp .. 127 fff).
    const int index = juce::jlimit (0, 7, (velocity + 1) / 16 - 1);
    return juce::Colour (colours[index]);
}

namespace
{
// Splits v into whole tones and a remainder: 150 gives the glyph for 50, moved right by 3, and a
// "1" at mixedX. Remainders other than 25, 50 and 75 get no glyph, and a negative v matches no
// branch, so the list stays empty.
std::vector<KVTabMarks::Mark> amount (int v, float fractionX, float wholeX, float mixedX, float y, bool full)
{
    std::vector<KVTabMarks::Mark> marks;
    const int r = v % 100;
    const float o = v > 99 ? 3.0f : 0.0f;
    if (r == 25 || r == 50 || r == 75)
        marks.push_back ({ r == 25 ? ":" : r == 50 ? ";" : "<", { fractionX + o, y, 40.0f, 10.0f },
                           KVTabMarks::Face::tab12 });
    if (full && v == 100)
        marks.push_back ({ "Full", { fractionX, y, 40.0f, 10.0f }, KVTabMarks::Face::text9 });
    else if (v >= 100)
        marks.push_back ({ juce::String (v / 100), { r == 0 ? wholeX : mixedX, y, 40.0f, 10.0f },
                           KVTabMarks::Face::text9 });
    return marks;
}
} // namespace

std::vector<KVTabMarks::Mark> KVTabMarks::bendAmount (int value, int x, int lineY)
{
    return amount (value, (float) x - 8.0f, (float) x - 7.0f, (float) x - 12.0f, (float) lineY - 21.0f, true);
}

std::vector<KVTabMarks::Mark> KVTabMarks::whammyAmount (int value, int x)
{
    return amount (value, (float) x - 20.0f, (float) x - 20.0f, (float) x - 25.0f, 19.0f, false);
}

juce::String KVTabMarks::bendGlyph (int type)
{
    return type >= 1 && type <= 5 ? juce::String::charToString ((juce::juce_wchar) ('e' + type - 1)) : "e";
}

juce::String KVTabMarks::whammyGlyph (int type)
{
    return type >= 6 && type <= 11 ? juce::String::charToString ((juce::juce_wchar) ('t' + type - 6)) : juce::String();
}

juce::String KVTabMarks::restGlyph (int value)
{
    switch (value)
    {
        case 4: return "F";
        case 8: return "G";
        case 16: return "H";
        case 32: return "I";
        case 64: return "J";
        default: return {};
    }
}

bool KVTabMarks::isPlainText (const juce::String& text)
{
    // In UTF-8 each character beyond ASCII has bytes of 128 or more, so this accepts ASCII only.
    const char* bytes = text.toRawUTF8();
    for (int i = 0; i < 500 && bytes[i] != 0; ++i)
        if ((unsigned char) bytes[i] >= 128)
            return false;
    return true;
}

juce::String KVTabMarks::shownText (const juce::String& stored)
{
    // The test runs on the text KVTabSong::shownText returns, not on the stored string.
    const auto text = KVTabSong::shownText (stored);
    return isPlainText (text) ? text : juce::String();
}
