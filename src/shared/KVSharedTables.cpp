/*
 * Defines the tables of names and the small look-ups over them. Stored values are positions in
 * these tables, so the order of the entries is part of their meaning: moving or removing one
 * renames the values behind it. A plain array does not carry its length into a look-up, so the
 * size is passed along, and the counts in the header must change together with the arrays. A miss
 * gives -1 or the empty text, not an error.
 */
#include "shared/KVSharedTables.h"
#include "shared/KVSystemFolders.h"

const juce::StringArray NOTE_NAMES { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

const juce::StringArray TRANSPOSE_NAMES { "+0", "+1", "+2", "+3", "+4", "+5", "+6", "+7", "+8", "+9", "+10", "+11" };

const juce::String NOTE_NAMES_DETECT[13] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B", "--" };

const juce::String CATEGORIES[13] = { "Rock", "Pop", "Metal", "Jazz", "Blues", "Funk", "Folk",
                                      "R&B", "Country", "Alternative", "Classical", "Reggae", "Other" };

const juce::String QUANTIZES[7] = { "1/64", "1/32", "1/16", "1/8", "1/4", "1/2", "1/1" };

// A signature inserted among the first six would change which ones strum patterns get, as they use
// a leading part of this table.
const juce::String TIME_SIGNATURES[11] = { "2/4", "3/4", "4/4", "6/8", "4/4Tri", "3/4Tri",
                                           "5/4", "6/4", "7/4", "8/4", "8/4Tri" };

const juce::StringArray AMP_HEAD_NAMES { "57 Tweed", "65 Twang", "Jazz 120", "Lead 800", "Metal Treble", "Mesa Double" };
const juce::StringArray AMP_CABINET_NAMES { "1x12-57D", "2x12-65T", "2x12-120", "4x12-60A", "4x12-60B", "4x12-Ro", "4x12-Ri" };
const juce::StringArray AMP_MIC_NAMES { "Dyn57", "Dyn421", "Con87", "Con414", "Con414s", "Dyn609", "Rib121", "Rib160" };
const juce::StringArray AMP_PEDAL_NAMES { "delux", "champ", "ts808", "bossHm2" };

const juce::StringArray CHORD_TYPE_NAMES { "Maj", "min", "7", "M7", "m7", "sus2", "sus4", "6", "5", "aug", "dim",
                                           "add9", "madd9", "m9", "m11", "M9", "M7b5", "7#9", "7b5", "7b9",
                                           "7sus4", "9", "13", "dim7", "m6", "m7b5", "mM7", "aug7", "7add11",
                                           "6/9", "User" };

const juce::String CHORD_POS_NAMES[4] = { "1", "2", "3", "User" };

// In "7", 0x490 sets bits 4, 7 and 10: major third, fifth and minor seventh. Ninths, elevenths and
// thirteenths are folded into one octave, so "add9", 0x094, has bit 2 beside 4 and 7. "7sus2" has
// no entry in CHORD_TYPE_NAMES; looking it up there gives -1.
const std::vector<KVChordShape> stdChords[3] = {
    { { "5", 0x080 } },
    { { "Maj", 0x090 }, { "min", 0x088 }, { "sus2", 0x084 }, { "sus4", 0x0a0 }, { "aug", 0x110 },
      { "dim", 0x048 }, { "7", 0x490 }, { "M7", 0x890 }, { "m7", 0x488 } },
    { { "6", 0x290 }, { "m6", 0x288 }, { "add9", 0x094 }, { "madd9", 0x08c }, { "7sus2", 0x484 },
      { "7sus4", 0x4a0 }, { "aug7", 0x510 }, { "dim7", 0x248 }, { "7b5", 0x450 }, { "M7b5", 0x850 },
      { "m7b5", 0x448 }, { "mM7", 0x888 }, { "7b9", 0x492 }, { "7#9", 0x498 }, { "9", 0x494 },
      { "M9", 0x894 }, { "m9", 0x48c }, { "m11", 0x4a8 }, { "7add11", 0x4b0 }, { "13", 0x690 },
      { "6/9", 0x294 } }
};

const juce::String RIFF_TYPE_NAMES[4] = { "Riff", "Fill", "ARP", "Strum" };
const juce::String RIFF_ARTICULATION_ACRONYMS[4] = { "Sus", "NH", "PM", "SI" };
const juce::String RIFF_FX_NAMES[9] = { "Scratch", "Slap", "Silent Press", "Silent Stroke", "Downstroke Noise 1",
                                        "Upstroke Noise 1", "Downstroke Noise 2", "Upstroke Noise 2", "Pick Scrape" };
const juce::String RIFF_LEGATO_NAMES[4] = { "No Legato", "Legato Slide", "Hammer-On/Pull-Off", "Slide Out" };
const juce::String RIFF_BEND_TYPE_NAMES[4] = { "No Bend", "Bend", "Bend/Release", "Release" };
const juce::String RIFF_VIBRATO_TYPE_NAMES[5] = { "NV", "Vib Rate 1/8", "Vib Rate 1/16", "Vib Rate 1/32", "Vib Rate 1/64" };

const juce::String ARTICULATION_NAMES[7] = { "Sus", "NH", "PM", "Sus&PM", "SIO", "LS", "HP" };

juce::String cacheDirPath()
{
    return KVSystemFolders::getCacheFolder();
}

const juce::String riffNoteDispTypes[6] = { "Fret", "Pitch", "Pitch & Fret", "Velocity", "Duration", "Off Velocity" };

const juce::String KeyboardSkinNames[3] = { "Control Keys", "Seaboard Keys", "Dark Keys" };
// Runs parallel to KeyboardSkinNames, so the first name selects skin 1, not 0.
const int keyboardSkinIndex_[3] = { 1, 2, 3 };

const juce::String cmdName ("(Cmd + ");
const juce::String deleteName ("Delete)");

int findTableIndex (const juce::String* table, int size, const juce::String& text)
{
    for (int i = 0; i < size; ++i)
        if (table[i] == text)
            return i;
    return -1;
}

int findTableIndex (const juce::StringArray& table, const juce::String& text)
{
    return table.indexOf (text, false);
}

juce::String getTableEntry (const juce::String* table, int size, int index)
{
    return index >= 0 && index < size ? table[index] : juce::String();
}

// The index operator of StringArray itself answers an index outside the array with an empty
// string.
juce::String getTableEntry (const juce::StringArray& table, int index)
{
    return table[index];
}

// An index outside the table yields the empty text, which holds no "Tri", so the answer is false.
bool isTripletTimeSignature (int index)
{
    return getTableEntry (TIME_SIGNATURES, numTimeSignatures, index).contains ("Tri");
}
