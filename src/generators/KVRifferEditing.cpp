// The riff editing operations of KVRiffer (message thread).
#include "engine/KVInstrument.h"
#include "generators/KVChordV1.h"
#include "generators/KVEngineRoad.h"
#include "generators/KVRiffer.h"
#include "generators/KVVocabulary.h"
#include "plugin/KVPluginController.h"

namespace
{
// Turns a lane number into a pointer to the riff's own list, so callers edit the riff in place. A
// missing riff, a negative lane, or a string lane at or above the string count gives nullptr,
// which the methods here treat as nothing to edit.
std::list<KVRiffNote>* listOf (KVRiff* riff, int lane, int stringCount)
{
    if (riff == nullptr || lane < 0)
        return nullptr;
    if (lane < stringCount && lane < KVRiffer::maxStrings)
        return &riff->lanes[(size_t) lane];
    if (lane == KVRiffer::strumLane)
        return &riff->lanes[KVRiff::strumList];
    if (lane == KVRiffer::fxLane)
        return &riff->lanes[KVRiff::fxList];
    return nullptr;
}

// A note covers both its begin and its end step: one at 4..7 is found for step 7 but not for step
// 8. If notes overlap, the first in list order wins; no match gives list.end().
std::list<KVRiffNote>::iterator coveringIt (std::list<KVRiffNote>& list, int step)
{
    return std::find_if (list.begin(), list.end(), [step] (const KVRiffNote& n) { return n.begin <= step && step <= n.end; });
}
} // namespace

// The pointer leads into a std::list, so it survives inserts and removals of other notes and goes
// stale only when this note is erased.
KVRiffNote* KVRiffer::findCovering (int lane, int step)
{
    auto* list = listOf (editedRiff, lane, stringCount);
    if (list == nullptr)
        return nullptr;
    auto it = coveringIt (*list, step);
    return it != list->end() ? &*it : nullptr;
}

void KVRiffer::setTimeSignature (int index)
{
    index = juce::jlimit (0, numTimeSignatures - 1, index);
    static const int table[6] = { 8, 12, 16, 12, 12, 9 };
    // Indexes 0 to 5 use the table, 10 is a special case and the rest follow the formula: index 6
    // gives 4 * 6 - 4 = 20 steps. The export's stepsPerMeasureOf repeats this rule and has to
    // change with it.
    const int perMeasure = index <= 5 ? table[index] : (index == 10 ? 24 : 4 * index - 4);
    const int q = juce::jlimit (0, numQuantizes - 1, (int) quantize);

    // Worked out here, on the thread that sets it: the clock is handed numbers.
    Grid grid;
    grid.timeSignature = index;
    grid.quantize = quantize;
    grid.stepsPerBar = perMeasure;
    grid.totalSteps = perMeasure * (editedRiff != nullptr ? juce::jmax (1, editedRiff->measures) : 1);
    // Each quantize level doubles the step: level 2 gives 30 << 2 = 120 ticks, or 20 << 2 = 80 in
    // a triplet signature.
    grid.ticksPerStep = (isTripletSignature (index) ? 20 : 30) << q;
    timeSignature = grid.timeSignature;
    stepsPerMeasure = grid.stepsPerBar;
    totalSteps = grid.totalSteps;
    ticksPerStep = grid.ticksPerStep;
    changeTiming (&grid, nullptr);
}

void KVRiffer::applySyncToggle (bool syncOn, double hostTempo)
{
    if (editedRiff != nullptr)
    {
        // quantize must be restored first, because setTimeSignature reads it to work out the ticks
        // per step.
        quantize = editedRiff->quantize;
        setTimeSignature (editedRiff->timeSignature);
    }
    const double riffTempo = editedRiff != nullptr && editedRiff->tempo > 0 ? editedRiff->tempo : 120.0;
    // With sync off the step is scaled by host tempo over riff tempo: host 150 and riff 120 give
    // 1.25. Sync on, or no usable host tempo, gives 1.0.
    const double newStep = syncOn || hostTempo <= 0.0 ? 1.0 : hostTempo / riffTempo;
    changeTiming (nullptr, &newStep);
}

// Adds a note one step long and returns it so that the caller can set its end. It does not look
// for notes already at that step; callers such as setChord and placeImportedNote check first.
KVRiffNote* KVRiffer::addNote (int begin, int lane, int fret, int velocity, bool withChord)
{
    auto* list = listOf (editedRiff, lane, stringCount);
    if (list == nullptr)
        return nullptr;

    // Inserting before the first later note keeps the lane sorted by begin; a note with an equal
    // begin goes after those already there.
    auto at = std::find_if (list->begin(), list->end(), [begin] (const KVRiffNote& n) { return n.begin > begin; });
    auto& note = *list->insert (at, KVRiffNote {});
    note.velocity = velocity;
    note.begin = note.end = begin;
    note.articulation = 0;
    note.legato = 0;
    note.expressionPosition = 50;
    note.bendType = 0;
    note.vibratoType = 0;
    note.vibratoPercentage = 0;
    note.durationPercentage = 100;
    if (lane == strumLane)
    {
        note.kind = KVRiffNote::strumNote;
        note.lane = strumLane;
        note.downStroke = true;
        note.strumTime = 12;
        note.chordRoot = 0;
        note.chordType = 0;
        note.chordPosition = 0;
        // setChord reads the strum's begin, velocity and chord fields, so they are filled in
        // before this call. It calls addNote again, but for string lanes only, so the recursion
        // ends there.
        if (withChord)
            setChord (&note, true);
    }
    else if (lane == fxLane)
    {
        note.kind = KVRiffNote::fxNote;
        note.lane = fxLane;
        note.articulation = getDefaultFxArticulation();
    }
    else
    {
        note.kind = KVRiffNote::stringNote;
        note.lane = lane;
        note.offVelocity = 65;
        note.fret = fret;
    }
    return &note;
}

// Removes the note covering the step, even if it began earlier. For a strum with all set, the
// notes covering the same step on each string go too, and each of those calls sends its own
// note-off.
void KVRiffer::removeNote (int step, int lane, bool all)
{
    auto* list = listOf (editedRiff, lane, stringCount);
    if (list == nullptr)
        return;
    auto it = coveringIt (*list, step);
    if (it == list->end())
        return;

    // While playing, the note is silenced through the controller's queue, so
    // that the engine is only ever touched on the audio thread.
    if (on && controller != nullptr && lane != strumLane)
    {
        if (lane == fxLane)
            controller->postMidiEvent (KVEngineRoad::makeEvent (0x80, getFxNote (it->articulation) & 0xFF, it->velocity & 0xFF));
        else
        {
            KVCtrlMsg off;
            off.type = KVCtrlMsg::NoteOff;
            off.ext.string = lane;
            off.ext.fret = it->fret;
            off.ext.velocity = it->offVelocity;
            controller->postCtrlMsg (off);
        }
    }
    // The erase comes last because the messages above read the note through the iterator.
    list->erase (it);

    if (lane == strumLane && all)
        for (int s = 0; s < stringCount && s < maxStrings; ++s)
            removeNote (step, s, true);
}

// Works in two directions: with write false it names the chord from the notes under the strum,
// with write true it puts the strum's chord on the strings. Both ways, notes that ring into the
// strum are cut.
void KVRiffer::setChord (KVRiffNote* strum, bool write)
{
    if (strum == nullptr || editedRiff == nullptr)
        return;
    const int strings = juce::jlimit (0, maxStrings, stringCount);
    const int b = strum->begin;

    KVChordV1 chord;
    chord.rootName = "C";
    chord.typeName = "Maj";
    chord.position = 0;
    chord.updatePresetIndexAndFrets();

    // Stays false when detecting, for a user chord and for a chord outside the tables; the loop
    // below then only shortens ringing notes.
    bool writeFrets = false;
    if (! write)
    {
        std::deque<int> pitches;
        // Detection runs before the cut below, so notes still ringing at the strum's start count
        // as part of the chord.
        for (int i = 0; i < strings; ++i)
            if (auto* n = findCovering (i, b))
                pitches.push_back (n->fret + openNote (i));
        chord.detectChord ((int) pitches.size(), pitches, false);
        strum->chordRoot = indexOfName (NOTE_NAMES, chord.rootName);
        strum->chordType = indexOfName (CHORD_TYPE_NAMES, chord.typeName);
        strum->chordPosition = chord.position;
    }
    else if (strum->chordType != userChordType)
    {
        // Chords outside the tables are not written.
        if (strum->chordRoot >= 0 && strum->chordRoot < 12 && strum->chordType >= 0 && strum->chordType < numChordTypes)
        {
            chord.rootName = NOTE_NAMES[strum->chordRoot];
            chord.typeName = CHORD_TYPE_NAMES[strum->chordType];
            chord.position = strum->chordPosition;
            if (chord.position != KVChordV1::userPosition)
                chord.updatePresetIndexAndFrets();
            writeFrets = true;
        }
    }

    const KVRiffNote source = *strum;   // addNote below may not move it, but its fields are read after
    for (int i = 0; i < strings; ++i)
    {
        // The note began before b, so it keeps at least one step: 2..9 with a strum at 6 becomes
        // 2..5. Unless notes overlap, the next lookup can then only find a note that begins at b.
        if (auto* n = findCovering (i, b); n != nullptr && n->begin < b)
            n->end = b - 1;   // notes ringing into the strum end where it starts
        if (! writeFrets)
            continue;
        const int f = chord.frets[i];
        if (auto* n = findCovering (i, b))
        {
            // Fret -1 means the string is not played. Going through removeNote also silences the
            // note if the riff is running.
            if (f == -1)
                removeNote (n->begin, i, true);
            else
            {
                n->fret = f;
                n->velocity = source.velocity;
                n->articulation = source.articulation;
                n->legato = source.legato;
            }
        }
        else if (f != -1)
        {
            if (auto* added = addNote (b, i, f, source.velocity, true))
            {
                // A new note lasts as long as the strum, while a note that was already there keeps
                // its own end.
                added->end = source.end;
                added->velocity = source.velocity;
                added->articulation = source.articulation;
                added->legato = source.legato;
            }
        }
    }
}

void KVRiffer::copyNoteOnString (int step, int lane, int offset)
{
    auto* src = findCovering (lane, step);
    if (src == nullptr || editedRiff == nullptr)
        return;
    // A copy by value, since its fields are still needed after the list changes.
    const KVRiffNote copy = *src;
    auto* added = addNote (copy.begin + offset, lane, copy.fret, copy.velocity, false);
    if (added == nullptr)
        return;
    *added = copy;
    // Both ends are held inside the riff separately, so a copy may come out shorter: with last
    // step 31, a note at 28..31 moved by 2 becomes 30..31.
    const int last = juce::jmax (0, editedRiff->measures * stepsPerMeasure - 1);
    added->begin = juce::jlimit (0, last, copy.begin + offset);
    added->end = juce::jlimit (0, last, copy.end + offset);
}

// Splits notes at the borders of measure m, keeping the part outside it or the part inside. With
// 16 steps, measure 1 is 16..31: a note at 12..20 becomes 12..15 or 16..20.
void KVRiffer::cutInterMeasureNote (int m, int lane, bool keepOutside)
{
    const int S = stepsPerMeasure;
    if (auto* n = findCovering (lane, m * S); n != nullptr && n->begin < m * S)
    {
        if (keepOutside)
            n->end = m * S - 1;
        else
            n->begin = m * S;
    }
    // Looked up afresh after the first cut. A note spanning the whole measure, with keepOutside
    // set, has already been cut to its left part, so nothing is found here and its right part is
    // dropped.
    if (auto* n = findCovering (lane, (m + 1) * S - 1); n != nullptr && n->end >= (m + 1) * S)
    {
        if (keepOutside)
            n->begin = (m + 1) * S;
        else
            n->end = (m + 1) * S - 1;
    }
}
