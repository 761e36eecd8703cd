/*
 * Stands in the instrument's control module slot from construction to destruction, so engine calls
 * made through that slot reach it before the module it displaced. Both the instrument and that
 * module must outlive it.
 */
#pragma once

#include "engine/KVControlModule.h"
#include "engine/KVInstrument.h"

#include <utility>
#include <vector>

/** Passes everything on to the processor's own control module and keeps the
    string and fret of every note the engine is asked to play. */
class NoteSpy final : public KVControlModule
{
public:
    /* The reference to the old module is taken before the body overwrites the pointer, which must
       not be null here. */
    explicit NoteSpy (KVInstrument& inst) : KVControlModule (&inst), inner (*inst.controlModule), instrument (inst)
    {
        instrument.controlModule = this;
    }
    ~NoteSpy() override { instrument.controlModule = &inner; }

    void processMidi (KVMidiEvent& e, KVCtrlMsg& m) override { inner.processMidi (e, m); }
    void processCtrlMsg (KVCtrlMsg& m) override
    {
        /* Noted before forwarding, because the inner module gets the message by reference and
           could change it. */
        if (m.type == KVCtrlMsg::NoteOn)
            played.emplace_back (m.ext.string, m.ext.fret);
        inner.processCtrlMsg (m);
    }
    void postProcess (KVCtrlMsg& m, bool b) override { inner.postProcess (m, b); }
    void checkAndUpdateRiff() override { inner.checkAndUpdateRiff(); }
    void checkAndUpdatePattern() override { inner.checkAndUpdatePattern(); }
    std::list<KVCtrlExt>& getStandardOnNotes() override { return inner.getStandardOnNotes(); }
    void delayedAction() override { inner.delayedAction(); }
    void reset() override { inner.reset(); }

    std::vector<std::pair<int, int>> played;

private:
    KVControlModule& inner;
    KVInstrument& instrument;
};
