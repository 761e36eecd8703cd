#pragma once

#include "engine/KVCtrlMsg.h"
#include "engine/KVMidiEvent.h"

#include <list>

class KVInstrument;

/** The performance logic between MIDI and the voices. Audio thread only. */
class KVControlModule
{
public:
    explicit KVControlModule (KVInstrument* inst) : instrument (inst) {}
    virtual ~KVControlModule() = default;

    /** Turns one MIDI event into a control message (type 30 when nothing sounds). */
    virtual void processMidi (KVMidiEvent& event, KVCtrlMsg& msg) = 0;
    virtual void processCtrlMsg (KVCtrlMsg& msg) = 0;
    virtual void postProcess (KVCtrlMsg&, bool) {}
    virtual void checkAndUpdateRiff() = 0;
    virtual void checkAndUpdatePattern() = 0;
    virtual std::list<KVCtrlExt>& getStandardOnNotes();
    virtual void delayedAction() {}

    /** A host stop or panic: forgets the keys held and stops the players. */
    virtual void reset() {}

protected:
    KVInstrument* instrument;
};
