/*
 * Lets single keys choose chords, pluck strings and start strums. handleNoteOn tests a key as
 * chord key, pattern key, pluck key and strum key in that order, then falls through to the
 * single-purpose keys. Chord keys change the provider's active chord, and pluck reads its frets
 * back from there. Plucks become control messages that the module resolves before they go to the
 * engine, while strums are handed to the module's strummer clock. lastStrumKey and lastPatternKey
 * tie a note-off to the key pressed last, so letting go of an older key leaves the newer one
 * running.
 */
#include "control/KNGStrumKeys.h"
#include "params/LocalParameters.h"
#include "control/KNGGuitarTables.h"
#include "control/KNGParamIds.h"
#include "control/LocalCtrlModule.h"
#include "plugin/LocalPluginController.h"

#include <algorithm>

using T = KNGGuitarTables;

KNGStrumKeys::KNGStrumKeys (KNGLocalCtrlModule& m) : module (m)
{
}

int KNGStrumKeys::patternIndexFor (int key)
{
    static const int keys[8] = { 60, 61, 63, 66, 68, 70, 73, 75 };
    for (int i = 0; i < 8; ++i)
        if (keys[i] == key)
            return i;
    return -1;
}

int KNGStrumKeys::pluckStringFor (int key)
{
    static const int keys[6] = { 62, 64, 65, 67, 69, 71 };
    for (int i = 0; i < 6; ++i)
        if (keys[i] == key)
            return i;
    return -1;
}

int KNGStrumKeys::strumKindFor (int key)
{
    switch (key)
    {
        case 72: case 79: return 0;
        case 74: case 81: return 1;
        case 76: case 83: return 2;
        default: return -1;
    }
}

int KNGStrumKeys::strumTimeMs (int strumTime, int randomOffset, int timeMode)
{
    // The random offset is added before scaling, so mode 1 widens it too: 40 with offset -3 gives
    // 37, or 185 in mode 1. The sum can reach zero or less, which strum clamps before starting the
    // clock.
    const int time = strumTime + randomOffset;
    return timeMode == 1 ? time * 5 : time;
}

void KNGStrumKeys::handleNoteOn (const KVMidiEvent& event, KVCtrlMsg&)
{
    auto& env = module.env();
    auto& state = module.state();
    const int key = event.data1;
    const int velocity = event.data2;

    if (key >= 36 && key <= 59)
    {
        chordKey (key, velocity);
        return;
    }

    if (const int pattern = patternIndexFor (key); pattern >= 0)
    {
        env.setParameter (pidPatternIndex, (float) pattern);
        env.setParameter (pidSequencerPlay, 1.0f);
        state.lastPatternKey = key;
        return;
    }

    if (const int string = pluckStringFor (key); string >= 0)
    {
        pluck (string, velocity, true);
        return;
    }

    if (strumKindFor (key) >= 0)
    {
        strum (key, velocity);
        state.lastStrumKey = key;
        return;
    }

    switch (key)
    {
        case 77:
        {
            // The release goes to the engine before the new noise, so it cannot cut that noise
            // off.
            KVCtrlMsg releaseAll;
            releaseAll.type = KVCtrlMsg::ReleaseAllShort;
            module.processCtrlMsg (releaseAll);
            env.sendToEngine (releaseAll);
            // Four noises take turns: counter 0..3 plays keys 93..96, with the up flag on 93 and
            // 95. playMadeUpNote re-enters processMidi, so the counter is advanced before the
            // call.
            const int counter = state.noiseCounter;
            state.noiseCounter = (counter + 1) % 4;
            module.playMadeUpNote (93 + counter, velocity);
            env.raiseGuiFlag (counter % 2 == 0 ? kgFlagStrokeUp : kgFlagStrokeDown);
            state.lastStrumKey = key;
            break;
        }
        case 78:
            module.playMadeUpNote (92, velocity);
            env.raiseGuiFlag (kgFlagStrokeUp);
            state.lastStrumKey = key;
            break;
        case 85:
            // Velocity counts backwards here: 127 gives the normalised value 0, and 1 gives about
            // 0.99.
            env.setParameter (pidStrumTime, env.convertFromNormValue (pidStrumTime, 1.0f - (float) velocity / 127.0f));
            break;
        case 86:
            env.setParameter (pidChordMode, velocity > 63 ? 1.0f : 0.0f);
            break;
        default:
            break;   // 31..35, 87, 88 and the gaps do nothing in strum mode
    }
}

void KNGStrumKeys::handleNoteOff (const KVMidiEvent& event, KVCtrlMsg&)
{
    auto& env = module.env();
    auto& state = module.state();
    const int key = event.data1;

    if (key >= 36 && key <= 59)
    {
        auto& keys = state.heldChordKeys;
        // Removes each copy of the key, as chordKey can insert the same key twice. Letting go does
        // not detect the chord again.
        keys.erase (std::remove (keys.begin(), keys.end(), key), keys.end());
        if (keys.empty())
            state.chordNotesHeld = false;
        return;
    }

    if (const int string = pluckStringFor (key); string >= 0)
    {
        pluck (string, event.data2, false);
        return;
    }

    // Only the newest strum or noise key ends the sound. The clock stops first, so a strum still
    // under way adds no strings after the release.
    if (key == state.lastStrumKey)
    {
        if (module.getStrummer().isOn())
            env.stopClock (module.getStrummer());
        KVCtrlMsg releaseAll;
        releaseAll.type = KVCtrlMsg::ReleaseAll;
        module.processCtrlMsg (releaseAll);
        env.sendToEngine (releaseAll);
        return;
    }

    if (key == state.lastPatternKey)
        env.setParameter (pidSequencerPlay, 0.0f);
}

void KNGStrumKeys::chordKey (int key, int velocity)
{
    auto& env = module.env();
    auto* chords = module.getChordProvider();

    if (! env.paramOn (pidChordMode))
    {
        // Copied before the parameter changes, because chordChanged needs both the old and the new
        // chord. Key 40 selects index 4.
        const KNGChordShape previous = chords != nullptr ? chords->getActiveChord() : KNGChordShape();
        env.setParameter (pidChordIndex, (float) (key - 36));
        if (chords != nullptr)
            module.releaser().chordChanged (previous, chords->getActiveChord(), velocity);
        return;
    }

    auto& keys = module.state().heldChordKeys;
    // Sorted insertion keeps the lowest key at the front, where detectFromKeys reads it. It also
    // guarantees that the list is not empty there.
    keys.insert (std::upper_bound (keys.begin(), keys.end(), key), key);

    if (chords == nullptr)
        return;

    const KNGChordShape previous = chords->getActiveChord();
    detectFromKeys (key);
    module.releaser().chordChanged (previous, chords->getActiveChord(), velocity);
}

void KNGStrumKeys::detectFromKeys (int key)
{
    auto& env = module.env();
    auto* chords = module.getChordProvider();
    const auto& keys = module.state().heldChordKeys;
    const int code = module.play().articulationCode;
    const int lowest = keys.front();

    // Detection needs a key of 47 or below, plus a second held key unless legato slide is on.
    // Otherwise the key just pressed only alters the present shape.
    if ((keys.size() >= 2 && lowest <= 47) || (code == artLegatoSlide && lowest <= 47))
    {
        const KNGChordShape saved = chords->getDetectedChord();
        KNGChordShape detected = saved;
        chords->detectChord (keys.data(), (int) keys.size(), detected);
        // A result marked as user chord is dropped and the earlier detected chord stays.
        chords->setDetectedChord (detected.isUser ? saved : detected);

        const auto slot = chords->getDetectedChord();
        env.setParameter (pidDetectedPosition, (float) slot.position);
        env.setParameter (pidDetectedRoot, (float) slot.rootIndex);
        env.setParameter (pidDetectedType, (float) slot.typeIndex);
        env.setParameter (pidDetectedBass, 12.0f);
        env.setParameter (pidDetectedTreble, 12.0f);
        return;
    }

    env.setParameter (pidDetectedBass, 12.0f);
    env.setParameter (pidDetectedTreble, 12.0f);
    // Reached with legato slide only when all held keys are above 47; the shape then stays as it
    // is.
    if (code == artLegatoSlide)
        return;

    KNGChordShape slot = chords->getDetectedChord();
    chords->updatePresetIndexAndFrets (slot);
    refretForKey (slot, key);
    chords->setDetectedChord (slot);
    env.setParameter (lowest > 47 ? pidDetectedTreble : pidDetectedBass, (float) (key % 12));
}

void KNGStrumKeys::refretForKey (KNGChordShape& chord, int key)
{
    static const int open[6] = { 40, 45, 50, 55, 59, 64 };
    auto& f = chord.frets;

    // b is the lowest fret in use, the start of the hand position. Muted strings are left out, and
    // a fully muted shape gives 20.
    int b = (f[0] == -1 || f[0] > 20) ? 20 : f[0];
    for (int s = 1; s < 6; ++s)
        if (f[(size_t) s] != -1)
            b = std::min (b, (int) f[(size_t) s]);

    const int pitchClass = key % 12;
    auto sounds = [&] (int s, int fret) { return (open[s] + fret) % 12 == pitchClass; };

    // Searches from string 5 downwards. With frets -1 3 2 0 1 0 and key 50, b is 0 and string 5
    // has no match; on string 4, (59 + 3) % 12 is 2, so its fret 1 becomes 3.
    if (key > 47)
    {
        for (int s = 5; s >= 0; --s)
        {
            for (int fret : { b + 3, b + 2, b + 1, b })
            {
                if (sounds (s, fret))
                {
                    f[(size_t) s] = fret;
                    return;
                }
            }
            // String 3 at b + 4 sounds the same note as string 4 at b (55 + 4 = 59), which was
            // already tried.
            if (s != 3 && sounds (s, b + 4))
            {
                f[(size_t) s] = b + 4;
                return;
            }
        }
        return;
    }

    // Bass keys search upwards from string 0, lowest fret first. In the same shape key 45 misses
    // on string 0 and matches string 1 at fret 0, so string 0 is muted.
    for (int s = 0; s < 6; ++s)
    {
        for (int fret = b; fret <= b + 4; ++fret)
        {
            if (sounds (s, fret))
            {
                f[(size_t) s] = fret;
                for (int below = 0; below < s; ++below)
                    f[(size_t) below] = -1;
                return;
            }
        }
    }
    f.fill (-1);
}

void KNGStrumKeys::pluck (int string, int velocity, bool on)
{
    auto* chords = module.getChordProvider();
    if (chords == nullptr)
        return;

    const auto chord = chords->getActiveChord();
    const int fret = chord.frets[(size_t) string];
    // A muted string stays silent in a user chord; in other chords it falls back to its preset
    // fret below.
    if (chord.isUser && fret == -1)
        return;

    KVCtrlMsg msg;
    msg.type = on ? KVCtrlMsg::NoteOn : KVCtrlMsg::NoteOff;
    msg.ext.string = string;
    // The fret leaves out the capo, which processCtrlMsg adds.
    msg.ext.fret = fret != -1 ? fret : chord.presetFrets[(size_t) string];
    msg.ext.velocity = velocity;
    msg.ext.reportToUi = true;
    module.processCtrlMsg (msg);
    module.env().sendToEngine (msg);
    if (on)
        module.env().raiseGuiFlag (kgFlagPickToNote);
}

void KNGStrumKeys::strum (int key, int velocity)
{
    auto& env = module.env();
    const int kind = strumKindFor (key);
    const int humanise = env.paramInt (pidStrumTimeHumanise);
    const int time = strumTimeMs (env.paramInt (pidStrumTime), env.randomOffset (humanise), env.paramInt (pidStrumTimeMode));
    const bool palmMute = key == 79 || key == 81 || key == 83;

    auto& strummer = module.getStrummer();
    strummer.init ((KVVodivuzi::Strum_Type) kind, palmMute, velocity, time < 300, true);
    env.raiseGuiFlag (kind == 2 ? kgFlagStrokeDown : kgFlagStrokeUp);
    // Without a parameter list there is no tempo, so the strummer is set up but not started.
    if (auto* list = env.getParameterList())
        strummer.startStrum (std::max (time, 1), list->beatsPerMillisecond, &list->beatsPerSample, list->currentQuarter());
}
