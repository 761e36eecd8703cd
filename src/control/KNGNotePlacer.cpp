/*
 * Decides on which string and fret a note is played, which sample group it uses, and which
 * sounding notes must give way. Keys come in through midiCapoNoteOn or midiStrManNoteOn and reach
 * standardPushNote by way of placeOnString; notes with a known string and fret use standardNoteOn.
 * The push adapts the note to tuning, sample cycling and legato, then records it as held. The
 * methods share a fret window in the module state, which moveWindow keeps current. A true result
 * tells the caller to send the note now; false means it was rejected or queued for later.
 */
#include "control/KNGNotePlacer.h"
#include "control/KNGGuitarTables.h"
#include "control/KNGNoteReleaser.h"
#include "control/KNGParamIds.h"
#include "control/LocalCtrlModule.h"
#include "plugin/LocalPluginController.h"

#include <algorithm>

using T = KNGGuitarTables;

KNGNotePlacer::KNGNotePlacer (KNGLocalCtrlModule& m) : module (m)
{
}

int KNGNotePlacer::tuningOf (int string) const
{
    if (string < 0 || string >= T::numStrings)
        return 0;
    return module.env().paramInt (pidTuningString0 + string);
}

int KNGNotePlacer::effectiveArticulation() const
{
    // The legato codes have no group of their own in standardArticulationProcess, so the
    // articulation saved before legato began stands in for them.
    const int code = module.play().articulationCode;
    if (code == artLegatoSlide || code == artHammerPull)
        return module.state().savedArticulation;
    return code;
}

void KNGNotePlacer::moveWindow (int wanted)
{
    auto& env = module.env();
    auto& play = module.play();
    const int capo = env.paramInt (pidCapo);
    // The limits fit the window sizes in recomputeWindow: 18 + 4 and 10 + 12 both end at fret 22,
    // the last fret.
    const int limit = env.paramOn (pidCapoLogic) ? 18 : 10;
    play.capoPosition = wanted < capo ? capo : std::min (wanted, limit);
    recomputeWindow();
    env.raiseGuiFlag (kgFlagFretBoard);
}

// The window derives from the position, the open strings and the capo logic setting, so a change
// to one of them needs a new call. In standard tuning at position 0 without capo logic, it spans
// notes 40 to 76.
void KNGNotePlacer::recomputeWindow()
{
    auto& state = module.state();
    const int pos = module.play().capoPosition;
    state.window.lowestPlayable = pos + state.openStrings[0];
    state.window.windowTopFret = pos + (module.env().paramOn (pidCapoLogic) ? 4 : 12);
    state.window.highestPlayable = state.openStrings[5] + state.window.windowTopFret;
}

void KNGNotePlacer::standardArticulationProcess (KVCtrlExt& note)
{
    const int s = note.string;
    // A group set beforehand is kept; only -1 asks for a choice here.
    if (note.groupId == -1 && s >= 0 && s < T::numStrings)
    {
        int group = -1;
        switch (effectiveArticulation())
        {
            case artSustain:                 group = 84 - s; break;
            case artNaturalHarmonic:         group = note.velocity == 127 ? 61 - s : 55 - s; break;
            case artPalmMute:                group = 67 - s; break;
            case artSustainOrMuteByVelocity: group = note.velocity > 63 ? 84 - s : 67 - s; break;
            // Strings 0 and 1 play a slide-in with the sustain group.
            case artSlideIn:                 group = s <= 1 ? 84 - s : 73 - s; break;
            default: break;
        }

        // Full velocity turns a sustain into an accent. On string 2, group 82 becomes 16 (pop) or
        // 59 (artificial harmonic), depending on the accentuate mode.
        if (T::isSustainGroup (group) && note.velocity == 127)
            group = module.env().paramInt (pidAccentuateMode) == 0 ? 18 - s : 61 - s;

        // This comes after the accent step, so it sees artificial harmonics from both the accent
        // and the natural-harmonic case.
        if (group >= 56 && group <= 61 && module.env().getDatabaseName() == "KGRTFg")
            note.harmonicGroupId = group;

        note.groupId = group;
    }

    if (note.strummed || note.fromFretBoard)
    {
        note.respondsToMod = T::groupRespondsToMod (note.groupId);
        note.respondsToBend = T::groupRespondsToBend (note.groupId);
    }
}

bool KNGNotePlacer::standardNoteOn (KVCtrlExt& note)
{
    // These checks must come first, because string and fret index fixed-size tables further on.
    if (note.string < 0 || note.string >= T::numStrings || note.fret < 0 || note.fret > T::maxFret)
        return false;

    auto& state = module.state();
    const int pos = module.play().capoPosition;
    // The window moves only as far as needed: at position 0 with top fret 12, fret 15 moves it to
    // position 3. Strummed notes leave it alone.
    if (! note.strummed)
    {
        if (note.fret > state.window.windowTopFret)
            moveWindow (pos + note.fret - state.window.windowTopFret);
        else if (note.fret < pos)
            moveWindow (note.fret);
    }

    note.note = note.fret + state.openStrings[(size_t) note.string];
    standardArticulationProcess (note);

    // A strummed palm mute silences held notes of other groups, while held palm mutes stay. Each
    // note is copied before the erase, since the release still needs it.
    if (note.strummed && T::isPalmMuteGroup (note.groupId))
    {
        auto& held = state.heldNotes;
        for (size_t i = 0; i < held.size();)
        {
            if (! T::isPalmMuteGroup (held[i].groupId))
            {
                const KVCtrlExt cut = held[i];
                held.erase (held.begin() + (long) i);
                module.releaser().releaseNote (cut, true);
            }
            else
                ++i;
        }
    }

    return standardPushNote (note, false);
}

int KNGNotePlacer::chooseString (int key) const
{
    const auto& o = module.state().openStrings;
    const int p = module.play().capoPosition;

    // Capo logic takes the highest string that reaches the key at or above the position: key 64 in
    // standard tuning at position 0 goes to string 5, fret 0.
    if (module.env().paramOn (pidCapoLogic))
    {
        for (int s = T::numStrings - 1; s >= 0; --s)
            if (key >= p + o[(size_t) s])
                return s;
        return -1;
    }

    // Without capo logic the higher strings start a few frets up, so the same key 64 misses string
    // 5 (69 needed) and goes to string 4, fret 5. Testing from the top down is what makes the
    // first match the right one.
    if (key >= p + o[5] + 5) return 5;
    if (key >= p + o[4] + 5) return 4;
    if (key >= p + o[3] + 2) return 3;
    if (key >= p + o[2] + 2) return 2;
    if (key >= p + o[1])     return 1;
    if (key >= p + o[0])     return 0;
    return -1;
}

bool KNGNotePlacer::placeOnString (KVCtrlExt& note, int string)
{
    auto& state = module.state();
    note.string = string;
    // The group must be settled before the push, which uses it for bend, tuning, cycling and
    // legato.
    standardArticulationProcess (note);
    const bool sendNow = standardPushNote (note, true);
    module.env().resetFrameCounter();
    // The push changes the note in place, so the list gets its final fret, group and pitch shift.
    state.stringNotes[(size_t) string].push_back (note);
    return sendNow;
}

bool KNGNotePlacer::midiCapoNoteOn (KVCtrlExt& note)
{
    auto& env = module.env();
    auto& state = module.state();
    const int key = note.note;
    const int capo = env.paramInt (pidCapo);
    // Keeps the position from before this key, because the window may move below and
    // applyAutoLegato measures its shift from the old place.
    state.window.capoCopy = module.play().capoPosition;

    if (env.paramOn (pidOpenStringFirst))
    {
        for (int s = 0; s < T::numStrings; ++s)
        {
            // A key that matches an enabled open string at the capo is placed there without moving
            // the window. The lowest matching string wins.
            if (key == capo + state.openStrings[(size_t) s] && env.paramOn (pidOpenStringFirstString0 + s))
            {
                note.fret = capo;
                return placeOnString (note, s);
            }
        }
    }

    // The window shifts by the overshoot. In standard tuning at position 0, without capo logic,
    // key 79 lies 3 above the top note 76, so the window goes to 3 and string 5 plays fret 15.
    if (key < state.window.lowestPlayable)
        moveWindow (module.play().capoPosition + key - state.window.lowestPlayable);
    else if (key > state.window.highestPlayable)
        moveWindow (module.play().capoPosition + key - state.window.highestPlayable);

    const int s = chooseString (key);
    if (s < 0)
        return false;
    const int fret = key - state.openStrings[(size_t) s];
    // moveWindow is clamped, so a key can still lie out of reach: key 90 on string 5 would need
    // fret 26 and is rejected.
    if (fret < 0 || fret > T::maxFret)
        return false;

    note.fret = fret;
    return placeOnString (note, s);
}

bool KNGNotePlacer::midiStrManNoteOn (KVCtrlExt& note)
{
    auto& env = module.env();
    auto& state = module.state();
    auto& play = module.play();
    const int s = play.forcedString;
    const int key = note.note;
    const int capo = env.paramInt (pidCapo);
    state.window.capoCopy = play.capoPosition;

    bool sendNow = false;
    if (s >= 0 && s < T::numStrings)
    {
        const int open = state.openStrings[(size_t) s];
        // Keys below the capo or above fret 22 of the forced string are dropped rather than moved
        // to another string.
        if (key >= open + capo && key <= open + T::maxFret)
        {
            const int fret = key - open;
            note.fret = fret;
            // The window follows only after a hard legato key strike. String 3 gets one extra
            // fret: at position 0 with top fret 12, its fret 12 moves the window to 1, while the
            // other strings stay at 0.
            if (state.velocityHigh)
            {
                if (fret < play.capoPosition)
                    moveWindow (fret);
                else if (fret >= state.window.windowTopFret)
                    moveWindow (play.capoPosition + fret - state.window.windowTopFret + (s == 3 ? 1 : 0));
            }
            sendNow = placeOnString (note, s);
        }
    }

    // A forced string counts for one key only, whether or not that key could be played.
    play.forcedString = -1;
    env.raiseGuiFlag (kgFlagForcedString);
    return sendNow;
}

void KNGNotePlacer::applyTuning (KVCtrlExt& note) const
{
    const int t = tuningOf (note.string);
    // Only strings tuned down are adapted; for the others the note is left as it is.
    if (t >= 0)
        return;

    const int g = note.groupId;
    // Fret h is where lowering the fret starts to replace pitch shifting, and it depends on the
    // technique. With t = -2 and a sustain group, fret 1 stays and is shifted by -2, fret 2
    // becomes fret 1 shifted by -1, and fret 5 becomes fret 3 unshifted.
    int h = 2;
    if ((g >= 42 && g <= 47) || (g >= 68 && g <= 73))
        h = 4;
    else if ((g >= 1 && g <= 6) || (g >= 29 && g <= 34))
        h = 3;

    if (note.fret < h)
        note.pitchShift = t;
    else if (note.fret == h)
    {
        note.fret = h - 1;
        note.pitchShift = t == -1 ? 0 : -1;
    }
    else
    {
        note.fret += t;
        note.pitchShift = 0;
    }
    // Keeps note + pitchShift at the pitch the note came with, on which slideOutOrIn relies. This
    // assumes pitchShift was 0 on entry.
    note.note -= note.pitchShift;
}

void KNGNotePlacer::applySampleCycling (KVCtrlExt& note)
{
    const int fret = note.fret;
    const int s = note.string;
    if (fret <= 0 || fret > T::maxFret || s < 0 || s >= T::numStrings)
        return;

    const int k = T::cycleClass (note.groupId);
    // Pull-off and slide-down stop at fret 21, slide-up and slide-in start at fret 2, so cycling
    // does not choose a neighbour beyond those edges.
    const int top = (k == 8 || k == 6) ? 21 : 22;
    const int bottom = (k == 7 || k == 4) ? 2 : 1;
    const bool both = bottom < fret && fret < top;
    const int length = both ? 3 : 2;

    // Class, string and fret each have a counter. Fret 5 plays as 5, 4, 6 and then 5 again; at the
    // edges there are two steps, such as 22, 21 or 1, 2.
    auto& counter = module.state().cycleCounters[k][s][fret];
    const int n = counter;

    // n = 0 keeps the fret; 1 takes the lower neighbour (the only one at the
    // top edge), 2 the higher one; at the bottom edge 1 takes the higher one.
    int move = 0;
    if (n == 1 && (both || fret >= top))
        move = -1;
    else if ((n == 2 && both) || (n == 1 && fret <= bottom))
        move = 1;

    note.fret += move;
    note.note += move;
    // The shift runs against the move, so the pitch holds: fret 5 played from fret 4 has note - 1
    // and pitchShift + 1.
    note.pitchShift -= move;
    counter = (n + 1) % length;
}

void KNGNotePlacer::applyAutoLegato (KVCtrlExt& note, const KVCtrlExt& previous)
{
    auto& env = module.env();
    const int s = note.string;
    const int mode = env.paramInt (pidAutoLegato);
    // The window travels as many frets as the finger: from position 5, going from fret 7 to 9 asks
    // for position 7.
    const int moveTo = module.state().window.capoCopy + note.playedFret - previous.playedFret;

    if (previous.playedFret < note.playedFret)
    {
        // A slide needs a fretted note at both ends, so mode 2 leaves the group alone when the
        // lower note is an open string. Slides take over the previous velocity; hammer-ons and
        // pull-offs keep their own.
        if (mode == 2 && previous.playedFret != 0)
        {
            note.groupId = 47 - s;
            note.velocity = previous.velocity;
            moveWindow (moveTo);
        }
        else if (mode == 1)
            note.groupId = 6 - s;
    }
    else
    {
        if (mode == 2 && note.playedFret > 0)
        {
            note.groupId = 34 - s;
            note.velocity = previous.velocity;
            moveWindow (moveTo);
        }
        else if (mode == 1)
            note.groupId = 12 - s;
    }

    // A legato plays the played fret itself, without sample cycling.
    note.fret = note.playedFret;
    // Folds the earlier shift back into the note, because applyTuning subtracts a shift again and
    // may decide differently for the new group.
    note.note += note.pitchShift;
    note.pitchShift = 0;
    note.playedString = note.string;
    applyTuning (note);
}

void KNGNotePlacer::releasePrevious (KVCtrlExt& note)
{
    auto& env = module.env();
    auto& state = module.state();
    const int mode = env.paramInt (pidPlayMode);
    // Keyboard mode lets notes ring together, so nothing gives way here.
    if (mode == playModeKeyboard)
        return;

    auto& held = state.heldNotes;
    auto it = held.end();
    // Solo mode replaces the first held note whatever its string; otherwise only a note on the
    // same string gives way.
    if (mode == playModeSolo)
        it = held.begin();
    else
        it = std::find_if (held.begin(), held.end(),
                           [&note] (const KVCtrlExt& h) { return h.playedString == note.playedString; });
    if (it == held.end())
        return;

    const KVCtrlExt previous = *it;
    // This must run before the release below, since it can change the group that is passed to the
    // releaser.
    if (mode == playModeGuitar && previous.playedFret != note.playedFret && ! note.strummed
        && env.paramInt (pidAutoLegato) != 0 && ! T::isLegatoGroup (note.groupId))
        applyAutoLegato (note, previous);

    const bool wholeString = env.paramOn (pidHoldPedal) || T::isLegatoGroup (note.groupId)
                             || previous.strummed || env.paramOn (pidStrumToggle);
    // The old entry leaves heldNotes before the releaser is called, which works from the copy.
    held.erase (std::find_if (held.begin(), held.end(), [&previous] (const KVCtrlExt& h)
    {
        return h.playedString == previous.playedString && h.playedFret == previous.playedFret
            && h.note == previous.note && h.pitchShift == previous.pitchShift && h.groupId == previous.groupId;
    }));
    module.releaser().releaseNote (previous, wholeString, note.groupId);
}

bool KNGNotePlacer::standardPushNote (KVCtrlExt& note, bool fromMidi)
{
    auto& env = module.env();
    auto& state = module.state();

    if (fromMidi || note.strummed)
    {
        note.respondsToMod = T::groupRespondsToMod (note.groupId);
        note.respondsToBend = T::groupRespondsToBend (note.groupId);
        // Without the poly bender, a note at or below the capo, or one with a held note on a
        // lower-numbered string, does not bend.
        if (! env.paramOn (pidPolyBender))
        {
            if (note.fret <= env.paramInt (pidCapo))
                note.respondsToBend = false;
            for (const auto& held : state.heldNotes)
                if (held.playedString < note.string)
                    note.respondsToBend = false;
        }
    }

    module.releaser().releaseRetriggerNotes();

    // The fingered place is stored before tuning and cycling alter fret. Later comparisons for
    // legato, releases and slide-outs use these two fields.
    note.playedString = note.string;
    note.playedFret = note.fret;
    applyTuning (note);

    const int mode = env.paramInt (pidPlayMode);
    const auto string = (size_t) note.string;
    if (mode == playModeSolo && state.hasLastReleased)
    {
        const KVCtrlExt again = state.lastReleased;
        module.releaser().releaseNote (again, true);
    }
    else if (mode == playModeGuitar && env.paramOn (pidHoldPedal) && ! env.paramOn (pidStrumToggle)
             && string < state.hasReleasedOnString.size() && state.hasReleasedOnString[string])
    {
        // A string sounds one note: under the hold pedal the note released
        // last on it stops, not only when it was the last one released at
        // all, so dense playing does not pile up ringing notes.
        const KVCtrlExt again = state.releasedOnString[string];
        module.releaser().releaseNote (again, true);
    }

    // Cycling comes after tuning because it picks neighbours of the fret whose sample will really
    // be used.
    if (env.paramOn (pidCyclePlus) && note.fret > 0)
        applySampleCycling (note);

    module.releaser().stopStringSounds (note.string);
    // This has to precede the push into heldNotes, or the search could find the new note itself.
    // It may also rewrite group and fret, so the copies below are taken afterwards.
    releasePrevious (note);

    note.reportToUi = true;
    state.lastPushed = note;
    state.hasLastPushed = true;
    state.heldNotes.push_back (note);
    KVCtrlMsg report;
    report.type = KVCtrlMsg::NoteOn;
    report.ext = note;
    env.notifyUi (report);

    // Hammer-ons and pull-offs wait when the start time is below 50: a setting of 20 queues the
    // note with a delay of 30. The result is then false, so that the caller does not send it a
    // second time.
    if (env.paramInt (pidSampleStartTime) > 49 || ! T::isHammerOrPullGroup (note.groupId))
    {
        addStrokeNoise (note);
        return true;
    }

    KVCtrlMsg delayed;
    delayed.type = KVCtrlMsg::NoteOn;
    delayed.ext = note;
    delayed.resolved = true;
    env.sendLater (delayed, 50 - env.paramInt (pidSampleStartTime));
    return false;
}

void KNGNotePlacer::addStrokeNoise (const KVCtrlExt& note)
{
    auto& env = module.env();
    auto& state = module.state();
    const int code = module.play().articulationCode;
    const int g = note.groupId;
    const bool noisyGroup = T::isPalmMuteGroup (g) || (g >= 68 && g <= 73) || T::isSustainGroup (g) || (g >= 13 && g <= 18);

    // The new note is already in heldNotes, so a size of 2 means it joins exactly one other note.
    // The noise also needs a gap of under 9 ms.
    if (code == artLegatoSlide || code == artHammerPull || env.paramOn (pidStrumToggle)
        || env.paramInt (pidPlayMode) == playModeKeyboard || state.heldNotes.size() != 2
        || env.msSinceLastNote() >= 9.0 || ! noisyGroup
        || env.getDatabaseName().find ("Fg") != std::string::npos || ! env.paramOn (pidStrokeNoise))
        return;

    // Runs through keys 93 to 96 in turn, which noiseGroupFor maps to four different noise groups.
    const int key = 93 + state.noiseCounter;
    state.noiseCounter = (state.noiseCounter + 1) % 4;
    module.playMadeUpNote (key, note.velocity);
}

// Harmonics live in a list of their own, so releasePrevious does not see them and they ring on
// beside ordinary notes. No tuning or cycling is applied, so the note must arrive with its final
// values.
void KNGNotePlacer::nhPushNote (KVCtrlExt& note)
{
    auto& state = module.state();
    module.releaser().releaseRetriggerNotes();

    auto& harmonics = state.pushedHarmonics;
    // A repeat of the same string, fret and shift replaces the earlier harmonic, so the list holds
    // no duplicates.
    auto same = std::find_if (harmonics.begin(), harmonics.end(), [&note] (const KVCtrlExt& h)
    {
        return h.playedString == note.playedString && h.playedFret == note.playedFret && h.pitchShift == note.pitchShift;
    });
    if (same != harmonics.end())
    {
        const KVCtrlExt old = *same;
        harmonics.erase (same);
        module.releaser().releaseNote (old, true);
    }

    state.lastPushed = note;
    state.hasLastPushed = true;
    harmonics.push_back (note);
    if (note.reportToUi)
    {
        KVCtrlMsg report;
        report.type = KVCtrlMsg::NoteOn;
        report.ext = note;
        module.env().notifyUi (report);
    }
}

void KNGNotePlacer::legatoCheckPos (int newFret, const KVCtrlExt& held)
{
    auto& state = module.state();
    // The window stays put after a soft legato key strike, and for strummed notes.
    if (! state.velocityHigh || held.strummed)
        return;

    const int pos = module.play().capoPosition;
    // Hammer-ons and pull-offs move the window only when the new fret falls outside it. Legato
    // slides carry it along by the distance between the frets.
    if (module.play().articulationCode == artHammerPull)
    {
        if (newFret > state.window.windowTopFret)
            moveWindow (pos + newFret - state.window.windowTopFret);
        else if (newFret < pos)
            moveWindow (newFret);
    }
    else
        moveWindow (pos + newFret - held.playedFret);
}
