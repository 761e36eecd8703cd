#pragma once

#include "tab/KVTabModule.h"

/** One delayed note-on or note-off: slides, grace notes, staccato, strums. */
class KVTabNoteModule final : public KVTabModule
{
public:
    KVTabNoteModule (const KVTabNote& n, KVTabPlayer& p, bool sendsNoteOn) : KVTabModule (n, p), noteOn (sendsNoteOn) {}

    bool noteOn;
    /** Plays the note as a beat's plain note would (a second voice's note). */
    bool asPlainNote = false;
    /** At or above 0: a slide into the note from the one sounding on its
        string, whose notes the instrument runs at this velocity's pace. */
    int slideVelocity = -1;

protected:
    bool onHit() override;
};
