/*
 * Pins the lookup tables of KVLocalGroupUtility: which group ids take pitch bend and modulation,
 * and how articulation codes and names map to each other in both directions.
 */
#include "engine/KVLocalGroupUtility.h"

#include <gtest/gtest.h>

TEST (LocalGroupUtility, NoiseGroupsIgnoreBendsAndModulation)
{
    for (int id : { 0, 19, 26, 27, 28, 35, 48, 49, 74, 75, 76, 77, 78 })
    {
        EXPECT_FALSE (KVLocalGroupUtility::respondsToBend (id)) << id;
        EXPECT_FALSE (KVLocalGroupUtility::respondsToMod (id)) << id;
    }
    // Mostly direct neighbours of the ranges above, such as 18 and 20 around 19. Ids outside the
    // table, like -1 and 200, respond as well.
    for (int id : { -1, 1, 18, 20, 47, 50, 73, 79, 84, 200 })
    {
        EXPECT_TRUE (KVLocalGroupUtility::respondsToBend (id)) << id;
        EXPECT_TRUE (KVLocalGroupUtility::respondsToMod (id)) << id;
    }
}

TEST (LocalGroupUtility, ArticulationNamesMatchTheirCodes)
{
    const struct { int code; const char* name; } cases[] = {
        { 86, "Sus" }, { 87, "NH" }, { 88, "PM" }, { 89, "Sus&PM" }, { 90, "SIO" }, { 91, "LS" }, { 92, "HP" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (KVLocalGroupUtility::getArticulationName (c.code), c.name);
        EXPECT_EQ (KVLocalGroupUtility::getArticulationCode (c.name), c.code);
    }
    // 85 and 93 lie just outside the codes 86 to 92 and give an empty name. The name lookup is
    // case-sensitive and returns -1 on a miss.
    EXPECT_EQ (KVLocalGroupUtility::getArticulationName (85), "");
    EXPECT_EQ (KVLocalGroupUtility::getArticulationName (93), "");
    EXPECT_EQ (KVLocalGroupUtility::getArticulationCode ("sus"), -1);
    EXPECT_EQ (KVLocalGroupUtility::articulationGroupNames_[0], "Sustain");
    EXPECT_EQ (KVLocalGroupUtility::articulationGroupNames_[1], "Harmonic");
    EXPECT_EQ (KVLocalGroupUtility::articulationGroupNames_[2], "Palm Mute");
}
