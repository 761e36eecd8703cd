/*
 * Answers fixed questions about sample groups, articulation names and harmonics from constant
 * tables. The two articulation lookups are inverses over one array, whose order therefore defines
 * the codes.
 */
#include "engine/KVLocalGroupUtility.h"

#include <algorithm>

const std::array<std::string, KVLocalGroupUtility::numArticulations> KVLocalGroupUtility::articulationNames_ {
    "Sus", "NH", "PM", "Sus&PM", "SIO", "LS", "HP"
};

const std::array<std::string, 3> KVLocalGroupUtility::articulationGroupNames_ { "Sustain", "Harmonic", "Palm Mute" };

namespace
{
constexpr int noiseGroups[] = { 0, 19, 26, 27, 28, 35, 48, 49, 74, 75, 76, 77, 78 };

bool isNoiseGroup (int groupId)
{
    return std::find (std::begin (noiseGroups), std::end (noiseGroups), groupId) != std::end (noiseGroups);
}
} // namespace

bool KVLocalGroupUtility::respondsToBend (int groupId)
{
    return ! isNoiseGroup (groupId);
}

bool KVLocalGroupUtility::respondsToMod (int groupId)
{
    return ! isNoiseGroup (groupId);
}

std::string KVLocalGroupUtility::getArticulationName (int code)
{
    // Code 88 gives index 2, "PM"; the range check must come before the array access, since codes
    // below the first give a negative index.
    const int index = code - firstArticulationCode;
    return index >= 0 && index < numArticulations ? articulationNames_[static_cast<size_t> (index)] : std::string();
}

int KVLocalGroupUtility::getArticulationCode (const std::string& name)
{
    for (int i = 0; i < numArticulations; ++i)
        if (articulationNames_[static_cast<size_t> (i)] == name)
            return firstArticulationCode + i;
    return -1;
}

int KVLocalGroupUtility::naturalHarmonicInterval (int fret)
{
    // Intervals do not rise with the fret: fret 9 touches the fifth partial (28 semitones), above
    // the fourth partial at fret 5 (24).
    switch (fret)
    {
        case 3:  return 31;
        case 5:  return 24;
        case 7:  return 19;
        case 9:  return 28;
        case 12: return 12;
        default: return -1;
    }
}
