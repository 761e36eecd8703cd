/*
 * Holds the constant tables of a six-string guitar and the tests that sort sample groups. A group
 * is a base number minus the string, so each playing technique covers a run of six numbers, and
 * the tests read the technique back from the range. No state is kept here, so calls can come in
 * any order.
 */
#include "control/KNGGuitarTables.h"
#include "engine/KVLocalGroupUtility.h"

#include <algorithm>

const std::array<int32_t, 6> KNGGuitarTables::GB_OPEN_STRING_NOTES { { 40, 45, 50, 55, 59, 64 } };

const std::array<int32_t, 30> KNGGuitarTables::nhStrings_ { {
    4, 1, 0, 0, 0, 5, 2, 1, 1, 1, 2, 3, 2, 4, 2, 3, 3, 3, 5, 3, 4, 5, 4, 4, 4, 5, 5, 5, 5, 5 } };

const std::array<int32_t, 30> KNGGuitarTables::nhFrets_ { {
    12, 7, 7, 9, 12, 12, 7, 7, 9, 12, 3, 7, 7, 7, 12, 3, 5, 7, 7, 12, 3, 7, 7, 9, 12, 3, 5, 7, 9, 12 } };

const std::array<int32_t, 44> KNGGuitarTables::nhNoteStrings_ { {
    0, 0, 0, 1, 1, 1, 0, 0, 0, 2, 2, 2, 1, 1, 3, 3, 0, 2, 4, 4, 4, 1,
    3, 5, 5, 4, 4, 3, 3, 2, 2, 5, 5, 3, 3, 4, 5, 5, 4, 4, 5, 5, 5, 5 } };

const std::array<int32_t, 44> KNGGuitarTables::nhNoteFrets_ { {
    12, 12, 12, 12, 12, 12, 7, 7, 7, 12, 12, 12, 7, 7, 12, 12, 9, 7, 12, 12, 12, 9,
    7, 12, 12, 7, 7, 5, 5, 3, 3, 7, 7, 3, 3, 9, 5, 5, 3, 3, 9, 9, 3, 3 } };

// With the usual harmonic intervals, entry 3 (string 1, fret 12, shift -2) sounds 45 + 12 - 2 =
// 55, an octave above 40 + 3.
const std::array<int32_t, 44> KNGGuitarTables::nhNotePitchShifts_ { {
    0, 1, 2, -2, -1, 0, -1, 0, 1, -1, 0, 1, 0, 1, -1, 0, 0, 0, -1, 0, 1, 0,
    0, -1, 0, -1, 0, 0, 1, 0, 1, 0, 1, -1, 0, 0, 0, 1, 0, 1, 0, 1, -1, 0 } };

// A 1 means one fret lower and one semitone of upward pitch shift, which leaves the sounding pitch
// unchanged.
const std::array<int32_t, 46> KNGGuitarTables::soNotePitchShifts_ { {
    0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0,
    1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0 } };

bool KNGGuitarTables::isHarmonicFret (int fret)
{
    return harmonicInterval (fret) != 0;
}

int KNGGuitarTables::harmonicInterval (int fret)
{
    // Clamping a negative result to 0 lets isHarmonicFret test against a single value.
    return std::max (0, KVLocalGroupUtility::naturalHarmonicInterval (fret));
}

int KNGGuitarTables::slideOutShift (int index)
{
    return index >= 0 && index < slideOutTableSize ? soNotePitchShifts_[(size_t) index] : 0;
}

bool KNGGuitarTables::isLegatoGroup (int group)
{
    return (group >= 1 && group <= 12) || (group >= 29 && group <= 34) || (group >= 42 && group <= 47);
}

bool KNGGuitarTables::groupRespondsToBend (int group)
{
    switch (group)
    {
        case 0: case 19: case 26: case 27: case 28: case 35: case 48: case 49:
        case 74: case 75: case 76: case 77: case 78:
            return false;
        // Group -1, a note that got no group, also ends here and counts as bending.
        default:
            return true;
    }
}

// KNGNotePlacer uses the result as the first index of cycleCounters, so a new class needs room
// there.
int KNGGuitarTables::cycleClass (int group)
{
    if (group >= 62 && group <= 67) return 1;
    if (group >= 56 && group <= 61) return 2;
    if (group >= 13 && group <= 18) return 3;
    if (group >= 68 && group <= 73) return 4;
    if (group >= 1 && group <= 6)   return 5;
    if (group >= 7 && group <= 12)  return 6;
    if (group >= 42 && group <= 47) return 7;
    if (group >= 29 && group <= 34) return 8;
    return 0;
}
