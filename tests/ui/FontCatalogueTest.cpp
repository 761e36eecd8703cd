/*
 * Checks how a family, style and height turn into a usable font: an embedded face, an installed
 * one or a fixed fallback. Resolution runs against an injected list of installed fonts, so its
 * outcome does not depend on the machine. Two of the other tests turn text into paths and compare
 * the outlines, because a missing glyph still draws a box and only its shape gives it away.
 */
#include "ui/foundation/KVFontInfo.h"
#include "ui/foundation/KVLookAndFeelV1.h"
#include "ui/foundation/KVLookAndFeelWhite.h"

#include "KGRTBinaryData.h"

#include <gtest/gtest.h>

namespace
{
KVFontInfo::SystemFonts fakeSystem (const juce::StringArray& families, const juce::StringArray& styles)
{
    // Both lambdas hold copies of the lists, so the result may outlive the arguments. The style
    // lambda ignores the family it is asked about: every family has the same styles.
    return { [families] { return families; }, [styles] (const juce::String&) { return styles; } };
}

// One request, the fonts pretended to be installed, and the expected result. An index of -1 means
// that the face is not an embedded one.
struct Resolution
{
    const char* family;
    const char* style;
    float height;
    juce::StringArray installed;
    juce::StringArray installedStyles;
    const char* expectedFamily;
    const char* expectedStyle;
    float expectedHeight;
    int expectedIndex;
};
} // namespace

TEST (FontCatalogue, ResolvesToEmbeddedFacesInstalledFontsOrTheFallback)
{
    // For the system list, family and style must both be there, upper and lower case are treated
    // alike while the requested spelling is kept, and the name with a leading dot is refused even
    // though it is listed. A failed request loses its style and height too and becomes STHeiTi
    // Light 13.
    const Resolution cases[] = {
        { "DINPro", "Regular", 16.0f, {}, {}, "DINPro", "Regular", 16.0f, 0 },
        { "DINPro", "Bold", 11.0f, {}, {}, "DINPro", "Bold", 11.0f, 2 },
        { "FZDaHei-B02T", "Regular", 14.0f, {}, {}, "FZDaHei-B02T", "Regular", 14.0f, 7 },
        { "KorvaneTab", "Bold", 10.0f, {}, {}, "KorvaneTab", "Bold", 10.0f, 8 },
        // Embedded names match exactly; in another case they go to the system list.
        { "dinpro", "Regular", 16.0f, { "Sans" }, { "Regular" }, "STHeiTi", "Light", 13.0f, -1 },
        { "dinpro", "Regular", 16.0f, { "DINPRO" }, { "regular" }, "dinpro", "Regular", 16.0f, -1 },
        { "Helvetica", "Light", 12.0f, { "Helvetica" }, { "Light" }, "Helvetica", "Light", 12.0f, -1 },
        { "Helvetica", "Light", 12.0f, { "Helvetica" }, { "Regular" }, "STHeiTi", "Light", 13.0f, -1 },
        { ".Hidden", "Regular", 12.0f, { ".Hidden" }, { "Regular" }, "STHeiTi", "Light", 13.0f, -1 },
    };
    for (const auto& c : cases)
    {
        const KVFontInfo info (c.family, c.style, c.height, fakeSystem (c.installed, c.installedStyles));
        SCOPED_TRACE (juce::String (c.family) + " " + c.style);
        EXPECT_EQ (info.typefaceIndex, c.expectedIndex);
        EXPECT_EQ (info.family, c.expectedFamily);
        EXPECT_EQ (info.style, c.expectedStyle);
        EXPECT_FLOAT_EQ (info.height, c.expectedHeight);
    }
}

TEST (FontCatalogue, EveryEmbeddedFaceLoadsAndDrawsItsGlyphs)
{
    for (int i = 0; i < KVFontInfo::numEmbedded; ++i)
    {
        const auto font = KVFontInfo::embeddedFont (i);
        SCOPED_TRACE (i);
        EXPECT_GT (font.getStringWidthFloat ("0123"), 0.0f) << "face " << i << " is missing or empty";
    }
    // The tablature face has its own glyphs: a rest and a bend arrow, narrower than text.
    auto tab = KVLookAndFeelV1::tabFontInfo_.getFont();
    EXPECT_GT (tab.getStringWidthFloat ("Fe"), 0.0f);
    // Equal names would mean that both fonts had ended on the same face.
    EXPECT_NE (tab.getTypefaceName(), KVLookAndFeelV1::widgetFontInfo_.getFont().getTypefaceName());
    // The Chinese face holds the characters of the translation and the Latin
    // letters that dialogs mix in (an English mode item is drawn in it too).
    auto outlineOf = [] (const juce::String& text) {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (KVLookAndFeelWhite::textCNFontInfo_.getFont(), text, 0.0f, 0.0f);
        juce::Path outline;
        glyphs.createPath (outline);
        return outline.getBounds();
    };
    const auto ok = outlineOf (juce::CharPointer_UTF8 ("\xe7\xa1\xae\xe5\xae\x9a"));
    EXPECT_GT (ok.getWidth(), 15.0f) << "the OK button's Chinese text has no glyphs";
    // Missing-glyph boxes are equally wide, so four of them would give a ratio near 1 whatever the
    // letters.
    EXPECT_GT (outlineOf ("mmmm").getWidth(), 2.0f * outlineOf ("iiii").getWidth())
        << "Latin letters of their own widths, not missing-glyph boxes";
}

TEST (FontCatalogue, FontsAreCopiesWithTheirOwnHeight)
{
    const KVFontInfo zero ("DINPro", "Regular", 0.0f);
    const KVFontInfo huge ("DINPro", "Regular", 20000.0f);
    // Heights are held between 0.1 and 10000, so a zero height still yields a font that can be
    // drawn.
    EXPECT_FLOAT_EQ (zero.getFont().getHeight(), 0.1f);
    EXPECT_FLOAT_EQ (huge.getFont().getHeight(), 10000.0f);

    auto a = KVLookAndFeelV1::widgetFontInfo_.getFont();
    auto b = KVLookAndFeelV1::widgetFontInfo_.getFont();
    a.setHeight (30.0f);
    EXPECT_FLOAT_EQ (b.getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (KVLookAndFeelV1::widgetFontInfo_.getFont().getHeight(), 16.0f);
}

TEST (FontCatalogue, EveryCharacterOfTheChineseTranslationHasAGlyphInTheChineseFace)
{
    int size = 0;
    const char* data = KGRTBinaryData::getNamedResource ("Translation_CN_txt", size);
    ASSERT_NE (data, nullptr);
    const auto text = juce::String::fromUTF8 (data, size);

    const auto font = KVLookAndFeelWhite::textCNFontInfo_.getFont();
    auto outline = [&font] (juce::juce_wchar c) {
        juce::GlyphArrangement glyphs;
        // Each character is drawn at the same origin, so two missing ones give the same path text
        // and can be compared as strings.
        glyphs.addLineOfText (font, juce::String::charToString (c), 0.0f, 0.0f);
        juce::Path path;
        glyphs.createPath (path);
        return path.toString();
    };
    // A character the face surely lacks draws its missing-glyph box.
    const auto missingBox = outline (0xe7ff);
    ASSERT_TRUE (missingBox.isNotEmpty());

    juce::String missing;
    juce::Array<juce::juce_wchar> seen;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        // ASCII, blanks and repeats are skipped: a blank has no outline to compare, and one look
        // at each character is enough.
        if (c < 0x80 || juce::CharacterFunctions::isWhitespace (c) || seen.contains (c))
            continue;
        seen.add (c);
        if (outline (c) == missingBox)
            missing += juce::String::charToString (c);
    }
    // Without this an empty translation would pass, having no character to fail on.
    EXPECT_GT (seen.size(), 300) << "the translation's characters were read";
    EXPECT_TRUE (missing.isEmpty()) << missing.length() << " characters draw as boxes: " << missing;
}
