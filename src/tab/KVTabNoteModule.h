#pragma once

#include "tab/KVTabModule.h"

/** One delayed note-on or note-off: slides, grace notes, staccato, strums. */
class KVTabNoteModule final : public KVTabModule
{
public:
    KVTabNoteModule (const KVTabNote& n, KVTabPlayer& p, bool sendsNoteOn) : KVTabModule (n, p), noteOn (sendsNoteOn) {}

    bool noteOn;

protected:
    bool onHit() override;
};
