#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <vector>

/** One point of a bend: where in the note (0..1) and how far. */
struct KVBendPointData
{
    double position = 0.0;
    int value = 0;

    bool operator== (const KVBendPointData& o) const { return position == o.position && value == o.value; }
};

/** One riff note with the fields that riff files carry. Steps count from 0. */
struct KVRiffNoteData
{
    enum Kind { stringNote = 0, fxNote = 1, strumNote = 2 };

    int kind = stringNote;
    int lane = 0;                  // 0..5 string lanes (0 the lowest), 6 FX, 7 strum
    int velocity = 0;
    int offVelocity = 0;
    int begin = -1;
    int end = -1;
    int articulation = 0;          // RIFF_ARTICULATION_ACRONYMS, or RIFF_FX_NAMES for FX notes
    int fret = 0;
    int legato = 0;                // RIFF_LEGATO_NAMES
    int expressionPosition = 50;   // percent of the note where a "Slide Out" begins
    int bendType = 0;              // RIFF_BEND_TYPE_NAMES
    std::vector<KVBendPointData> bendPoints;
    int vibratoType = 0;           // RIFF_VIBRATO_TYPE_NAMES (older files only)
    int vibratoPercentage = 0;
    int durationPercentage = 100;
    bool down = false;             // strum direction: true for a downstroke
    int strumTime = 0;
    int chordRoot = 0;             // NOTE_NAMES
    int chordType = 0;             // CHORD_TYPE_NAMES
    int chordPosition = 0;         // 0..3

    bool operator== (const KVRiffNoteData& o) const;
};

/** A riff as its file carries it. */
struct KVRiffData
{
    juce::String folder;
    juce::String name;             // a trailing "*" while unsaved
    bool saved = false;
    juce::String author;
    int category = 12;
    int measures = 1;
    int timeSignature = 2;
    int quantize = 2;
    int tempo = 120;
    int key = 0;
    std::array<std::vector<KVRiffNoteData>, 6> strings;  // lane 0 the lowest string (file String ID 6)
    std::vector<KVRiffNoteData> fx;
    std::vector<KVRiffNoteData> strum;
    int type = 0;                  // RIFF_TYPE_NAMES
    int rating = 0;
    juce::String chord;

    bool hasNotes() const;
};

/** The ".griff" file and the "Riff" element (also embedded in the instance
    state). The reader also accepts the older form: lanes inside a "Measure"
    element, older articulation and legato texts and a vibrato type. */
class KVRiffFile
{
public:
    static constexpr const char* extension = "griff";
    static constexpr int minTempo = 10;
    static constexpr int maxTempo = 999;
    static constexpr int maxMeasures = 256;
    static constexpr int maxStep = 16383;
    static constexpr int maxFret = 22;
    /** Milliseconds; a longer strum would hold the strummer for minutes. */
    static constexpr int maxStrumTime = 10000;

    static std::unique_ptr<juce::XmlElement> createXml (const KVRiffData& riff);

    /** Reads the ten header attributes; folder, name and saved flag stay. */
    static void readAttributes (const juce::XmlElement& element, KVRiffData& riff);

    /** Reads a "Riff" element into the riff: header, then every lane afresh.
        Sets the lane numbers, marks the riff saved and drops the trailing "*". */
    static void readXml (const juce::XmlElement& element, KVRiffData& riff);

    /** Writes folder/name.griff (name without its trailing "*"). Only a written
        file marks the riff saved; a failed write leaves it unsaved. */
    static bool save (KVRiffData& riff);

    /** False, and the riff unchanged, for a missing or broken file. */
    static bool load (KVRiffData& riff);

    static juce::String withoutUnsavedMark (const juce::String& name);
    static juce::File getFile (const KVRiffData& riff);

private:
    static KVRiffNoteData readStringNote (const juce::XmlElement& e);
    static KVRiffNoteData readFxNote (const juce::XmlElement& e);
    static KVRiffNoteData readStrumNote (const juce::XmlElement& e);
};
