/*
 * Reserves the note lists at construction and keeps the legato range that goes with the chain.
 * widen can only stretch the range, so narrowing it takes recomputeLegatoRange, which starts again
 * from the notes.
 */
#include "control/KNGCtrlState.h"

#include <algorithm>

void KNGLegatoRange::widen (int note, int fret)
{
    lowestNote = std::min (lowestNote, note);
    highestNote = std::max (highestNote, note);
    lowestFret = std::min (lowestFret, fret);
    highestFret = std::max (highestFret, fret);
}

void KNGLegatoRange::shift (int semitones)
{
    lowestNote += semitones;
    highestNote += semitones;
    lowestFret += semitones;
    highestFret += semitones;
}

KNGCtrlState::KNGCtrlState()
{
    for (auto* list : { &heldNotes, &pushedHarmonics, &legatoChain, &retriggerNotes })
        list->reserve (reservedNotes);
    for (auto& list : stringNotes)
        list.reserve (reservedNotes);
    heldChordKeys.reserve (64);
}

void KNGCtrlState::clearLegatoChain()
{
    legatoChain.clear();
    legatoRange.reset();
}

void KNGCtrlState::recomputeLegatoRange()
{
    // The reset range is inverted (lowest note 127, highest -1), so a first note 52 on fret 7 sets
    // both note ends to 52 and both fret ends to 7. An empty chain leaves it inverted.
    legatoRange.reset();
    for (const auto& note : legatoChain)
        legatoRange.widen (note.note + note.pitchShift, note.playedFret);
}

bool KNGCtrlState::anyStringHoldsNote() const
{
    return std::any_of (stringNotes.begin(), stringNotes.end(), [] (const KNGNoteList& l) { return ! l.empty(); });
}
