#pragma once

#include <array>
#include <string>

/** The product's facts about its sample groups and articulations: which
    groups follow pitch bends and the modulation, and the names of the
    articulations that key switches select (codes 86..92). */
class KVLocalGroupUtility
{
public:
    static constexpr int firstArticulationCode = 86;
    static constexpr int numArticulations = 7;

    static const std::array<std::string, numArticulations> articulationNames_;
    static const std::array<std::string, 3> articulationGroupNames_;

    /** False for the fret, press, scratch, scrape, slap, wheel and stroke noises. */
    /** Semitones above the open string at which the natural harmonic over a
        fret sounds (frets 3, 5, 7, 9, 12), or -1 for any other fret. */
    static int naturalHarmonicInterval (int fret);

    static bool respondsToBend (int groupId);
    static bool respondsToMod (int groupId);

    /** The name of an articulation code, or empty outside 86..92. */
    static std::string getArticulationName (int code);

    /** The code of a stored articulation name, or -1 when it is not one. */
    static int getArticulationCode (const std::string& name);
};
