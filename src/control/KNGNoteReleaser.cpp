/*
 * Ends notes and adds the small sounds that follow. A release is recorded in the shared state,
 * reported to the UI if the note asks for it, then sent at once or after a delay that matches a
 * hammer-on or pull-off start. The string release sound and the fret sound wait in clocks owned
 * here, so that stopStringSounds can still cancel them. chordChanged picks between cutting
 * strings, releasing everything before a new strum, and moving held notes to new frets.
 */
#include "control/KNGNoteReleaser.h"
#include "control/KNGClockKit.h"
#include "control/KNGGuitarTables.h"
#include "control/KNGNotePlacer.h"
#include "control/KNGParamIds.h"
#include "control/LocalCtrlModule.h"
#include "engine/KVInstrument.h"

#include <algorithm>

using T = KNGGuitarTables;

KNGNoteReleaser::KNGNoteReleaser (KNGLocalCtrlModule& m) : module (m)
{
    auto* instrument = module.env().getInstrument();
    for (auto& clock : releaseSoundClocks)
        clock = std::make_unique<KVCtrlMsgDelay> (instrument);
    fretSoundClock = std::make_unique<KVCtrlMsgDelay> (instrument);
}

KNGNoteReleaser::~KNGNoteReleaser()
{
    // The clocks leave the instrument here, before the unique_ptr members destroy them; otherwise
    // the instrument would keep pointers to dead clocks.
    if (auto* instrument = module.env().getInstrument())
    {
        for (auto& clock : releaseSoundClocks)
            instrument->removeClock (clock.get());
        instrument->removeClock (fretSoundClock.get());
    }
}

void KNGNoteReleaser::sendTimed (KVCtrlMsg& msg, int timingGroup)
{
    auto& env = module.env();
    // Hammer-on and pull-off groups wait for whatever part of 50 ms the sample start time leaves:
    // a start time of 20 delays by 30 ms, and 50 or more sends at once.
    const int startMs = env.paramInt (pidSampleStartTime);
    if (startMs > 49 || ! T::isHammerOrPullGroup (timingGroup))
        env.sendToEngine (msg);
    else
        env.sendLater (msg, 50 - startMs);
}

void KNGNoteReleaser::releaseNote (const KVCtrlExt& note, bool wholeString)
{
    releaseNote (note, wholeString, note.groupId);
}

void KNGNoteReleaser::releaseNote (const KVCtrlExt& note, bool wholeString, int timingGroup)
{
    auto& state = module.state();
    KVCtrlMsg msg;
    msg.type = wholeString ? KVCtrlMsg::ReleaseString : KVCtrlMsg::NoteOff;
    msg.ext = note;
    msg.resolved = true;
    state.lastReleased = note;
    state.hasLastReleased = true;
    // The string indexes the arrays, so a note without a valid string is kept only as
    // lastReleased.
    if (note.string >= 0 && note.string < T::numStrings)
    {
        state.releasedOnString[(size_t) note.string] = note;
        state.hasReleasedOnString[(size_t) note.string] = true;
    }

    if (note.reportToUi)
        module.env().notifyUi (msg);
    sendTimed (msg, timingGroup);

    KVCtrlExt companion;
    // The companion voice is rebuilt from the same note and sent with the same timing group, so
    // both voices end together.
    if (note.harmonicCompanion && makeHarmonicCompanion (note, companion))
    {
        KVCtrlMsg companionMsg = msg;
        companionMsg.ext = companion;
        sendTimed (companionMsg, timingGroup);
    }
}

bool KNGNoteReleaser::makeHarmonicCompanion (const KVCtrlExt& note, KVCtrlExt& companion)
{
    // Notes below 40 are raised an octave before the table lookup: 38 becomes 50, index 10.
    const int n = note.note < 40 ? note.note + 12 : note.note;
    const int i = T::nhNoteIndex (n - 40);
    if (i < 0)
        return false;

    companion = note;
    // String 2 gives group 53. The shift taken from note is added to pitchShift, so their sum
    // stays n plus the note's own shift.
    companion.groupId = 55 - T::nhNoteStrings_[(size_t) i];
    companion.note = n - T::nhNotePitchShifts_[(size_t) i];
    companion.velocity = 126;
    companion.pitchShift = note.pitchShift + T::nhNotePitchShifts_[(size_t) i];
    companion.reportToUi = false;
    companion.forceMidiOut = false;
    return true;
}

void KNGNoteReleaser::checkRelease (const KVCtrlExt& note, int heldVelocity)
{
    auto& env = module.env();
    // The velocity tested here is the note-off velocity that releaseFromStrings has put in, so a
    // note-off of 0 gives no release sound even with pidAutoOffVelocity on.
    if (env.paramOn (pidHoldPedal) || note.velocity == 0 || note.playedFret == 0
        || T::isSlideOutGroup (note.groupId) || T::isPalmMuteGroup (note.groupId))
        return;
    if (note.playedString < 0 || note.playedString >= T::numStrings)
        return;

    KVCtrlMsg msg;
    msg.type = KVCtrlMsg::NoteOn;
    msg.ext = note;
    // String 0 gives group 25 and string 5 gives 20. The group follows string, while the clock
    // below follows playedString, the index that stopStringSounds is given.
    msg.ext.groupId = 25 - note.string;
    msg.ext.reportToUi = false;
    msg.ext.forceMidiOut = false;
    msg.ext.velocity = env.paramOn (pidAutoOffVelocity) ? heldVelocity : note.velocity;
    msg.resolved = true;

    auto& clock = *releaseSoundClocks[(size_t) note.playedString];
    KNGClockKit::setMessage (clock, msg);
    env.startClock (clock, 10.0, false);
}

void KNGNoteReleaser::startFretSound (const KVCtrlExt& note)
{
    KVCtrlMsg msg;
    msg.type = KVCtrlMsg::NoteOn;
    msg.ext = note;
    msg.ext.groupId = 0;
    msg.ext.note = 0;
    // A noise, not a note: it must not leave an unended note in the MIDI output.
    msg.ext.reportToUi = false;
    msg.ext.forceMidiOut = false;
    msg.resolved = true;

    KNGClockKit::setMessage (*fretSoundClock, msg);
    module.env().startClock (*fretSoundClock, 50.0, false);
}

void KNGNoteReleaser::stopStringSounds (int string)
{
    auto& env = module.env();
    // An invalid string skips only this part; the fret sound is stopped for any string.
    if (string >= 0 && string < T::numStrings && releaseSoundClocks[(size_t) string]->isOn())
        env.stopClock (*releaseSoundClocks[(size_t) string]);
    if (fretSoundClock->isOn())
        env.stopClock (*fretSoundClock);
}

void KNGNoteReleaser::releaseRetriggerNotes()
{
    auto& list = module.state().retriggerNotes;
    for (const auto& note : list)
        releaseNote (note, false);
    list.clear();
}

void KNGNoteReleaser::cutString (int string, int fret, int velocity)
{
    auto& state = module.state();
    KVCtrlMsg msg;
    msg.type = KVCtrlMsg::ReleaseString;
    msg.ext.string = string;
    msg.ext.fret = fret;
    msg.ext.velocity = velocity;
    msg.ext.note = fret + state.openStrings[(size_t) string];
    module.placer().standardArticulationProcess (msg.ext);

    // Copied before processCtrlMsg runs, so the second message keeps the fret and group set above,
    // whatever processing does to msg.
    KVCtrlMsg resolved = msg;
    resolved.resolved = true;
    module.processCtrlMsg (msg);
    module.env().sendToEngine (msg);

    module.env().sendToEngine (resolved);

    KVCtrlMsg companion = resolved;
    if (makeHarmonicCompanion (resolved.ext, companion.ext))
        module.env().sendToEngine (companion);
}

void KNGNoteReleaser::chordChanged (const KNGChordShape& previous, const KNGChordShape& next, int velocity)
{
    auto& env = module.env();
    auto& state = module.state();
    const int code = module.play().articulationCode;
    const bool legato = code == artLegatoSlide || code == artHammerPull;
    const bool detect = env.paramOn (pidChordMode);

    // A soft change strikes nothing: it cuts only strings whose fret changes. A string going from
    // fret 3 to 3 rings on, from 3 to 5 or -1 it is cut.
    if (! legato && velocity < 64)
    {
        if (detect && next.isUser)
            return;
        for (int s = 0; s < T::numStrings; ++s)
        {
            const int before = previous.frets[(size_t) s];
            if (before != -1 && before != next.frets[(size_t) s])
                cutString (s, before, velocity);
        }
        return;
    }

    if (! legato)
    {
        // In chord mode the first chord that is not a user chord sets chordNotesHeld; while it
        // stays set, further changes return here without a new strum.
        if (detect)
        {
            if (state.chordNotesHeld)
                return;
            state.chordNotesHeld = ! next.isUser;
        }

        KVCtrlMsg releaseAll;
        releaseAll.type = KVCtrlMsg::ReleaseAllShort;
        module.processCtrlMsg (releaseAll);
        env.sendToEngine (releaseAll);

        if (! (detect && next.isUser))
            module.playMadeUpNote (89, velocity);
        return;
    }

    // Legato modes: every held string moves to the new chord's fret.
    const int capo = env.paramInt (pidCapo);
    // Messages are collected first and processed after the loop, so heldNotes is not being walked
    // while processCtrlMsg runs. The array is fixed in size and needs no allocation on the audio
    // thread.
    std::array<KVCtrlMsg, 6 * 3> queue;
    size_t queued = 0;
    for (const auto& held : state.heldNotes)
    {
        const int s = held.playedString;
        // A cut can take three entries, so room for all three is checked before the first is
        // written.
        if (s < 0 || s >= T::numStrings || queued + 3 > queue.size())
            continue;
        const int newFret = next.frets[(size_t) s];
        if (newFret == -1)
        {
            const int before = previous.frets[(size_t) s];
            if (before == -1)
                continue;
            KVCtrlMsg cut;
            cut.type = KVCtrlMsg::ReleaseString;
            cut.ext.string = s;
            cut.ext.fret = before;
            cut.ext.velocity = velocity;
            cut.ext.note = before + state.openStrings[(size_t) s];
            module.placer().standardArticulationProcess (cut.ext);
            queue[queued++] = cut;
            KVCtrlMsg resolved = cut;
            resolved.resolved = true;
            queue[queued++] = resolved;
            KVCtrlMsg companion = resolved;
            if (makeHarmonicCompanion (resolved.ext, companion.ext))
                queue[queued++] = companion;
        }
        else if (newFret + capo != held.playedFret)
        {
            // playedFret includes the capo and chord frets do not: with capo 2, chord fret 3
            // matches a held fret 5 and needs no move.
            KVCtrlMsg move;
            move.type = KVCtrlMsg::NoteOn;
            move.ext.string = s;
            move.ext.fret = newFret;
            move.ext.velocity = velocity;
            queue[queued++] = move;
        }
    }

    for (size_t i = 0; i < queued; ++i)
    {
        auto& msg = queue[i];
        // Resolved entries already carry their final string, fret and group, so they skip
        // processing.
        if (! msg.resolved)
            module.processCtrlMsg (msg);
        env.sendToEngine (msg);
    }
}
