#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <vector>

/** One chord slot as a chord bank carries it: indices into NOTE_NAMES,
    CHORD_TYPE_NAMES and CHORD_POS_NAMES, and six frets (index 0 the lowest
    string, -1 a string that is not played). */
struct KVChordSlotData
{
    int root = 0;
    int type = 0;
    int position = 0;
    std::array<int, 6> frets { -1, -1, -1, -1, -1, -1 };

    bool operator== (const KVChordSlotData& o) const
    {
        return root == o.root && type == o.type && position == o.position && frets == o.frets;
    }
};

/** A chord bank: the file's header and the 24 chord slots. */
struct KVChordBankData
{
    static constexpr int numSlots = 24;

    juce::String folder;   // without a trailing "/"
    juce::String name;     // file name without ".chords"
    juce::String author;
    int category = 12;     // CATEGORIES index
    int key = 0;           // NOTE_NAMES index, the bank's transposition
    bool saved = false;
    std::array<KVChordSlotData, numSlots> slots;
};

/** The ".chords" file and the "Chords" element (also embedded in the
    instance state). The reader applies what the element names onto a bank
    and leaves everything else as it was; custom ("User") chords are reported
    for the caller to recognise from their frets with the current tuning. */
class KVChordBankFile
{
public:
    static constexpr const char* extension = "chords";
    static constexpr int minFret = -1;
    static constexpr int maxFret = 24;

    static std::unique_ptr<juce::XmlElement> createXml (const KVChordBankData& bank);

    /** Applies a "Chords" element; answers the slots named, in document order
        (a slot named twice appears twice). Chords whose ID is outside 1..24
        and strings whose ID is outside 1..6 are skipped. Marks the bank saved. */
    static std::vector<int> readXml (const juce::XmlElement& element, KVChordBankData& bank);

    /** Writes folder/name.chords; marks the bank saved only when the file was written. */
    static bool save (KVChordBankData& bank);

    /** Reads folder/name.chords into the bank; a missing, unreadable or non-XML
        file answers false and leaves the bank's slots and saved flag as they were. */
    static bool load (KVChordBankData& bank, std::vector<int>* slotsRead = nullptr);

    static juce::File getFile (const KVChordBankData& bank);
};
