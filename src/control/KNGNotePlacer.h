#pragma once

#include "engine/KVCtrlMsg.h"

class KNGLocalCtrlModule;

/** Places notes on the virtual guitar: string and fret for a MIDI key (with
    the capo window), the sample group from the articulation, and the push
    that does what a real string does (one note per string, automatic legato,
    tuning, sample cycling, release of the previous note, stroke noises,
    delayed legato starts). Audio thread only. */
class KNGNotePlacer
{
public:
    explicit KNGNotePlacer (KNGLocalCtrlModule& module);

    /** Moves the capo window towards a wanted position and recomputes its range. */
    void moveWindow (int wanted);
    /** Recomputes the window's range for the current capo position. */
    void recomputeWindow();

    /** Fills groupId from the articulation, and the bend and modulation flags. */
    void standardArticulationProcess (KVCtrlExt& note);

    /** A note with string and fret; false when nothing is to be sent now. */
    bool standardNoteOn (KVCtrlExt& note);
    /** A MIDI key in note (capo included): free string choice. */
    bool midiCapoNoteOn (KVCtrlExt& note);
    /** A MIDI key in note on the forced string. */
    bool midiStrManNoteOn (KVCtrlExt& note);

    /** The common push; true when the caller sends the note now. */
    bool standardPushNote (KVCtrlExt& note, bool fromMidi);
    /** Push of a natural harmonic; the caller sends the note. */
    void nhPushNote (KVCtrlExt& note);

    /** Lets the capo window follow a legato move to newFret from held. */
    void legatoCheckPos (int newFret, const KVCtrlExt& held);

    /** Uses the standard-tuned string's sample for a lowered string. */
    void applyTuning (KVCtrlExt& note) const;
    /** Neighbouring-fret sample cycling. */
    void applySampleCycling (KVCtrlExt& note);

    /** The articulation code in force (the saved one while a legato mode sits on it). */
    int effectiveArticulation() const;

private:
    bool placeOnString (KVCtrlExt& note, int string);
    int chooseString (int key) const;
    int tuningOf (int string) const;
    void releasePrevious (KVCtrlExt& note);
    void applyAutoLegato (KVCtrlExt& note, const KVCtrlExt& previous);
    void addStrokeNoise (const KVCtrlExt& note);

    KNGLocalCtrlModule& module;
};
