/*
 * Converts a chord bank between KVChordBankData and a "Chords" XML tree, and moves that tree to
 * and from disk. Saving runs getFile, createXml and the shared XML writer; loading runs getFile,
 * the shared XML reader and readXml. The tree stores table entries by name and numbers slots and
 * positions from 1, while the structure holds indices from 0, so both directions must keep the
 * same offsets.
 */
#include "presets/KVChordBankFile.h"
#include "presets/KVUserFileXml.h"
#include "shared/KVSharedTables.h"

std::unique_ptr<juce::XmlElement> KVChordBankFile::createXml (const KVChordBankData& bank)
{
    auto root = std::make_unique<juce::XmlElement> ("Chords");
    root->setAttribute ("Author", bank.author);
    root->setAttribute ("Category", getTableEntry (CATEGORIES, numCategories, bank.category));
    root->setAttribute ("Key", getTableEntry (NOTE_NAMES, bank.key));

    for (int s = 0; s < KVChordBankData::numSlots; ++s)
    {
        const auto& slot = bank.slots[(size_t) s];
        auto* chord = root->createNewChildElement ("Chord");
        chord->setAttribute ("ID", s + 1);
        chord->setAttribute ("Root", getTableEntry (NOTE_NAMES, slot.root));
        chord->setAttribute ("Type", getTableEntry (CHORD_TYPE_NAMES, slot.type));
        chord->setAttribute ("Pos", slot.position + 1);
        // String 6 is written first and takes frets[0]; string 1 comes last and takes frets[5].
        // readXml undoes this with the same 6 - id, so the two must change together.
        for (int k = 6; k >= 1; --k)
        {
            auto* string = chord->createNewChildElement ("String");
            string->setAttribute ("ID", k);
            string->setAttribute ("Fret", slot.frets[(size_t) (6 - k)]);
        }
    }
    return root;
}

std::vector<int> KVChordBankFile::readXml (const juce::XmlElement& element, KVChordBankData& bank)
{
    bank.author = element.getStringAttribute ("Author");
    bank.category = KVUserFileXml::readIndex (element, "Category", CATEGORIES, numCategories, 12);
    bank.key = KVUserFileXml::readIndex (element, "Key", NOTE_NAMES, numNoteNames, 11);

    std::vector<int> named;
    for (auto* chord : element.getChildIterator())
    {
        const int slotIndex = KVUserFileXml::readIndexFromOne (*chord, "ID", 0);
        // Must come before the slot is indexed: slot 24 of the file is index 23, the last one, and
        // anything beyond would run off the array.
        if (slotIndex < 0 || slotIndex >= KVChordBankData::numSlots)
            continue;

        auto& slot = bank.slots[(size_t) slotIndex];
        // A negative index is raised to 0, so root and type can be used as table indices later.
        slot.root = juce::jmax (0, KVUserFileXml::readIndex (*chord, "Root", NOTE_NAMES, numNoteNames, 0));
        slot.type = juce::jmax (0, KVUserFileXml::readIndex (*chord, "Type", CHORD_TYPE_NAMES, numChordTypes, 0));
        // Positions beyond the four known ones fall back to the first preset fingering.
        const int position = KVUserFileXml::readIndexFromOne (*chord, "Pos", 1);
        slot.position = position >= 0 && position < numChordPositions ? position : 0;

        for (auto* string : chord->getChildIterator())
        {
            const int id = KVUserFileXml::readInt (*string, "ID", 0);
            if (id < 1 || id > 6)
                continue;
            // A fret of 30 is stored as 24 and one of -5 as -1. Strings the chord doesn't name
            // keep the fret the slot already had.
            slot.frets[(size_t) (6 - id)] = juce::jlimit (minFret, maxFret, KVUserFileXml::readInt (*string, "Fret", 0));
        }
        named.push_back (slotIndex);
    }

    bank.saved = true;
    return named;
}

juce::File KVChordBankFile::getFile (const KVChordBankData& bank)
{
    return KVUserFileXml::getFileInFolder (bank.folder, bank.name, extension);
}

bool KVChordBankFile::save (KVChordBankData& bank)
{
    const auto file = getFile (bank);
    // The test for an empty path comes first, so no tree is built when there is nowhere to write
    // it.
    const bool written = file != juce::File() && KVUserFileXml::writeToFile (*createXml (bank), file);
    if (written)
        bank.saved = true;
    return written;
}

bool KVChordBankFile::load (KVChordBankData& bank, std::vector<int>* slotsRead)
{
    const auto file = getFile (bank);
    if (file == juce::File())
        return false;
    auto document = KVUserFileXml::readFromFile (file);
    if (document == nullptr)
        return false;

    auto named = readXml (*document, bank);
    // The caller's list is replaced, not added to, and stays untouched when loading fails earlier.
    if (slotsRead != nullptr)
        *slotsRead = std::move (named);
    return true;
}
