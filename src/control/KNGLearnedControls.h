#pragma once

#include "engine/KVMidiEvent.h"

class KNGLocalCtrlModule;

/** MIDI controllers, velocities, pressure and pitch bend drive parameters
    only through learned rows: row 0 note-on velocity, 1 note-off velocity,
    2 channel pressure, 3 pitch bend, 4..131 controllers 0..127.
    Audio thread only. */
class KNGLearnedControls
{
public:
    static constexpr int noRow = -1;

    explicit KNGLearnedControls (KNGLocalCtrlModule& module);

    /** Binds a pending parameter to the event's row, or drives the row's parameter. */
    void process (const KVMidiEvent& event);

    /** The row and normalised value of an event; noRow when the event drives nothing. */
    int rowFor (const KVMidiEvent& event, float& value) const;

private:
    KNGLocalCtrlModule& module;
};
