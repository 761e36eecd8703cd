#pragma once

#include "engine/KVCtrlMsg.h"
#include "engine/KVMidiEvent.h"

class KNGLocalCtrlModule;

/** The keys with a fixed meaning in every mode: the articulation key
    switches (24..30, 107), the noise keys (89..96, 101..103), the toggle keys
    (97, 99, 104..106) and the re-strike keys (98, 100). Audio thread only. */
class KNGKeySwitches
{
public:
    explicit KNGKeySwitches (KNGLocalCtrlModule& module);

    /** True when the key was one of these (the event is then handled). */
    bool handleNoteOn (const KVMidiEvent& event, KVCtrlMsg& msg);
    bool handleNoteOff (const KVMidiEvent& event, KVCtrlMsg& msg);

    /** The noise group of a function key (89 alternates 28 and 26); -1 for none. */
    int noiseGroupFor (int key);

private:
    void articulationKey (int key, int velocity);
    void slideOutOrIn (int velocity);
    void noiseKey (int key, int velocity, KVCtrlMsg& msg);
    void toggleKey (int key, int velocity);
    void restrike (int velocity);
    void releaseRestruck();

    KNGLocalCtrlModule& module;
};
