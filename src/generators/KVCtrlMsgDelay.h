#pragma once

#include "engine/KVCtrlMsg.h"
#include "engine/KVMidiEvent.h"
#include "generators/KVClock.h"

class KVInstrument;

/** One-shot clock that hands a control message (or a MIDI event) to the
    engine when it fires. Audio thread. */
class KVCtrlMsgDelay final : public KVClock
{
public:
    explicit KVCtrlMsgDelay (KVInstrument* inst) : instrument (inst) { event.numBytes = 0; }

    /** Sets the message to hand over (holdsMessage becomes true). */
    void setMessage (const KVCtrlMsg& msg) { message = msg; holdsMessage = true; }
    /** Sets the MIDI event to hand over (holdsMessage becomes false). */
    void setEvent (const KVMidiEvent& e) { event = e; holdsMessage = false; }

    bool holdsMessage = true;
    int32_t actionCode = -1;     // >= 0: the hit calls the control module's delayedAction
    KVCtrlMsg message;
    KVMidiEvent event;

protected:
    bool onHit() override;

private:
    KVInstrument* instrument;
};
