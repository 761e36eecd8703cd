#pragma once

#include "control/KNGChordProvider.h"
#include "engine/KVCtrlMsg.h"
#include "generators/KVCtrlMsgDelay.h"

#include <array>
#include <memory>

class KNGLocalCtrlModule;

/** The release side of the control module: release messages (at once or
    in step with a delayed legato start), the string release sound, the fret
    sound after the last note, and the sounds of a chord change.
    Audio thread only. */
class KNGNoteReleaser
{
public:
    explicit KNGNoteReleaser (KNGLocalCtrlModule& module);
    ~KNGNoteReleaser();

    /** Sends the release of a note (type 3 with wholeString, else 1). Its
        timing follows the note's own group. */
    void releaseNote (const KVCtrlExt& note, bool wholeString);
    /** The same, timed by another group (the group of the note that replaces it). */
    void releaseNote (const KVCtrlExt& note, bool wholeString, int timingGroup);

    /** The natural-harmonic voice that the same note would have started;
        false when the note lies outside the harmonic tables. */
    static bool makeHarmonicCompanion (const KVCtrlExt& note, KVCtrlExt& companion);

    /** Schedules the string release sound of a released note. */
    void checkRelease (const KVCtrlExt& note, int heldVelocity);
    /** Schedules the finger-off-the-fret sound after the last note. */
    void startFretSound (const KVCtrlExt& note);
    /** Stops the release sound of a string and the fret sound. */
    void stopStringSounds (int string);

    /** Releases and empties the re-trigger list. */
    void releaseRetriggerNotes();

    /** Sounds a change from one chord to another. */
    void chordChanged (const KNGChordShape& previous, const KNGChordShape& next, int velocity);

    KVCtrlMsgDelay& getReleaseSoundClock (int string) { return *releaseSoundClocks[(size_t) string]; }
    KVCtrlMsgDelay& getFretSoundClock() { return *fretSoundClock; }

private:
    void sendTimed (KVCtrlMsg& msg, int timingGroup);
    void cutString (int string, int fret, int velocity);

    KNGLocalCtrlModule& module;
    std::array<std::unique_ptr<KVCtrlMsgDelay>, 6> releaseSoundClocks;
    std::unique_ptr<KVCtrlMsgDelay> fretSoundClock;
};
