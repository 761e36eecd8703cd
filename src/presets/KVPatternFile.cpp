/*
 * Converts a strum pattern to and from its "Pattern" element and keeps that element in a file
 * whose place follows from the pattern's folder and name. Saving builds the element first and then
 * writes it, and loading parses the whole file before the pattern is touched. The choice fields
 * are written as table texts and looked up again on reading, while numbers from a document are
 * brought into range.
 */
#include "presets/KVPatternFile.h"
#include "presets/KVUserFileXml.h"
#include "shared/KVSharedTables.h"

std::unique_ptr<juce::XmlElement> KVPatternFile::createXml (const KVPatternData& pattern)
{
    auto root = std::make_unique<juce::XmlElement> ("Pattern");
    root->setAttribute ("Author", pattern.author);
    root->setAttribute ("Category", getTableEntry (CATEGORIES, numCategories, pattern.category));
    root->setAttribute ("Time-Signature", getTableEntry (TIME_SIGNATURES, numTimeSignatures, pattern.timeSignature));
    root->setAttribute ("Quantize", getTableEntry (QUANTIZES, numQuantizes, pattern.quantize));
    root->setAttribute ("BPM", pattern.bpm);

    for (const auto& n : pattern.notes)
    {
        auto* note = root->createNewChildElement ("Note");
        note->setAttribute ("Note", n.note);
        note->setAttribute ("Velocity", n.velocity);
        // Step 0 is written as 1, and the unset step -1 as 0.
        note->setAttribute ("Begin", n.begin + 1);
        note->setAttribute ("End", n.end + 1);
    }
    return root;
}

static int readStep (const juce::XmlElement& e, const char* attribute)
{
    // Held counted from 0, written counted from 1; -1 when absent.
    const int step = KVUserFileXml::readIndexFromOne (e, attribute, 0);
    // A written step of 5000 is 4999 counted from 0 and is limited to 4095.
    return juce::jlimit (-1, KVPatternFile::maxStep, step);
}

void KVPatternFile::readXml (const juce::XmlElement& element, KVPatternData& pattern)
{
    pattern.author = element.getStringAttribute ("Author");
    pattern.category = KVUserFileXml::readIndex (element, "Category", CATEGORIES, numCategories, 12);
    pattern.timeSignature = KVUserFileXml::readIndex (element, "Time-Signature", TIME_SIGNATURES, numPatternTimeSignatures, 5);
    pattern.quantize = KVUserFileXml::readIndex (element, "Quantize", QUANTIZES, numQuantizes, 6);

    const int bpm = KVUserFileXml::readInt (element, "BPM", 120);
    // A tempo out of range is not moved to the nearest limit: 5 and 2000 both give 120, while 10
    // and 999 are kept.
    pattern.bpm = bpm >= minTempo && bpm <= maxTempo ? bpm : 120;

    // The notes are replaced, not added to, so a pattern object can be read into again. Each child
    // element counts as a note, whatever its tag.
    pattern.notes.clear();
    for (auto* child : element.getChildIterator())
    {
        KVPatternNoteData note;
        // The code is sent as a MIDI note: keep it a valid one.
        note.note = juce::jlimit (0, 127, KVUserFileXml::readInt (*child, "Note", 0));
        note.velocity = juce::jlimit (0, 127, KVUserFileXml::readInt (*child, "Velocity", 0));
        note.begin = readStep (*child, "Begin");
        note.end = readStep (*child, "End");
        pattern.notes.push_back (note);
    }
    pattern.saved = true;
}

juce::File KVPatternFile::getFile (const KVPatternData& pattern)
{
    return KVUserFileXml::getFileInFolder (pattern.folder, pattern.name, extension);
}

bool KVPatternFile::save (KVPatternData& pattern)
{
    const auto file = getFile (pattern);
    // An empty file means that no path could be formed, and nothing is written then. A failed save
    // leaves the saved mark as it was.
    const bool written = file != juce::File() && KVUserFileXml::writeToFile (*createXml (pattern), file);
    if (written)
        pattern.saved = true;
    return written;
}

bool KVPatternFile::load (KVPatternData& pattern)
{
    const auto file = getFile (pattern);
    if (file == juce::File())
        return false;
    auto document = KVUserFileXml::readFromFile (file);
    if (document == nullptr)
        return false;
    readXml (*document, pattern);
    return true;
}
