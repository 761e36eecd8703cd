#pragma once

#include "control/KNGChordProvider.h"
#include "engine/KVCtrlMsg.h"
#include "engine/KVMidiEvent.h"

class KNGLocalCtrlModule;

/** The keys 36..86 in strum mode: chord selection or detection (36..59),
    strum patterns, plucked strings, strums, stroke noises, strum time and
    chord mode. Audio thread only. */
class KNGStrumKeys
{
public:
    explicit KNGStrumKeys (KNGLocalCtrlModule& module);

    void handleNoteOn (const KVMidiEvent& event, KVCtrlMsg& msg);
    void handleNoteOff (const KVMidiEvent& event, KVCtrlMsg& msg);

    /** Pattern index 0..7 of a key, -1 for other keys. */
    static int patternIndexFor (int key);
    /** String 0..5 plucked by a key, -1 for other keys. */
    static int pluckStringFor (int key);
    /** Strum kind 0..2 of a strum key, -1 for other keys. */
    static int strumKindFor (int key);

    /** Re-frets a chord for one key (standard open strings): a treble key
        (above 47) changes at most one string, a bass key sets the lowest
        sounding string and mutes those below it. */
    static void refretForKey (KNGChordShape& chord, int key);

    /** The strum step in milliseconds for a strum-time value, a random offset and the time mode. */
    static int strumTimeMs (int strumTime, int randomOffset, int timeMode);

private:
    void chordKey (int key, int velocity);
    void detectFromKeys (int key);
    void pluck (int string, int velocity, bool on);
    void strum (int key, int velocity);

    KNGLocalCtrlModule& module;
};
