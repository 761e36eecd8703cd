/*
 * Fixed numeric ids by which the control code reads and sets parameters, with the values of the
 * play mode parameter.
 */
#pragma once

/** The parameter ids that the control module reads and sets. */
enum KNGParamId : int
{
    pidAccentuateMode = 4,
    pidFretSoundToggle = 13,
    pidCapo = 15,
    pidStrumToggle = 18,
    pidStrumTimeMode = 19,
    pidStrumTime = 20,
    pidStrumTimeHumanise = 25,
    pidChordMode = 28,
    /* First of six consecutive ids, one per string: callers add the string index, so string 5 is
       305 and the ids 301 to 305 must stay free for this. */
    pidTuningString0 = 300,
    pidOpenStringFirst = 306,
    pidHoldPedal = 307,
    pidPlayMode = 308,
    pidAutoLegato = 309,
    pidStrokeNoise = 310,
    pidPolyBender = 312,
    pidCyclePlus = 318,
    pidCapoLogic = 320,
    pidSampleStartTime = 321,
    pidDetectedRoot = 351,
    pidDetectedType = 376,
    pidDetectedPosition = 401,
    pidDetectedBass = 402,
    pidDetectedTreble = 403,
    pidChordIndex = 404,
    pidPatternIndex = 406,
    pidSequencerPlay = 408,
    pidRiffPlay = 409,
    pidTabPlay = 410,
    pidTabFollowHost = 411,
    pidAutoOffVelocity = 417,
    pidOpenStringFirstString0 = 418
};

/** Play modes of parameter 308. */
enum KNGPlayMode : int { playModeGuitar = 0, playModeKeyboard = 1, playModeSolo = 2 };
