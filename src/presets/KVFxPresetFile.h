#pragma once

#include "presets/KVParameterAccess.h"
#include "presets/PresetType.h"

#include <memory>

/** The effect presets (compressor, delay, EQ, reverb and the whole rack) and
    the amplifier presets: documents holding one block of parameters by short
    name. The caller writes the returned element with KVUserFileXml::writeToFile. */
class KVFxPresetFile
{
public:
    struct Block
    {
        const char* tag;
        int first;
        int last;
    };

    static constexpr Block compressorBlock { "Compressor", 61, 72 };
    static constexpr Block eqBlock { "EQ", 73, 130 };
    static constexpr Block delayBlock { "Delay", 131, 194 };
    static constexpr Block reverbBlock { "Reverb", 195, 204 };
    static constexpr int ampFirst1 = 205, ampLast1 = 297, ampFirst2 = 426, ampLast2 = 462;

    /** Appends one effect "Parameter" element (Name, Value) per id first..last. */
    static void appendParameters (juce::XmlElement& parent, const KVParameterAccess& params, int first, int last);

    /** The "Reverb" block: its ten parameters, then "third_IR" with the user response's path. */
    static std::unique_ptr<juce::XmlElement> createReverbBlock (const KVParameterAccess& params);

    /** The document of an effect preset of kind 1..5 with "Author", "Category"
        and "Rating" ("0"); null for any other kind. */
    static std::unique_ptr<juce::XmlElement> createEffectPreset (PresetType kind, const KVParameterAccess& params,
                                                                 const juce::String& author, const juce::String& category);

    /** The document of an amplifier preset ("amp", "Ver" "3.5.0", author, category, rating). */
    static std::unique_ptr<juce::XmlElement> createAmpPreset (const KVParameterAccess& params,
                                                              const juce::String& author, const juce::String& category);

    /** Applies an effect preset of kind 1..5. False, with nothing applied, when
        the root's tag (ignoring case) does not fit the kind. */
    static bool applyEffectPreset (const juce::XmlElement& root, PresetType kind, KVParameterAccess& params);

    /** Applies an amplifier preset: names looked up ignoring case, only ids of the amplifier blocks. */
    static bool applyAmpPreset (const juce::XmlElement& root, KVParameterAccess& params);

    /** Loads a file of the kind (1..5, or 10 for amplifier presets); false for a
        missing, broken or foreign file, with nothing applied. */
    static bool loadFile (const juce::File& file, PresetType kind, KVParameterAccess& params);

    /** One effect "Parameter" element onto whichever id first..last bears its name exactly. */
    static void applyParameter (const juce::XmlElement& element, KVParameterAccess& params, int first, int last);

    static bool isAmpId (int id);

private:
    static void applyBlock (const juce::XmlElement& block, const Block& range, KVParameterAccess& params);
    static void applyEQBlock (const juce::XmlElement& block, KVParameterAccess& params);
    static void applyReverbBlock (const juce::XmlElement& block, KVParameterAccess& params);
};
