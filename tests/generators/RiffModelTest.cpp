/*
 * Checks the riff data model without any playback: the saved mark in a riff's name, clearing, bend
 * presets, copying, and the scale presets against the chord type masks. Each test builds its own
 * riffs or notes and changes them directly, so none depends on another. The scale test only reads
 * shared tables.
 */
#include "generators/KVRiff.h"
#include "generators/KVScale.h"
#include "generators/KVVocabulary.h"

#include <gtest/gtest.h>

TEST (RiffModel, UnsavedMarkIsOneTrailingStar)
{
    KVRiff r;
    // setSaveState (false) leaves a name alone that already ends in a star, while setSaveState
    // (true) strips the whole run, so "Lick**" becomes "Lick" and not "Lick*".
    r.name = "Lick**";
    r.setSaveState (false);
    EXPECT_EQ (r.name, "Lick**");
    r.setSaveState (true);
    EXPECT_EQ (r.name, "Lick");
    r.setSaveState (false);
    r.setSaveState (false);
    EXPECT_EQ (r.name, "Lick*");
    EXPECT_FALSE (r.saved);
}

TEST (RiffModel, ClearReportsNotesEvenInTheSpareList)
{
    KVRiff r;
    r.name = "A";
    EXPECT_FALSE (r.clear());
    EXPECT_EQ (r.name, "A");
    EXPECT_TRUE (r.saved);
    r.lanes[KVRiff::spareList].push_back ({});
    EXPECT_TRUE (r.clear());
    EXPECT_EQ (r.name, "A*");
    EXPECT_FALSE (r.saved);
    for (auto& l : r.lanes)
        EXPECT_TRUE (l.empty());
}

TEST (RiffModel, BendPresetsAndHandEditedCurves)
{
    KVRiffNote n;
    n.setBendType (1);
    EXPECT_EQ (n.bendPoints, (std::vector<KVBendPoint> { { 0.0, 0 }, { 0.5, 4 } }));
    n.setBendType (2);
    EXPECT_EQ (n.bendPoints.size(), 4u);
    // Setting the type a note already has must leave its points alone; changing to another type
    // replaces them. Thus the 6 survives here and is gone after type 3.
    n.bendPoints[1].value = 6;           // hand edit
    n.setBendType (2);
    EXPECT_EQ (n.bendPoints[1].value, 6);
    n.setBendType (3);
    EXPECT_EQ (n.bendPoints, (std::vector<KVBendPoint> { { 0.0, 4 }, { 0.5, 0 } }));
    n.setBendType (0);
    EXPECT_TRUE (n.bendPoints.empty());
}

TEST (RiffModel, CopiesAreDeep)
{
    KVRiff a;
    KVRiffNote n;
    n.setBendType (1);
    a.lanes[0].push_back (n);
    KVRiff b (a);
    b.lanes[0].front().bendPoints[1].value = 8;
    EXPECT_EQ (a.lanes[0].front().bendPoints[1].value, 4);
    KVRiff c;
    c = a;
    // Self-assignment must not empty the lanes before copying from them.
    c = c;
    EXPECT_EQ (c.lanes[0].size(), 1u);
}

TEST (ScalePresets, TemplatesMatchTheChordTypes)
{
    for (int i = 0; i < KVScale::numPresets; ++i)
    {
        const auto& p = KVScale::scalePresets_[i];
        EXPECT_EQ (p.id, i);
        EXPECT_EQ (p.mask[0], 1);
        // The root, and the third or its replacement, sit where the chord type has them.
        const uint32_t mask = stdChordMask (CHORD_TYPE_NAMES[i]);
        for (int k : { 3, 4, 5 })
            if (p.mask[k] && k != 5)
            {
                EXPECT_TRUE ((mask >> k) & 1u) << p.name << " " << k;
            }
    }
    // Lists the semitones above the root that a preset contains. Indexing by id works because the
    // loop above checks that id and position agree.
    auto members = [] (int id) {
        std::vector<int> m;
        for (int k = 0; k < 12; ++k)
            if (KVScale::scalePresets_[id].mask[k])
                m.push_back (k);
        return m;
    };
    EXPECT_EQ (members (21), (std::vector<int> { 0, 2, 4, 10 }));
    EXPECT_EQ (members (14), (std::vector<int> { 0, 2, 3, 5, 7, 10 }));
    EXPECT_EQ (members (28), (std::vector<int> { 0, 4, 5, 10 }));
    EXPECT_EQ (KVScale::scalePresets_[12].name, "madd9");
    EXPECT_EQ (KVScale::scalePresets_[8].name, "Power");
}
