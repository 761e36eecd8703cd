#pragma once

#include "tab/KVTabBendPoint.h"
#include "tab/KVTabDuration.h"

#include <vector>

/** The playing effects of one note. */
struct KVTabNoteEffect
{
    bool bend = false;
    int32_t bendType = 0;
    int32_t bendValue = 0;
    std::vector<KVTabBendPoint> bendPoints;
    bool harmonic = false;
    int32_t harmonicType = 0;   // 0 natural, 1 artificial, 2 tapped, 3 pinch, 4 semi
    int32_t harmonicData = 0;
    bool grace = false;
    bool graceOnBeat = true;
    bool graceDead = false;
    int32_t graceDuration = 1;
    int32_t graceVelocity = 95;
    int32_t graceFret = 0;
    int32_t graceTransition = 0;
    bool trill = false;
    int32_t trillFret = 0;
    KVTabDuration trillDuration;
    bool tremoloPicking = false;
    KVTabDuration tremoloPickingDuration;
    int32_t fingerLeft = 0;
    int32_t fingerRight = 0;
    bool fingering = false;
    bool vibrato = false;
    bool deadNote = false;
    bool slide = false;
    int32_t slideType = 6;      // 0 shift, 1 legato, 2 out down, 3 out up, 4 in from below, 5 in from above, 6 none
    bool hammer = false;
    bool ghostNote = false;
    bool accentuated = false;
    bool heavyAccentuated = false;
    bool palmMute = false;
    bool staccato = false;
    bool letRing = false;
};

/** One note of a voice. */
struct KVTabNote
{
    int32_t durationRaw = 0;
    int32_t tupletRaw = 0;
    int32_t value = -1;         // fret
    int32_t velocity = 95;
    int32_t string = 1;         // from 1
    bool tied = false;
    bool tieOrigin = false;
    int32_t tiedMeasure = -1;
    int32_t tiedBeat = -1;
    int32_t tiedNote = -1;
    KVTabNoteEffect effect;
    int32_t id = -1;
    bool tapped = false;
    int32_t pitch = -1;         // MIDI note of a note written as a pitch (keyboard, voice) until it is fingered
};
