/*
 * Pins the notes a KTGRiffer chooses for articulations, effects and harmonics, and how many notes
 * its dice writes into a riff. Each test builds its own GenRig and a riffer on that rig's
 * instrument; what the riffer sends shows up in the rig's records, so an empty list means a call
 * sent nothing.
 */
#include "GenHarness.h"
#include "generators/KTGRiffer.h"

#include <gtest/gtest.h>

TEST (ProductArticulations, KeySwitchesFxNotesAndNames)
{
    GenRig rig;
    KTGRiffer r (rig.instrument.get());
    // Articulations 0 to 3 give 24 plus their number, 7 gives none (-1). The second argument marks
    // the first note of a hit, the third the export.
    EXPECT_EQ (r.getArticulationKeyswitch (0, true, false), 24);
    EXPECT_EQ (r.getArticulationKeyswitch (1, false, false), 25);
    EXPECT_EQ (r.getArticulationKeyswitch (2, true, true), 26);
    EXPECT_EQ (r.getArticulationKeyswitch (7, true, false), -1);
    EXPECT_TRUE (rig.records().empty());

    // A slide-in as a later note of a hit sends no switch and releases nothing;
    // the export never releases; the first note of a hit starts from silence.
    EXPECT_EQ (r.getArticulationKeyswitch (3, false, false), -1);
    EXPECT_EQ (r.getArticulationKeyswitch (3, true, true), 27);
    EXPECT_TRUE (rig.records().empty());
    EXPECT_EQ (r.getArticulationKeyswitch (3, true, false), 27);
    ASSERT_EQ (rig.records().size(), 1u);
    EXPECT_EQ (rig.records()[0].msg.type, KVCtrlMsg::ReleaseAll);

    for (int fx = 0; fx < 8; ++fx)
        EXPECT_EQ (r.getFxNote (fx), 89 + fx);
    EXPECT_EQ (r.getFxNote (8), 101);
    EXPECT_EQ (r.getFxNote (-1), 101);
    EXPECT_EQ (r.getDefaultFxArticulation(), 6);
    EXPECT_EQ (KTGRiffer::fxNames_[r.getDefaultFxArticulation()], "Downstroke Noise 2");
    EXPECT_EQ (KTGRiffer::metronomeSoundNames_[0], KTGRiffer::fxNames_[1]);
}

TEST (ProductArticulations, NaturalHarmonics)
{
    GenRig rig;
    KTGRiffer r (rig.instrument.get());
    const int open = 45;   // lane 1 in standard tuning
    // Each harmonic is expected 24 semitones below its sounding pitch: fret 12 sounds an octave
    // above the open string, 45 + 12 - 24 = 33, and fret 7 gives 45 + 19 - 24 = 40. The frets
    // expected at open - 24 count as the open string, 45 - 24 = 21.
    struct Case { int fret, note; };
    for (const auto& c : { Case { 12, open - 12 }, Case { 7, open - 5 }, Case { 5, open }, Case { 9, open + 4 },
                           Case { 3, open + 7 }, Case { 4, open - 24 }, Case { 0, open - 24 }, Case { 15, open - 24 } })
        EXPECT_EQ (r.getHarmonicNote (1, c.fret, 100), c.note) << c.fret;
    EXPECT_EQ (r.getHarmonicNote (1, 4, 127), open + 4);   // full velocity plays the fretted note
}

TEST (ProductArticulations, DiceNoteCountFollowsTheGrid)
{
    struct Case { int ts; int expected; };
    for (const auto& c : { Case { 1, 3 }, Case { 5, 2 } })
    {
        GenRig rig;
        KVRiff riff;
        KTGRiffer r (rig.instrument.get());
        r.editedRiff = &riff;
        r.setTimeSignature (c.ts);
        r.diceStyle = 0;
        // Four notes are asked for, yet 3 or 2 are expected: the time signature's grid limits the
        // count.
        r.diceNoteCount = 4;
        r.dice();
        size_t notes = 0;
        for (int s = 0; s < 6; ++s)
            notes += riff.lanes[(size_t) s].size();
        EXPECT_EQ (notes, (size_t) c.expected) << c.ts;
    }
}
