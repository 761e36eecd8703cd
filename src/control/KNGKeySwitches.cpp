/*
 * Gives a fixed set of keys their effects: changing the articulation, playing noises, setting
 * switches and striking the sounding notes again. Note-on sorts the key into one of four families.
 * Noise keys only fill in msg and leave it to the caller, while slide-outs and re-strikes go to
 * the engine from here. The articulation keys mostly write play and session state that
 * KNGNotePlacer reads when the next note is placed, so they act on later notes. Re-struck notes
 * stay in retriggerNotes, which links a strike to its release.
 */
#include "control/KNGKeySwitches.h"
#include "control/KNGGuitarTables.h"
#include "control/KNGParamIds.h"
#include "control/LocalCtrlModule.h"
#include "plugin/LocalPluginController.h"

#include <algorithm>

using T = KNGGuitarTables;

KNGKeySwitches::KNGKeySwitches (KNGLocalCtrlModule& m) : module (m)
{
}

bool KNGKeySwitches::handleNoteOn (const KVMidiEvent& event, KVCtrlMsg& msg)
{
    const int key = event.data1;
    const int velocity = event.data2;

    if ((key >= 24 && key <= 30) || key == 107)
    {
        articulationKey (key, velocity);
        return true;
    }
    if ((key >= 89 && key <= 96) || (key >= 101 && key <= 103))
    {
        noiseKey (key, velocity, msg);
        return true;
    }
    if (key == 97 || key == 99 || (key >= 104 && key <= 106))
    {
        toggleKey (key, velocity);
        return true;
    }
    if (key == 98 || key == 100)
    {
        restrike (velocity);
        return true;
    }
    return false;
}

bool KNGKeySwitches::handleNoteOff (const KVMidiEvent& event, KVCtrlMsg& msg)
{
    auto& state = module.state();
    const int key = event.data1;

    // Letting go of either key ends the pairing of 24 and 26, but the articulation chosen stays in
    // force until another key changes it.
    if (key == 24 || key == 26)
    {
        state.lastArticulationKey = -1;
        return true;
    }
    if (key == 98 || key == 100)
    {
        releaseRestruck();
        return true;
    }
    if (key == state.lastCapoKey)
    {
        state.lastCapoKey = -1;
        return true;
    }
    // Key 101 gets a note-off of its own, so group and note must repeat what noiseKey sent: group
    // 27, note 0.
    if (key == 101)
    {
        msg.type = KVCtrlMsg::NoteOff;
        msg.ext.groupId = 27;
        msg.ext.note = 0;
        msg.ext.velocity = event.data2;
        return true;
    }
    return false;
}

void KNGKeySwitches::articulationKey (int key, int velocity)
{
    auto& env = module.env();
    auto& state = module.state();
    auto& play = module.play();

    // This runs ahead of the switch, so a running glide stops for every key handled here, 107
    // included.
    if (module.getMidiGlide().isOn())
        env.stopClock (module.getMidiGlide());

    switch (key)
    {
        case 24:
            // When 26 was pressed first and is still recorded, the two keys together let velocity
            // choose: above 63 sustain, otherwise palm mute. lastArticulationKey then keeps the
            // first key, so the pairing holds in either order.
            if (state.lastArticulationKey == 26)
                play.articulationCode = artSustainOrMuteByVelocity;
            else
            {
                play.articulationCode = artSustain;
                state.lastArticulationKey = 24;
            }
            for (int s = 0; s < T::numStrings; ++s)
                if (module.getStringGlide (s).isOn())
                    env.stopClock (module.getStringGlide (s));
            env.raiseGuiFlag (kgFlagArticulation);
            break;

        case 25:
            play.forcedString = -1;
            env.raiseGuiFlag (kgFlagForcedString);
            play.articulationCode = artNaturalHarmonic;
            env.raiseGuiFlag (kgFlagArticulation);
            break;

        case 26:
            if (state.lastArticulationKey == 24)
                play.articulationCode = artSustainOrMuteByVelocity;
            else
            {
                play.articulationCode = artPalmMute;
                state.lastArticulationKey = 26;
            }
            env.raiseGuiFlag (kgFlagArticulation);
            break;

        case 27:
            slideOutOrIn (velocity);
            break;

        case 28:
        case 29:
        {
            // A strike of 64 or more lets the fret window follow later notes; legatoCheckPos and
            // midiStrManNoteOn read this flag.
            state.velocityHigh = velocity > 63;
            const int code = play.articulationCode;
            // The saved code is what effectiveArticulation returns while a legato code is active.
            // Natural harmonic and the legato codes are left out, so the earlier saved value
            // survives them.
            if (code == artSustain || code == artPalmMute || code == artSustainOrMuteByVelocity || code == artSlideIn)
                state.savedArticulation = code;
            // Only entering legato from another articulation clears the chain; changing between 28
            // and 29 keeps it.
            if (code != artLegatoSlide && code != artHammerPull)
            {
                state.legatoModeActive = true;
                state.clearLegatoChain();
            }
            play.articulationCode = key == 28 ? artLegatoSlide : artHammerPull;
            env.raiseGuiFlag (kgFlagArticulation);
            break;
        }

        case 107:
            env.setParameter (pidCapoLogic, velocity > 63 ? 1.0f : 0.0f);
            break;

        default:
            break;
    }
}

void KNGKeySwitches::slideOutOrIn (int velocity)
{
    auto& env = module.env();
    auto& state = module.state();
    auto& play = module.play();
    auto& held = state.heldNotes;

    // With no held notes any_of gives false, so the key then prepares a slide-in for the next note
    // instead of a slide-out.
    const bool anyHigh = std::any_of (held.begin(), held.end(), [] (const KVCtrlExt& n) { return n.playedFret > 2; });
    if (! anyHigh)
    {
        // Fret 2 is also the lower edge applySampleCycling uses for slide-in groups, so a window
        // at 0 or 1 is raised to it.
        if (play.capoPosition == 0 || play.capoPosition == 1)
            module.placer().moveWindow (std::max (env.paramInt (pidCapo), 2));
        play.articulationCode = artSlideIn;
        env.raiseGuiFlag (kgFlagArticulation);
        return;
    }

    // Every held note leaves its string; those above fret 2 slide out from
    // where they are. The correction k follows the slide-out table.
    for (size_t i = 0; i < held.size();)
    {
        // The copy is needed because the entry in held is erased or overwritten below.
        const KVCtrlExt heldNote = held[i];
        module.releaser().releaseNote (heldNote, true);
        // The index stays put after an erase, since the next note has moved into this place.
        if (heldNote.playedFret < 3)
        {
            held.erase (held.begin() + (long) i);
            continue;
        }

        const int s = heldNote.playedString;
        // The sum of note and pitchShift is the sounding pitch, which the new values below must
        // preserve.
        const int pitch = heldNote.note + heldNote.pitchShift;
        const int tuning = (s >= 0 && s < T::numStrings) ? env.paramInt (pidTuningString0 + s) : 0;
        // Example: string 5 in standard tuning, fret 4, gives pitch 68 and index 25, so k is 1.
        // The message then has group 36, fret 3, pitchShift 1 and note 67, which still sounds 68.
        const int k = T::slideOutShift (pitch - tuning - 43);

        KVCtrlMsg msg;
        msg.type = KVCtrlMsg::NoteOn;
        msg.resolved = true;
        msg.ext = heldNote;
        msg.ext.groupId = 41 - s;
        msg.ext.fret = heldNote.playedFret - k;
        msg.ext.pitchShift = tuning + k;
        msg.ext.note = pitch - msg.ext.pitchShift;
        msg.ext.velocity = velocity;
        env.sendToEngine (msg);
        if (msg.ext.reportToUi)
            env.notifyUi (msg);
        // The held entry becomes the slide-out note, so a later release works with the group and
        // pitch actually sent. playedString and playedFret are carried over unchanged.
        held[i++] = msg.ext;
    }

    for (auto& list : state.stringNotes)
        list.clear();
    env.raiseGuiFlag (kgFlagSoundingNotes);
    play.articulationCode = artSustain;
    env.raiseGuiFlag (kgFlagArticulation);
}

int KNGKeySwitches::noiseGroupFor (int key)
{
    auto& state = module.state();
    switch (key)
    {
        // Each call flips the variant, so call this once per strike; asking twice for key 89 skips
        // a sample.
        case 89:
        {
            const int group = state.scratchVariant ? 28 : 26;
            state.scratchVariant = ! state.scratchVariant;
            return group;
        }
        case 90:  return 35;
        case 91:  return 19;
        case 92:  return 76;
        case 93:  return 74;
        case 94:  return 77;
        case 95:  return 75;
        case 96:  return 78;
        case 101: return 27;
        default:  return -1;
    }
}

void KNGKeySwitches::noiseKey (int key, int velocity, KVCtrlMsg& msg)
{
    const int group = noiseGroupFor (key);
    // Keys 102 and 103 have no group and leave msg as it came.
    if (group < 0)
        return;

    // For these two noises the release of all notes is processed and sent at once, while the noise
    // itself is only written into msg below.
    if (key == 91 || key == 92)
    {
        KVCtrlMsg releaseAll;
        releaseAll.type = KVCtrlMsg::ReleaseAllShort;
        module.processCtrlMsg (releaseAll);
        module.env().sendToEngine (releaseAll);
    }

    msg.type = KVCtrlMsg::NoteOn;
    msg.ext.note = 0;
    msg.ext.velocity = velocity;
    msg.ext.voiceOption = false;
    msg.ext.groupId = group;
}

void KNGKeySwitches::toggleKey (int key, int velocity)
{
    auto& env = module.env();
    const float high = velocity > 63 ? 1.0f : 0.0f;
    switch (key)
    {
        case 97:  env.setParameter (pidStrumToggle, high); break;
        // Key 99 chooses between auto-legato modes 2 and 1, slides or hammer-ons and pull-offs,
        // and cannot switch the function off with 0.
        case 99:  env.setParameter (pidAutoLegato, velocity > 63 ? 2.0f : 1.0f); break;
        case 104: env.setParameter (pidOpenStringFirst, high); break;
        case 105: env.setParameter (pidTabPlay, high); break;
        case 106: env.setParameter (pidRiffPlay, high); break;
        default: break;
    }
}

void KNGKeySwitches::restrike (int velocity)
{
    auto& env = module.env();
    auto& state = module.state();
    auto& list = state.retriggerNotes;

    // The list is built only when empty, so repeated strikes play the same notes even if the held
    // notes have changed. With nothing held, the last pushed note is used; if there is none
    // either, the loop below sends nothing.
    if (list.empty())
    {
        list.insert (list.end(), state.heldNotes.begin(), state.heldNotes.end());
        list.insert (list.end(), state.pushedHarmonics.begin(), state.pushedHarmonics.end());
        if (list.empty() && state.hasLastPushed)
            list.push_back (state.lastPushed);
    }

    for (const auto& note : list)
    {
        KVCtrlMsg msg;
        msg.type = KVCtrlMsg::NoteOn;
        msg.resolved = true;
        // String, fret, group and pitch shift are taken over as first played; only the velocity is
        // new.
        msg.ext = note;
        msg.ext.velocity = velocity;
        env.sendToEngine (msg);
        if (msg.ext.reportToUi)
            env.notifyUi (msg);
    }
    env.raiseGuiFlag (kgFlagSoundingNotes);
}

void KNGKeySwitches::releaseRestruck()
{
    // The list is not cleared here, so striking the key again can find the same notes.
    for (const auto& note : module.state().retriggerNotes)
        module.releaser().releaseNote (note, false);
    module.env().raiseGuiFlag (kgFlagSoundingNotes);
}
