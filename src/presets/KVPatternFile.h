#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** One note of a strum pattern: a strum-row code, its velocity and its steps
    (counted from 0, the end inclusive). */
struct KVPatternNoteData
{
    int note = 0;
    int velocity = 0;
    int begin = -1;
    int end = -1;

    bool operator== (const KVPatternNoteData& o) const
    {
        return note == o.note && velocity == o.velocity && begin == o.begin && end == o.end;
    }
};

/** A strum pattern as its file carries it. */
struct KVPatternData
{
    juce::String folder;
    juce::String name;
    bool saved = false;
    juce::String author;
    int category = 12;        // CATEGORIES index
    int timeSignature = 2;    // TIME_SIGNATURES index, 0..5 for patterns
    int quantize = 2;         // QUANTIZES index
    int bpm = 120;
    std::vector<KVPatternNoteData> notes;
};

/** The ".strumseq" file and the "Pattern" element (eight of which the
    instance state embeds). */
class KVPatternFile
{
public:
    static constexpr const char* extension = "strumseq";
    /** Tempos outside this range would stall or flood the sequencer; they read as 120. */
    static constexpr int minTempo = 10;
    static constexpr int maxTempo = 999;
    /** Steps beyond this are not meaningful in any pattern; they are limited to it. */
    static constexpr int maxStep = 4095;

    static std::unique_ptr<juce::XmlElement> createXml (const KVPatternData& pattern);

    /** Reads a "Pattern" element into the pattern (not its folder or name) and marks it saved. */
    static void readXml (const juce::XmlElement& element, KVPatternData& pattern);

    static bool save (KVPatternData& pattern);
    /** False, and the pattern unchanged, for a missing or broken file. */
    static bool load (KVPatternData& pattern);

    static juce::File getFile (const KVPatternData& pattern);
};
