#pragma once

#include "engine/KVCtrlMsg.h"
#include "engine/KVMidiEvent.h"

class KNGLocalCtrlModule;

/** The keys outside strum mode: string keys (31..36), the capo-set key (37)
    and its following key, and the playing range, with natural-harmonic
    input, legato chains and the note-offs. Audio thread only. */
class KNGPlayingKeys
{
public:
    explicit KNGPlayingKeys (KNGLocalCtrlModule& module);

    void handleNoteOn (KVMidiEvent& event, KVCtrlMsg& msg);
    void handleNoteOff (const KVMidiEvent& event, KVCtrlMsg& msg);

    /** The lowest open-string note. */
    int lowestOpenNote() const;

private:
    void stringKey (int key, int velocity);
    void capoKey (int key, int velocity, KVCtrlMsg& msg);
    void playKey (KVMidiEvent& event, KVCtrlMsg& msg);
    bool playNaturalHarmonic (int key, int capo, KVCtrlMsg& msg);
    bool place (KVCtrlExt& note);
    void extendChain (KVCtrlMsg& msg);
    void moveChain (int key, int keyWithCapo, int velocity);

    bool releaseHarmonic (int soundingKey);
    void releaseHeld (int soundingKey, int channel, int offVelocity);
    bool releaseFromStrings (int soundingKey, int offVelocity, KVCtrlExt& removed);
    void resoundPrevious (int string, const KVCtrlExt& removed);

    KNGLocalCtrlModule& module;
};
