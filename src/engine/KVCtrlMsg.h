#pragma once

#include <cstdint>

/** The note inside a control message. -1 means "not chosen" in every string,
    fret, note and group field. */
struct KVCtrlExt
{
    int32_t groupId = -1;
    int32_t harmonicGroupId = -1;
    int32_t note = -1;
    int32_t triggerNote = -1;
    int32_t velocity = -1;
    int32_t outVelocity = -1;
    int32_t pitchShift = 0;
    int32_t string = -1;
    int32_t fret = -1;
    int32_t playedString = -1;
    int32_t playedFret = -1;
    bool reportToUi = false;
    bool forceMidiOut = false;
    bool respondsToBend = false;
    bool respondsToMod = false;
    bool harmonicCompanion = false;
    bool strummed = false;
    float attackOffset = 0.0f;
    bool voiceOption = true;
    int32_t measureIndex = -1;
    int32_t beatIndex = -1;
    int32_t auxInt1 = 0;
    int32_t auxInt2 = 0;
    float auxFloat1 = -1.0f;
    bool auxFlag1 = false;
    float auxFloat2 = 1.0f;
    float auxFloat3 = -1.0f;
    float auxFloat4 = -1.0f;
    bool fromFretBoard = false;
};

/** One control message between editor, generators, control module and engine. */
struct KVCtrlMsg
{
    /** Message types. Numbers not listed are unassigned and ignored. */
    enum Type : int32_t
    {
        NoteOn = 0,
        NoteOff = 1,
        Hold = 2,
        ReleaseString = 3,
        ReleaseAll = 4,
        ReleaseAllShort = 5,
        SequencerOn = 6,
        SequencerOff = 7,
        RiffOn = 11,
        RiffOff = 12,
        StartStrum = 17,
        TabPlayOn = 18,
        TabPlayOff = 19,
        TabJump = 20,
        TabToStart = 21,
        TabPreviousMarker = 22,
        TabPreviousMeasure = 23,
        TabNextMeasure = 24,
        TabNextMarker = 25,
        TabLastMeasure = 26,
        Nothing = 30
    };

    int32_t type = Nothing;
    KVCtrlExt ext;
    bool resolved = false;   // the note already has its group, string and fret
};
