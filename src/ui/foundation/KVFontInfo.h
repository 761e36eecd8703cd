#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

/** A font description resolved once, when it is made: to one of the nine
    typefaces embedded in the plug-in, to an installed font, or to the fallback
    "STHeiTi" Light 13. The embedded typefaces are created on the first
    getFont that needs them, never while the plug-in library loads. */
class KVFontInfo
{
public:
    static constexpr int numEmbedded = 9;

    /** What the system has installed; the default asks JUCE. Tests inject their own. */
    struct SystemFonts
    {
        std::function<juce::StringArray()> families;
        std::function<juce::StringArray (const juce::String&)> styles;
        static SystemFonts installed();
    };

    KVFontInfo (const juce::String& family, const juce::String& style, float height);
    KVFontInfo (const juce::String& family, const juce::String& style, float height, const SystemFonts& system);

    /** A fresh font to draw with; its height may be changed freely. */
    juce::Font getFont() const;

    /** The embedded typeface of a catalogue row, index 0..8. */
    static juce::Font embeddedFont (int index);
    /** The catalogue row of an embedded family and style, or -1. */
    static int embeddedIndexOf (const juce::String& family, const juce::String& style);

    juce::String family;
    juce::String style;
    float height = 0.0f;
    int typefaceIndex = -1;

private:
    void resolve (const SystemFonts& system);
};
