/*
 * Converts riffs between KVRiffData and the "Riff" XML element, and saves and loads them as files.
 * Saving builds the element from the riff and writes it to the path made from the riff's folder
 * and name; loading finds the same path, parses it and fills the riff from the element. In memory,
 * steps and chord positions count from 0 and choices are table indices; the file counts from 1 and
 * holds the table texts. The writer and the reader mirror each other, so a change to an attribute
 * on one side needs its counterpart on the other. The reader also limits many numbers to the
 * ranges the riff allows.
 */
#include "presets/KVRiffFile.h"
#include "presets/KVUserFileXml.h"
#include "shared/KVSharedTables.h"

bool KVRiffNoteData::operator== (const KVRiffNoteData& o) const
{
    // Compares every field, including those the note's kind does not use. A field added to the
    // struct must be added here too, or notes differing only in it count as equal.
    return kind == o.kind && lane == o.lane && velocity == o.velocity && offVelocity == o.offVelocity
        && begin == o.begin && end == o.end && articulation == o.articulation && fret == o.fret
        && legato == o.legato && expressionPosition == o.expressionPosition && bendType == o.bendType
        && bendPoints == o.bendPoints && vibratoType == o.vibratoType && vibratoPercentage == o.vibratoPercentage
        && durationPercentage == o.durationPercentage && down == o.down && strumTime == o.strumTime
        && chordRoot == o.chordRoot && chordType == o.chordType && chordPosition == o.chordPosition;
}

bool KVRiffData::hasNotes() const
{
    // A riff holding only FX or strum notes counts as having notes too.
    for (const auto& lane : strings)
        if (! lane.empty())
            return true;
    return ! fx.empty() || ! strum.empty();
}

// --- Writing ------------------------------------------------------------------

std::unique_ptr<juce::XmlElement> KVRiffFile::createXml (const KVRiffData& riff)
{
    // Folder, name and saved flag are not written; they belong to the riff's place on disk, not to
    // its content.
    auto root = std::make_unique<juce::XmlElement> ("Riff");
    root->setAttribute ("Author", riff.author);
    root->setAttribute ("Category", getTableEntry (CATEGORIES, numCategories, riff.category));
    root->setAttribute ("Measures", riff.measures);
    root->setAttribute ("Time-Signature", getTableEntry (TIME_SIGNATURES, numTimeSignatures, riff.timeSignature));
    root->setAttribute ("Quantize", getTableEntry (QUANTIZES, numQuantizes, riff.quantize));
    root->setAttribute ("Tempo", riff.tempo);
    root->setAttribute ("Key", getTableEntry (NOTE_NAMES, riff.key));
    root->setAttribute ("Type", getTableEntry (RIFF_TYPE_NAMES, numRiffTypes, riff.type));
    root->setAttribute ("Chord", riff.chord);
    root->setAttribute ("Rating", riff.rating);

    for (int lane = 0; lane < 6; ++lane)
    {
        const auto& notes = riff.strings[(size_t) lane];
        // An empty lane leaves no element; the reader clears all lanes first, so it comes back
        // empty.
        if (notes.empty())
            continue;
        auto* string = root->createNewChildElement ("String");
        // The file numbers strings the other way round: lane 0 gets ID 6 and lane 5 gets ID 1. The
        // reader undoes this with the same subtraction.
        string->setAttribute ("ID", 6 - lane);
        for (const auto& n : notes)
        {
            auto* note = string->createNewChildElement ("Note");
            note->setAttribute ("FX", "0");
            note->setAttribute ("Velocity", n.velocity);
            note->setAttribute ("Off-Velocity", n.offVelocity);
            // Step 0 is written as 1, and the unset step -1 as 0.
            note->setAttribute ("Begin", n.begin + 1);
            note->setAttribute ("End", n.end + 1);
            note->setAttribute ("Articulation", getTableEntry (RIFF_ARTICULATION_ACRONYMS, numRiffArticulations, n.articulation));
            note->setAttribute ("Fret", n.fret);
            note->setAttribute ("Legato", getTableEntry (RIFF_LEGATO_NAMES, numRiffLegatos, n.legato));
            // Written for every note, but read back only for a "Slide Out" legato; for other notes
            // the reader sets 50 again.
            note->setAttribute ("ExpPos", n.expressionPosition);
            note->setAttribute ("Bend-Type", getTableEntry (RIFF_BEND_TYPE_NAMES, numRiffBendTypes, n.bendType));
            // The vibrato type is not written. A note from an older file therefore keeps its
            // percentage when saved but comes back with type 0.
            note->setAttribute ("Vibrato-Percentage", n.vibratoPercentage);
            note->setAttribute ("Duration-Percentage", n.durationPercentage);
            // Points left over on a note without a bend are dropped on saving; the reader skips
            // them under the same condition.
            if (n.bendType != 0)
            {
                for (const auto& p : n.bendPoints)
                {
                    auto* point = note->createNewChildElement ("Bend-Point");
                    point->setAttribute ("Position", p.position);
                    point->setAttribute ("Value", p.value);
                }
            }
        }
    }

    for (const auto& n : riff.fx)
    {
        auto* note = root->createNewChildElement ("Note");
        // FX and strum notes share the "Note" tag directly below the root, so this value is what
        // tells the reader to take the note as an FX note.
        note->setAttribute ("FX", "1");
        note->setAttribute ("Velocity", n.velocity);
        note->setAttribute ("Begin", n.begin + 1);
        note->setAttribute ("End", n.end + 1);
        // FX notes index their own name table, not the articulation acronyms used by string and
        // strum notes.
        note->setAttribute ("Articulation", getTableEntry (RIFF_FX_NAMES, numRiffFxNames, n.articulation));
    }

    for (const auto& n : riff.strum)
    {
        auto* note = root->createNewChildElement ("Note");
        note->setAttribute ("FX", "2");
        note->setAttribute ("Direction", n.down ? "Down" : "Up");
        note->setAttribute ("Velocity", n.velocity);
        note->setAttribute ("Strum-Time", n.strumTime);
        note->setAttribute ("Begin", n.begin + 1);
        note->setAttribute ("End", n.end + 1);
        note->setAttribute ("Articulation", getTableEntry (RIFF_ARTICULATION_ACRONYMS, numRiffArticulations, n.articulation));
        note->setAttribute ("Legato", getTableEntry (RIFF_LEGATO_NAMES, numRiffLegatos, n.legato));
        note->setAttribute ("Chord-Root", getTableEntry (NOTE_NAMES, n.chordRoot));
        note->setAttribute ("Chord-Type", getTableEntry (CHORD_TYPE_NAMES, n.chordType));
        // Positions 0 to 3 become 1 to 4 in the file.
        note->setAttribute ("Chord-Pos", n.chordPosition + 1);
    }
    return root;
}

// --- Reading ------------------------------------------------------------------

static int readStep (const juce::XmlElement& e, const char* attribute)
{
    // The lower limit leaves room for the unset step -1; a file value of 20000 ends at 16383.
    return juce::jlimit (-1, KVRiffFile::maxStep, KVUserFileXml::readIndexFromOne (e, attribute, 0));
}

static int readVelocity (const juce::XmlElement& e, const char* attribute)
{
    // A value of 200 becomes 127, and a negative one 0.
    return juce::jlimit (0, 127, KVUserFileXml::readInt (e, attribute, 0));
}

void KVRiffFile::readAttributes (const juce::XmlElement& e, KVRiffData& riff)
{
    riff.author = e.getStringAttribute ("Author");
    riff.category = KVUserFileXml::readIndex (e, "Category", CATEGORIES, numCategories, 12);
    riff.measures = juce::jlimit (1, maxMeasures, KVUserFileXml::readInt (e, "Measures", 1));
    // The fallback indices passed here are not the starting values of KVRiffData: 10 against 2 for
    // the time signature, for example.
    riff.timeSignature = KVUserFileXml::readIndex (e, "Time-Signature", TIME_SIGNATURES, numTimeSignatures, 10);
    riff.quantize = KVUserFileXml::readIndex (e, "Quantize", QUANTIZES, numQuantizes, 6);
    const int tempo = KVUserFileXml::readInt (e, "Tempo", 120);
    // A tempo out of range is replaced, not limited: 1200 gives 120 rather than 999, and 5 gives
    // 120 as well.
    riff.tempo = tempo >= minTempo && tempo <= maxTempo ? tempo : 120;
    riff.key = KVUserFileXml::readIndex (e, "Key", NOTE_NAMES, numNoteNames, 11);
    riff.type = KVUserFileXml::readIndex (e, "Type", RIFF_TYPE_NAMES, numRiffTypes, 0);
    riff.chord = e.getStringAttribute ("Chord");
    riff.rating = KVUserFileXml::readInt (e, "Rating", 0);
}

KVRiffNoteData KVRiffFile::readStringNote (const juce::XmlElement& e)
{
    // The lane stays at its default here; readXml sets it, since only the enclosing "String"
    // element knows it.
    KVRiffNoteData n;
    n.kind = KVRiffNoteData::stringNote;
    n.velocity = readVelocity (e, "Velocity");
    n.offVelocity = readVelocity (e, "Off-Velocity");
    n.begin = readStep (e, "Begin");
    n.end = readStep (e, "End");

    const auto articulation = e.getStringAttribute ("Articulation");
    // "SIA" is an older text mapped directly to index 3. A negative lookup result becomes 0, so
    // the index stays usable for the table.
    n.articulation = articulation == "SIA" ? 3 : juce::jmax (0, findTableIndex (RIFF_ARTICULATION_ACRONYMS, numRiffArticulations, articulation));

    int fret = KVUserFileXml::readInt (e, "Fret", 0);
    // Frets above 22 move down an octave: 23 becomes 11 and 34 becomes 22. A fret of 35 becomes
    // 23, which the limit below then cuts to 22.
    if (fret >= 23)
        fret -= 12;
    n.fret = juce::jlimit (0, maxFret, fret);

    const auto legato = e.getStringAttribute ("Legato");
    n.legato = juce::jmax (0, findTableIndex (RIFF_LEGATO_NAMES, numRiffLegatos, legato));
    n.expressionPosition = 50;
    // The older texts name the length of the slide at the note's end: a last quarter begins at 75
    // percent, a last eighth at 87 (87.5 without its fraction). Both become legato 3 with a
    // position, the same form the current text gets.
    if (legato == "1/4 Slide Out")
    {
        n.legato = 3;
        n.expressionPosition = 75;
    }
    else if (legato == "1/8 Slide Out")
    {
        n.legato = 3;
        n.expressionPosition = 87;
    }
    else if (legato.equalsIgnoreCase ("Slide Out"))
    {
        n.legato = 3;
        // The limits 1 to 99 keep the slide's start off both ends of the note.
        n.expressionPosition = juce::jlimit (1, 99, KVUserFileXml::readInt (e, "ExpPos", 50));
    }

    n.bendType = juce::jmax (0, findTableIndex (RIFF_BEND_TYPE_NAMES, numRiffBendTypes, e.getStringAttribute ("Bend-Type")));

    // When a type is present, the percentage counts only if that type is not 0. Files without the
    // attribute carry the percentage alone, so it is taken as it is.
    if (e.hasAttribute ("Vibrato-Type"))
    {
        n.vibratoType = juce::jmax (0, findTableIndex (RIFF_VIBRATO_TYPE_NAMES, numRiffVibratoTypes, e.getStringAttribute ("Vibrato-Type")));
        n.vibratoPercentage = n.vibratoType != 0 ? KVUserFileXml::readInt (e, "Vibrato-Percentage", 0) : 0;
    }
    else
    {
        n.vibratoType = 0;
        n.vibratoPercentage = KVUserFileXml::readInt (e, "Vibrato-Percentage", 0);
    }
    n.durationPercentage = KVUserFileXml::readInt (e, "Duration-Percentage", 100);

    if (n.bendType != 0)
    {
        // Each child is taken as a point whatever its tag, and the points keep their file order.
        for (auto* point : e.getChildIterator())
        {
            KVBendPointData p;
            p.position = juce::jlimit (0.0, 1.0, KVUserFileXml::parseDouble (point->getStringAttribute ("Position")));
            p.value = KVUserFileXml::readInt (*point, "Value", 0);
            n.bendPoints.push_back (p);
        }
    }
    return n;
}

KVRiffNoteData KVRiffFile::readFxNote (const juce::XmlElement& e)
{
    // Fields that the file does not carry for FX notes, such as fret, legato and duration, keep
    // the struct's defaults.
    KVRiffNoteData n;
    n.kind = KVRiffNoteData::fxNote;
    n.velocity = readVelocity (e, "Velocity");
    n.begin = readStep (e, "Begin");
    n.end = readStep (e, "End");
    n.articulation = juce::jmax (0, findTableIndex (RIFF_FX_NAMES, numRiffFxNames, e.getStringAttribute ("Articulation")));
    return n;
}

KVRiffNoteData KVRiffFile::readStrumNote (const juce::XmlElement& e)
{
    KVRiffNoteData n;
    n.kind = KVRiffNoteData::strumNote;
    // Anything but the exact text "Down", a missing attribute included, reads as an upstroke.
    n.down = e.getStringAttribute ("Direction") == "Down";
    n.velocity = readVelocity (e, "Velocity");
    n.strumTime = juce::jlimit (0, maxStrumTime, KVUserFileXml::readInt (e, "Strum-Time", 0));
    n.begin = readStep (e, "Begin");
    n.end = readStep (e, "End");
    n.articulation = juce::jmax (0, findTableIndex (RIFF_ARTICULATION_ACRONYMS, numRiffArticulations, e.getStringAttribute ("Articulation")));
    n.legato = juce::jmax (0, findTableIndex (RIFF_LEGATO_NAMES, numRiffLegatos, e.getStringAttribute ("Legato")));
    n.chordRoot = juce::jmax (0, findTableIndex (NOTE_NAMES, e.getStringAttribute ("Chord-Root")));
    n.chordType = juce::jmax (0, findTableIndex (CHORD_TYPE_NAMES, e.getStringAttribute ("Chord-Type")));
    // Positions beyond "User" would index past the fingering table.
    n.chordPosition = juce::jlimit (0, numChordPositions - 1, KVUserFileXml::readIndexFromOne (e, "Chord-Pos", 1));
    return n;
}

void KVRiffFile::readXml (const juce::XmlElement& element, KVRiffData& riff)
{
    readAttributes (element, riff);
    // Clearing first matters because the notes below are appended; reading into a riff already in
    // use would otherwise mix old and new notes.
    for (auto& lane : riff.strings)
        lane.clear();
    riff.fx.clear();
    riff.strum.clear();

    // Lanes come from the first "Measure" child if there is one, else from the element itself. The
    // header is read from the outer element in both cases.
    const juce::XmlElement* container = &element;
    for (auto* child : element.getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase ("Measure"))
        {
            container = child;
            break;
        }
    }

    for (auto* child : container->getChildIterator())
    {
        const auto tag = child->getTagName();
        if (tag.equalsIgnoreCase ("String"))
        {
            if (! child->hasAttribute ("ID"))
                continue;
            const int id = KVUserFileXml::parseInt (child->getStringAttribute ("ID"));
            // Only IDs 1 to 6 give a lane from 5 down to 0; any other would index outside the six
            // string lanes.
            if (id < 1 || id > 6)
                continue;
            const int lane = 6 - id;
            for (auto* noteElement : child->getChildIterator())
            {
                auto note = readStringNote (*noteElement);
                note.lane = lane;
                riff.strings[(size_t) lane].push_back (std::move (note));
            }
        }
        else if (tag.equalsIgnoreCase ("Note"))
        {
            // The order of the tests decides: FX 1 makes an FX note, then ChoSI 1 skips the
            // element, and whatever is left is read as a strum note. The "2" that createXml writes
            // for strums is not tested itself.
            if (child->hasAttribute ("FX") && KVUserFileXml::parseInt (child->getStringAttribute ("FX")) == 1)
            {
                auto note = readFxNote (*child);
                note.lane = 6;
                riff.fx.push_back (std::move (note));
            }
            else if (child->hasAttribute ("ChoSI") && KVUserFileXml::parseInt (child->getStringAttribute ("ChoSI")) == 1)
            {
                continue;
            }
            else
            {
                auto note = readStrumNote (*child);
                note.lane = 7;
                riff.strum.push_back (std::move (note));
            }
        }
    }

    riff.saved = true;
    riff.name = withoutUnsavedMark (riff.name);
}

// --- Files ----------------------------------------------------------------------

juce::String KVRiffFile::withoutUnsavedMark (const juce::String& name)
{
    auto result = name;
    // Strips every trailing star, so "Solo**" gives "Solo", while a star inside the name stays.
    while (result.endsWithChar ('*'))
        result = result.dropLastCharacters (1);
    return result;
}

juce::File KVRiffFile::getFile (const KVRiffData& riff)
{
    // A changed riff named "Solo*" thus maps to the same file as "Solo".
    return KVUserFileXml::getFileInFolder (riff.folder, withoutUnsavedMark (riff.name), extension);
}

bool KVRiffFile::save (KVRiffData& riff)
{
    const auto file = getFile (riff);
    // An empty path stops here before any XML is built. The flag and name below change only after
    // the write has succeeded.
    if (file == juce::File() || ! KVUserFileXml::writeToFile (*createXml (riff), file))
        return false;
    riff.saved = true;
    riff.name = withoutUnsavedMark (riff.name);
    return true;
}

bool KVRiffFile::load (KVRiffData& riff)
{
    // Folder and name must be set beforehand, as they alone choose the file.
    const auto file = getFile (riff);
    if (file == juce::File())
        return false;
    auto document = KVUserFileXml::readFromFile (file);
    if (document == nullptr)
        return false;
    // Reached only with a parsed document, because readXml starts overwriting the riff at once.
    readXml (*document, riff);
    return true;
}
