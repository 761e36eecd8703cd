#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// The product's shared vocabulary. Every table is defined once (in
// KVSharedTables.cpp), built during static initialisation and only read
// afterwards, from any thread. Values that a table names are held as indices;
// the texts appear in selectors, labels, settings and user files.

// --- Notes, keys, categories, grid --------------------------------------------

/** The twelve note names, index = pitch class, sharps only ("C" .. "B"). */
extern const juce::StringArray NOTE_NAMES;
/** Transposition labels "+0" .. "+11" (parameter 29). */
extern const juce::StringArray TRANSPOSE_NAMES;
/** The note names of the chord detector, with "--" (nothing detected) at index 12. */
extern const juce::String NOTE_NAMES_DETECT[13];
/** Library categories; the last, "Other", is the catch-all. */
extern const juce::String CATEGORIES[13];
/** Grid steps: index q is 2^q sixty-fourth notes ("1/64" .. "1/1"). */
extern const juce::String QUANTIZES[7];
/** Time signatures; a text containing "Tri" is a triplet signature. */
extern const juce::String TIME_SIGNATURES[11];

constexpr int numNoteNames = 12;
constexpr int numCategories = 13;
constexpr int numQuantizes = 7;
constexpr int numTimeSignatures = 11;
/** Strum patterns use only the first six time signatures. */
constexpr int numPatternTimeSignatures = 6;

// --- Amplifier choices ------------------------------------------------------

/** The names of the amplifier rack's choices, as states and presets write
    them: heads ("AMP-Type-Index"), cabinets, microphones and overdrive pedals. */
extern const juce::StringArray AMP_HEAD_NAMES;
extern const juce::StringArray AMP_CABINET_NAMES;
extern const juce::StringArray AMP_MIC_NAMES;
extern const juce::StringArray AMP_PEDAL_NAMES;

// --- Chords -----------------------------------------------------------------

/** The 31 chord type names; index 30, "User", is a custom fingering. */
extern const juce::StringArray CHORD_TYPE_NAMES;
/** Chord positions: three preset fingerings and "User" (index 3). */
extern const juce::String CHORD_POS_NAMES[4];

constexpr int numChordTypes = 31;
constexpr int userChordType = 30;
constexpr int numChordPositions = 4;

/** A standard chord shape: its name and the intervals above the root as a
    mask (bit i = the note i semitones above the root; bit 0 never set). */
using KVChordShape = std::pair<juce::String, int>;

/** The standard chord shapes in three tiers (1, 9 and 21 entries). Recognition
    tries tier 0, then 1, then 2, each in table order: the order is behaviour. */
extern const std::vector<KVChordShape> stdChords[3];

// --- Riffs and articulations -------------------------------------------------

/** Riff types ("Riff", "Fill", "ARP", "Strum"). */
extern const juce::String RIFF_TYPE_NAMES[4];
/** Short articulation names of riff string and strum notes ("Sus", "NH", "PM", "SI"). */
extern const juce::String RIFF_ARTICULATION_ACRONYMS[4];
/** The sounds of riff FX notes ("Scratch" .. "Pick Scrape"). */
extern const juce::String RIFF_FX_NAMES[9];
/** Legato kinds of riff notes ("No Legato" .. "Slide Out"). */
extern const juce::String RIFF_LEGATO_NAMES[4];
/** Bend kinds of riff notes ("No Bend" .. "Release"). */
extern const juce::String RIFF_BEND_TYPE_NAMES[4];
/** Vibrato kinds of the older riff files ("NV", "Vib Rate 1/8" .. "Vib Rate 1/64"). */
extern const juce::String RIFF_VIBRATO_TYPE_NAMES[5];

constexpr int numRiffTypes = 4;
constexpr int numRiffArticulations = 4;
constexpr int numRiffFxNames = 9;
constexpr int numRiffLegatos = 4;
constexpr int numRiffBendTypes = 4;
constexpr int numRiffVibratoTypes = 5;

/** The instrument's articulation names by code: code firstArticulationCode + i is entry i
    ("Sus", "NH", "PM", "Sus&PM", "SIO", "LS", "HP"). */
extern const juce::String ARTICULATION_NAMES[7];
constexpr int firstArticulationCode = 86;
constexpr int numArticulations = 7;

// --- Display modes, cache folder, menu texts ----------------------------------

/** The folder in which computed triode lookup tables are cached. */
juce::String cacheDirPath();

/** Display modes of the labels on riff notes; the index is the stored mode. */
extern const juce::String riffNoteDispTypes[6];

/** The on-screen keyboard's skins and the skin numbers they select. */
extern const juce::String KeyboardSkinNames[3];
extern const int keyboardSkinIndex_[3];

/** Shortcut hints of menu items: "Undo " + cmdName + "Z)", "Delete (" + deleteName. */
extern const juce::String cmdName;
extern const juce::String deleteName;

// --- Look-ups -----------------------------------------------------------------

/** The index of the first entry equal to the text (exact, case-sensitive), or -1. */
int findTableIndex (const juce::String* table, int size, const juce::String& text);
int findTableIndex (const juce::StringArray& table, const juce::String& text);

/** The entry at the index, or the empty text when the index lies outside the table. */
juce::String getTableEntry (const juce::String* table, int size, int index);
juce::String getTableEntry (const juce::StringArray& table, int index);

/** True when the time signature at the index is a triplet signature ("Tri" in its text). */
bool isTripletTimeSignature (int index);
