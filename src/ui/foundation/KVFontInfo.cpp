/*
 * Turns a family, style and height into a font that can be drawn. Both constructors try the
 * embedded catalogue first and ask for the installed fonts only when that finds no row; a request
 * that neither can meet is rewritten to the fallback. The outcome stays in the public fields, and
 * getFont reads them on each call: a valid typefaceIndex selects the shared embedded font,
 * anything else builds a font from the names.
 */
#include "ui/foundation/KVFontInfo.h"

#include "KGRTBinaryData.h"

#include <array>

namespace
{
struct EmbeddedFace
{
    const char* family;
    const char* style;
    const char* resource;
};

// The catalogue: logical names the pages ask for, and the embedded file behind each.
// The two Chinese faces share one file.
constexpr std::array<EmbeddedFace, KVFontInfo::numEmbedded> faces { {
    { "DINPro", "Regular", "DINProRegular_ttf" },
    { "DINPro", "Medium", "DINProMedium_ttf" },
    { "DINPro", "Bold", "DINProBold_ttf" },
    { "Helvetica", "Regular", "HelveticaRegular_ttf" },
    { "Helvetica", "Bold", "HelveticaBold_ttf" },
    { "HelveticaNeue LT 67 MdCn", "Regular", "HelveticaNeueMdCn_ttf" },
    { "FZHei-B01T", "Regular", "FZHeiB01T_ttf" },
    { "FZDaHei-B02T", "Regular", "FZHeiB01T_ttf" },
    { "KorvaneTab", "Regular", "KorvaneTab_ttf" },
} };

juce::Font makeEmbedded (int index)
{
    int size = 0;
    const char* data = KGRTBinaryData::getNamedResource (faces[(size_t) index].resource, size);
    // A resource name that is not in the binary data gives JUCE's default font, so the text is
    // still drawn.
    if (data == nullptr)
        return juce::Font();
    auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    return typeface != nullptr ? juce::Font (typeface) : juce::Font();
}
} // namespace

KVFontInfo::SystemFonts KVFontInfo::SystemFonts::installed()
{
    return { [] { return juce::Font::findAllTypefaceNames(); },
             [] (const juce::String& family) { return juce::Font::findAllTypefaceStyles (family); } };
}

KVFontInfo::KVFontInfo (const juce::String& f, const juce::String& s, float h)
    : family (f), style (s), height (h)
{
    typefaceIndex = embeddedIndexOf (family, style);
    if (typefaceIndex < 0)
        resolve (SystemFonts::installed());
}

KVFontInfo::KVFontInfo (const juce::String& f, const juce::String& s, float h, const SystemFonts& system)
    : family (f), style (s), height (h)
{
    typefaceIndex = embeddedIndexOf (family, style);
    if (typefaceIndex < 0)
        resolve (system);
}

int KVFontInfo::embeddedIndexOf (const juce::String& f, const juce::String& s)
{
    for (int i = 0; i < numEmbedded; ++i)
    {
        const auto& face = faces[(size_t) i];
        // Embedded names must match exactly, case included. KorvaneTab is the exception for style:
        // "KorvaneTab" with "Bold" still gives row 8.
        if (f == face.family && (s == face.style || f == "KorvaneTab"))
            return i;
    }
    return -1;
}

void KVFontInfo::resolve (const SystemFonts& system)
{
    // An unset function counts as an empty list, which leads to the fallback.
    juce::StringArray families = system.families ? system.families() : juce::StringArray();
    families.removeDuplicates (false);
    bool found = false;
    for (const auto& name : families)
    {
        // Names that start with a dot are passed over even when they are what was asked for.
        // Unlike the catalogue, this comparison ignores case.
        if (name.startsWithChar ('.') || ! name.equalsIgnoreCase (family))
            continue;
        const auto styles = system.styles ? system.styles (name) : juce::StringArray();
        // The first family that matches settles the search; if it lacks the style, no later name
        // is tried.
        found = styles.contains (style, true);
        break;
    }
    if (! found)
    {
        // All three fields are replaced, the height too: a request for 20 is drawn at 13.
        // typefaceIndex stays at -1, so getFont builds from these names.
        family = "STHeiTi";
        style = "Light";
        height = 13.0f;
    }
}

juce::Font KVFontInfo::embeddedFont (int index)
{
    // Made on first use (a plug-in scan never pays for it); shared by every instance.
    static const std::array<juce::Font, numEmbedded> fonts = [] {
        std::array<juce::Font, numEmbedded> made;
        for (int i = 0; i < numEmbedded; ++i)
            made[(size_t) i] = makeEmbedded (i);
        return made;
    }();
    // As unsigned, -1 becomes a huge number, so one comparison turns away negative rows as well as
    // 9 and above.
    return (unsigned) index < (unsigned) numEmbedded ? fonts[(size_t) index] : juce::Font();
}

juce::Font KVFontInfo::getFont() const
{
    // The 14 is only a starting height and is replaced just below. The embedded font is copied
    // here, so setting the height leaves the shared one as it was.
    auto font = (unsigned) typefaceIndex < (unsigned) numEmbedded ? embeddedFont (typefaceIndex)
                                                                  : juce::Font (family, style, 14.0f);
    font.setHeight (height);   // JUCE keeps it within 0.1 .. 10000
    return font;
}
