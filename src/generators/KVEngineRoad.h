#pragma once

#include "engine/KVCtrlMsg.h"
#include "engine/KVMidiEvent.h"

class KVClock;
class KVInstrument;

/** The two roads by which a generator's note reaches the engine, and the
    one way a generator starts a clock. Audio thread (startClock and
    stopClock: the clocks' owner, KVInstrument::ownsClocksHere). */
class KVEngineRoad
{
public:
    /** Control module (unless resolved), then MIDI output, then the voices. */
    static void sendCtrlMsg (KVInstrument* instrument, KVCtrlMsg& msg);

    /** A control message of the given type with a default note. */
    static void sendCtrlType (KVInstrument* instrument, int type);

    /** A MIDI event through processMidi into a fresh message, then on as above. */
    static void sendMidiEvent (KVInstrument* instrument, KVMidiEvent& event);
    static void sendMidi (KVInstrument* instrument, int status, int data1, int data2);

    /** A 3-byte event as the generators build it (channel 0, frame -1). */
    static KVMidiEvent makeEvent (int status, int data1, int data2);

    /** Stops the clock when it still runs, turns it on and appends it to the
        running list. */
    static void startClock (KVInstrument* instrument, KVClock* clock, double step, double multiplier,
                            double* quartersPerFrame, double startQuarter, bool hitAtStart,
                            bool autoDelete, bool followHost);

    /** Removes a clock from the running list (turning it off) when it runs. */
    static void stopClock (KVInstrument* instrument, KVClock* clock);

    /** The frequency ratio of a pitch shift in semitones (table within two octaves). */
    static float pitchRatio (double semitones);
};
