/*
 * Turns MIDI keys into guitar actions. A note-on is sorted by key into string choice, capo setting
 * or a played note; a played note becomes a natural harmonic, a newly placed note, or a move of
 * the whole legato chain. A note-off works through the same shared lists in a fixed order:
 * harmonics, a running glide, held notes, the per-string stacks, then the chain. Each string's
 * stack keeps older notes under the newest, which lets a legato release fall back to the note
 * below.
 */
#include "control/KNGPlayingKeys.h"
#include "control/KNGClockKit.h"
#include "control/KNGGuitarTables.h"
#include "control/KNGParamIds.h"
#include "control/LocalCtrlModule.h"
#include "plugin/LocalPluginController.h"

#include <algorithm>
#include <cstdlib>

using T = KNGGuitarTables;

namespace
{
    bool isLegatoCode (int code) { return code == artLegatoSlide || code == artHammerPull; }

    // A note answers to its sounding pitch and to the key that started it. After a legato move
    // from 60 to 62 the note sounds 62 but keeps triggerNote 60, so releasing either key finds it.
    bool soundsAt (const KVCtrlExt& note, int key) { return note.note + note.pitchShift == key || note.triggerNote == key; }

    // Which natural-harmonic notes the fret board shows: the others only sound.
    bool isShownHarmonic (int index)
    {
        // These are indexes into the natural-harmonic tables, not MIDI notes.
        static const int shown[] = { 0, 5, 7, 10, 12, 15, 16, 17, 19, 21, 22, 24, 26, 27, 29, 31, 34, 35, 36, 38, 40, 43 };
        return std::find (std::begin (shown), std::end (shown), index) != std::end (shown);
    }
}

KNGPlayingKeys::KNGPlayingKeys (KNGLocalCtrlModule& m) : module (m)
{
}

int KNGPlayingKeys::lowestOpenNote() const
{
    const auto& o = module.state().openStrings;
    // Strings are tuned separately, so the lowest one need not be string 0.
    return *std::min_element (o.begin(), o.end());
}

void KNGPlayingKeys::handleNoteOn (KVMidiEvent& event, KVCtrlMsg& msg)
{
    const int key = event.data1;
    const int velocity = event.data2;
    auto& play = module.play();

    // String keys and key 37 are tested before the capo mode, so they still work while it waits
    // for a key.
    if (key >= 31 && key <= 36)
    {
        stringKey (key, velocity);
        return;
    }
    if (key == 37)
    {
        play.capoSetMode = true;
        play.forcedString = -1;
        module.env().raiseGuiFlag (kgFlagForcedString);
        module.env().raiseGuiFlag (kgFlagKeySwitches);
        return;
    }

    if (play.capoSetMode)
    {
        // A key outside this range is swallowed and the mode stays on until a fitting key arrives.
        const int top = module.env().paramOn (pidCapoLogic) ? 58 : 50;
        if (key >= 40 && key <= top)
            capoKey (key, velocity, msg);
        return;
    }

    // The upper limit follows the tuning of string 5: lowered by 2, the highest key is 84.
    if (key >= lowestOpenNote() && key <= 86 + module.env().paramInt (pidTuningString0 + 5))
        playKey (event, msg);
}

void KNGPlayingKeys::stringKey (int key, int velocity)
{
    auto& env = module.env();
    auto& play = module.play();
    module.state().velocityHigh = velocity > 63;
    // Harmonics take their string from the tables, so a forced string is dropped instead of set.
    if (play.articulationCode == artNaturalHarmonic)
        play.forcedString = -1;
    else
    {
        play.forcedString = key - 31;
        play.capoSetMode = false;
        env.raiseGuiFlag (kgFlagKeySwitches);
    }
    env.raiseGuiFlag (kgFlagForcedString);
}

void KNGPlayingKeys::capoKey (int key, int velocity, KVCtrlMsg& msg)
{
    auto& env = module.env();
    auto& play = module.play();
    play.capoSetMode = false;
    env.raiseGuiFlag (kgFlagKeySwitches);

    const int limit = env.paramOn (pidCapoLogic) ? 18 : 10;
    // With capo 2, key 45 asks for position 7. With pidCapoLogic on, key 58 would ask for 20 and
    // is held at 18.
    const int wanted = std::min (env.paramInt (pidCapo) + key - 40, limit);
    module.placer().moveWindow (wanted);
    module.state().lastCapoKey = key;

    // The key sounds group 28 with note 0 instead of a pitch.
    msg.type = KVCtrlMsg::NoteOn;
    msg.ext.note = 0;
    msg.ext.groupId = 28;
    msg.ext.velocity = velocity;
}

void KNGPlayingKeys::playKey (KVMidiEvent& event, KVCtrlMsg& msg)
{
    auto& env = module.env();
    auto& state = module.state();
    auto& play = module.play();
    const int key = event.data1;
    const int velocity = event.data2;

    // The channel selects the string through that string's own key, 31 + s. This has to come
    // before the placement below, which reads forcedString. If two strings share a channel, the
    // lower index wins.
    if (play.midiGuitarEnabled)
    {
        for (int s = 0; s < T::numStrings; ++s)
        {
            if (event.channel == play.midiGuitarChannels[(size_t) s])
            {
                module.playMadeUpNote (31 + s, 80, event.channel);
                break;
            }
        }
    }

    const int capo = env.paramInt (pidCapo);
    const int transposed = (key + capo) & 0xFF;
    // The caller's event now includes the capo; key keeps the raw value, which the harmonic tables
    // and the glide target need.
    event.data1 = (uint8_t) (transposed & 0xFF);
    msg.ext.note = transposed;
    msg.ext.velocity = velocity;

    // Velocity 127 skips the harmonic, and a key outside the tables returns false; both go on to
    // normal placement.
    if (play.articulationCode == artNaturalHarmonic && velocity < 127 && playNaturalHarmonic (key, capo, msg))
    {
        env.raiseGuiFlag (kgFlagSoundingNotes);
        return;
    }

    // Beyond the last fret of string 5 no message is filled in; only the display is refreshed.
    if (transposed > state.openStrings[5] + T::maxFret)
    {
        env.raiseGuiFlag (kgFlagSoundingNotes);
        return;
    }

    const int code = play.articulationCode;
    if (isLegatoCode (code) && state.legatoModeActive)
    {
        // handleNoteOff removes chain entries by triggerNote, so it must be set before the note is
        // stored.
        msg.ext.triggerNote = transposed;
        if (place (msg.ext))
            msg.type = KVCtrlMsg::NoteOn;
        // A note that has a string joins the chain even if place returned false because nothing is
        // to be sent now.
        if (msg.ext.playedString >= 0)
            extendChain (msg);
    }
    else if (! isLegatoCode (code) || state.legatoChain.empty()
             || (code == artLegatoSlide && state.legatoChain.front().playedFret == 0))
    {
        // Plain notes come here, and so do legato notes with nothing to move: an empty chain, or a
        // slide whose first chain note is at fret 0.
        if (place (msg.ext))
            msg.type = KVCtrlMsg::NoteOn;
    }
    else
        moveChain (key, transposed, velocity);

    env.raiseGuiFlag (kgFlagSoundingNotes);
}

bool KNGPlayingKeys::place (KVCtrlExt& note)
{
    if (module.play().forcedString == -1)
        return module.placer().midiCapoNoteOn (note);
    return module.placer().midiStrManNoteOn (note);
}

bool KNGPlayingKeys::playNaturalHarmonic (int key, int capo, KVCtrlMsg& msg)
{
    auto& env = module.env();
    const int tuning0 = env.paramInt (pidTuningString0);
    // The range test uses the tuning of string 0; the index used for the tables is worked out
    // again below with the tuning of the string found.
    const int base = key - 40 - tuning0;
    if (base < 0 || base >= T::nhNoteTableSize || key + capo > 86)
        return false;

    // Looked up as if in standard tuning, to learn which string's tuning applies. For key 52 the
    // index is 12; if that string is lowered by 2, the next line gives 14.
    const int shownString = T::nhNoteStrings_[(size_t) std::clamp (key - 40, 0, T::nhNoteTableSize - 1)];
    // A lowered string can push the index past the table's end: the last
    // entries hold the same harmonic, so the index is kept inside.
    const int i = std::clamp (key - 40 - env.paramInt (pidTuningString0 + shownString), 0, T::nhNoteTableSize - 1);

    auto& ext = msg.ext;
    msg.type = KVCtrlMsg::NoteOn;
    ext.string = T::nhNoteStrings_[(size_t) i];
    ext.playedString = ext.string;
    ext.fret = T::nhNoteFrets_[(size_t) i];
    ext.playedFret = capo + ext.fret;
    // The shift is subtracted from note again below, so note + pitchShift stays key + capo.
    // releaseHarmonic searches by exactly that sum.
    ext.pitchShift = capo + T::nhNotePitchShifts_[(size_t) i] + env.paramInt (pidTuningString0 + ext.string);
    ext.note = key + capo - ext.pitchShift;
    // Shown only if the tuning has not moved the harmonic to another string.
    ext.reportToUi = ext.string == shownString && isShownHarmonic (i);
    ext.forceMidiOut = true;
    module.placer().standardArticulationProcess (ext);
    ext.respondsToBend = T::groupRespondsToBend (ext.groupId);
    module.placer().nhPushNote (ext);
    return true;
}

void KNGPlayingKeys::extendChain (KVCtrlMsg& msg)
{
    auto& env = module.env();
    auto& state = module.state();
    auto& toggle = module.getLegatoToggle();
    // A running toggle is not restarted, so its time counts from the first note of the chain.
    if (! toggle.isOn())
        env.startClock (toggle, 45.0, false);

    state.legatoChain.push_back (msg.ext);
    state.legatoRange.widen (msg.ext.note + msg.ext.pitchShift, msg.ext.playedFret);
}

void KNGPlayingKeys::moveChain (int key, int keyWithCapo, int velocity)
{
    auto& env = module.env();
    auto& state = module.state();
    auto& play = module.play();
    auto& range = state.legatoRange;
    const int code = play.articulationCode;

    // d is how far the key lies outside the chain's range, in semitones. For a range of 50 to 57,
    // key 59 gives 2, key 47 gives -3 and key 53 gives 0, which moves nothing. A move that would
    // push the outermost fret off the neck is also dropped.
    int d = 0;
    if (keyWithCapo > range.highestNote)
    {
        d = keyWithCapo - range.highestNote;
        if (range.highestFret + d > T::maxFret)
            d = 0;
    }
    else if (keyWithCapo < range.lowestNote)
    {
        d = keyWithCapo - range.lowestNote;
        if (range.lowestFret + d < 0)
            d = 0;
    }

    if (d != 0)
    {
        auto& glide = module.getMidiGlide();
        // Hammer-ons, pull-offs, moves of up to two semitones and moves during a running glide
        // happen at once; a longer slide is handed to the glide clock.
        if (glide.isOn() || code == artHammerPull || std::abs (d) <= 2)
        {
            // Every placed chain note moves by the same d, so the shape is kept and the range can
            // be shifted as a whole.
            range.shift (d);
            for (size_t j = 0; j < state.legatoChain.size(); ++j)
            {
                // A copy, because the chain entry is overwritten below while the old fret is still
                // needed to choose the group.
                const KVCtrlExt old = state.legatoChain[j];
                const int s = old.playedString;
                if (s < 0 || s >= T::numStrings)
                    continue;
                const int newFret = old.playedFret + d;

                KVCtrlMsg msg;
                msg.type = KVCtrlMsg::NoteOn;
                msg.resolved = true;
                msg.ext = old;
                // The old shift is folded into note: note 50 with shift 2 and d 1 becomes 53 with
                // shift 0, ready for the push to work out afresh.
                msg.ext.note = old.note + old.pitchShift + d;
                msg.ext.pitchShift = 0;
                msg.ext.fret = newFret;
                msg.ext.playedFret = newFret;
                msg.ext.velocity = velocity;
                msg.ext.groupId = -1;
                // The group depends on direction and string. On string 2 a hammer-on is 4 and a
                // pull-off 10, a slide up is 45 and a slide down 32. Slides that involve the open
                // string, or go up to a fret below 2, use 82.
                if (code == artHammerPull)
                    msg.ext.groupId = d > 0 ? 6 - s : 12 - s;
                else if (d > 0)
                    msg.ext.groupId = (newFret < 2 || old.playedFret == 0) ? 84 - s : 47 - s;
                else
                    msg.ext.groupId = newFret == 0 ? 84 - s : 34 - s;

                // The capo window follows the first chain note only, once per move.
                if (j == 0)
                    module.placer().legatoCheckPos (newFret, old);

                const bool sendNow = module.placer().standardPushNote (msg.ext, true);
                env.resetFrameCounter();
                // Stored after the push, which may change the note, so that later releases match
                // what was pushed. The stack keeps the older entry below for resoundPrevious.
                state.legatoChain[j] = msg.ext;
                state.stringNotes[(size_t) s].push_back (msg.ext);
                if (sendNow)
                    env.sendToEngine (msg);
            }
        }
        else
        {
            const int capo = env.paramInt (pidCapo);
            KNGClockKit::Glide g;
            // The range includes the capo and the target key does not, so the capo is taken off.
            // With highest note 57, capo 2 and key 60, the glide runs from 56 to 60.
            g.start = d > 0 ? range.highestNote - capo + 1 : range.lowestNote - capo - 1;
            g.target = key;
            g.up = g.start < g.target;
            g.velocity = state.legatoChain.front().velocity;
            g.string = -1;
            // The new key's velocity sets only the speed value, 16 at velocity 127 and 112 at 31
            // or less; loudness comes from the first chain note.
            g.speed = 143 - std::max (velocity, 31);
            KNGClockKit::loadGlide (glide, g);
            env.startClock (glide, 112.0, true);
        }
    }

    // The chain decides the strings here, so a forced string is used up without effect.
    play.forcedString = -1;
    env.raiseGuiFlag (kgFlagForcedString);
}

//==============================================================================
void KNGPlayingKeys::handleNoteOff (const KVMidiEvent& event, KVCtrlMsg&)
{
    auto& env = module.env();
    auto& state = module.state();
    int key = event.data1;
    if (key < lowestOpenNote() || key > 86)
        return;

    const int capo = env.paramInt (pidCapo);
    if (releaseHarmonic (key + capo))
    {
        env.raiseGuiFlag (kgFlagSoundingNotes);
        return;
    }

    auto& glide = module.getMidiGlide();
    // Releasing the target key ends the glide early. The chain is then not at the target, so the
    // release uses the step before the glide's current value: going up with current 58, key
    // becomes 57.
    if (KNGClockKit::getGlideTarget (glide) == key)
    {
        KNGClockKit::clearGlideTarget (glide);
        key = KNGClockKit::getGlideCurrent (glide) + (KNGClockKit::isGlideUp (glide) ? -1 : 1);
        if (glide.isOn())
            env.stopClock (glide);
    }
    const int k = key + capo;

    // Held notes go first, so a note that releaseFromStrings brings back into heldNotes is neither
    // tested nor counted by this release.
    releaseHeld (k, event.channel, event.data2);

    KVCtrlExt removed;
    const bool anyRemoved = releaseFromStrings (k, event.data2, removed);

    // Only when no string holds a note any more does the articulation return; the fret sound needs
    // a removed note as well.
    if (! state.anyStringHoldsNote())
    {
        module.returnArticulation();
        if (anyRemoved && ! env.paramOn (pidHoldPedal) && removed.velocity > 0
            && ! T::isPalmMuteGroup (removed.groupId) && env.paramOn (pidFretSoundToggle))
            module.releaser().startFretSound (removed);
    }

    auto& chain = state.legatoChain;
    // Moved notes keep their first triggerNote, so lifting a later key leaves them in the chain.
    // The range is rebuilt afterwards because moveChain measures from it.
    chain.erase (std::remove_if (chain.begin(), chain.end(), [k] (const KVCtrlExt& n) { return n.triggerNote == k; }),
                 chain.end());
    state.recomputeLegatoRange();
    env.raiseGuiFlag (kgFlagSoundingNotes);
}

bool KNGPlayingKeys::releaseHarmonic (int soundingKey)
{
    auto& harmonics = module.state().pushedHarmonics;
    const auto it = std::find_if (harmonics.begin(), harmonics.end(),
                                  [soundingKey] (const KVCtrlExt& h) { return h.note + h.pitchShift == soundingKey; });
    if (it == harmonics.end())
        return false;

    // Copied before the erase makes the iterator invalid.
    const KVCtrlExt note = *it;
    harmonics.erase (it);
    module.releaser().releaseNote (note, false);
    return true;
}

void KNGPlayingKeys::releaseHeld (int soundingKey, int channel, int offVelocity)
{
    auto& env = module.env();
    auto& play = module.play();
    auto& held = module.state().heldNotes;
    // Counted before anything is erased, so the slide-out noise below sounds only when this was
    // the sole held note.
    const size_t heldBefore = held.size();

    for (size_t i = 0; i < held.size();)
    {
        const KVCtrlExt note = held[i];
        // With MIDI guitar on, the same pitch may be held on two strings; the channel tells which
        // one ends.
        const bool channelMatches = ! play.midiGuitarEnabled
            || (note.playedString >= 0 && note.playedString < T::numStrings
                && play.midiGuitarChannels[(size_t) note.playedString] == channel);
        if (! soundsAt (note, soundingKey) || ! channelMatches)
        {
            ++i;
            continue;
        }

        // The next entry moves into place i, so i is not advanced here.
        held.erase (held.begin() + (long) i);
        module.releaser().releaseNote (note, false);

        if (T::isSlideOutGroup (note.groupId) && heldBefore == 1)
        {
            KVCtrlMsg fretSound;
            fretSound.type = KVCtrlMsg::NoteOn;
            fretSound.resolved = true;
            fretSound.ext = note;
            fretSound.ext.groupId = 0;
            fretSound.ext.note = 0;
            fretSound.ext.reportToUi = false;
            fretSound.ext.forceMidiOut = false;
            // The noise is never louder than the note: off velocity 90 on a note of 70 gives 70.
            fretSound.ext.velocity = env.paramOn (pidAutoOffVelocity) ? note.velocity : std::min (offVelocity, note.velocity);
            env.sendToEngine (fretSound);
        }
    }
}

bool KNGPlayingKeys::releaseFromStrings (int soundingKey, int offVelocity, KVCtrlExt& removed)
{
    auto& state = module.state();
    bool anyRemoved = false;

    for (int s = 0; s < T::numStrings; ++s)
    {
        auto& list = state.stringNotes[(size_t) s];
        // The erase below stops at end() - 1 to spare the newest note, which needs a list that is
        // not empty.
        if (list.empty())
            continue;

        const bool newestMatches = soundsAt (list.back(), soundingKey);
        const KVCtrlExt newest = list.back();

        // Older matching notes simply leave the list.
        list.erase (std::remove_if (list.begin(), list.end() - 1,
                                    [soundingKey] (const KVCtrlExt& n) { return soundsAt (n, soundingKey); }),
                    list.end() - 1);
        if (! newestMatches)
            continue;

        list.pop_back();
        removed = newest;
        anyRemoved = true;

        const int code = module.play().articulationCode;
        // While legatoModeActive is set the chain is still being gathered, so lifting a key does
        // not fall back to an older note.
        if (! list.empty() && isLegatoCode (code) && ! state.legatoModeActive)
        {
            resoundPrevious (s, newest);
        }
        else if (list.empty())
        {
            KVCtrlExt released = newest;
            // checkRelease gets both velocities, the note-off one in the note and the played one
            // beside it, and chooses by parameter.
            released.velocity = offVelocity;
            module.releaser().checkRelease (released, newest.velocity);
        }
    }
    return anyRemoved;
}

void KNGPlayingKeys::resoundPrevious (int string, const KVCtrlExt& removed)
{
    auto& env = module.env();
    auto& state = module.state();

    KVCtrlExt lifted = removed;
    lifted.reportToUi = false;
    module.releaser().releaseNote (lifted, true);

    KVCtrlExt note = state.stringNotes[(size_t) string].back();
    // Going back reverses the technique. On string 2 a note reached by hammer-on group 4 returns
    // as pull-off 10, and slide up 45 returns as slide down 32; other groups stay as they are.
    const int g = note.groupId;
    if (g >= 1 && g <= 6)
        note.groupId = 12 - string;
    else if (g >= 7 && g <= 12)
        note.groupId = 6 - string;
    else if (g >= 29 && g <= 34)
        note.groupId = 47 - string;
    else if (g >= 42 && g <= 47)
        note.groupId = 34 - string;
    note.velocity = removed.velocity;

    module.placer().legatoCheckPos (note.playedFret, removed);
    // This path does not go through standardPushNote, so the records are updated by hand. The note
    // is still on its string's stack and is not added there again.
    state.lastPushed = note;
    state.hasLastPushed = true;
    state.legatoChain.push_back (note);
    state.heldNotes.push_back (note);

    KVCtrlMsg msg;
    msg.type = KVCtrlMsg::NoteOn;
    msg.resolved = true;
    msg.ext = note;
    if (note.reportToUi)
        env.notifyUi (msg);

    // The same delay rule as KNGNoteReleaser::sendTimed. Keep the two alike, or a hammer-on or
    // pull-off would no longer start in step with the release sent above.
    const int startMs = env.paramInt (pidSampleStartTime);
    if (startMs > 49 || ! T::isHammerOrPullGroup (note.groupId))
        env.sendToEngine (msg);
    else
        env.sendLater (msg, 50 - startMs);
}
