/*
 * Pins entries, sizes and lookups of the shared tables, so that a reordered or edited table shows
 * up as a failure. Most checks name a fixed index and its text, because an index keeps its meaning
 * only while the order stands. The chord test goes further and matches the shapes in stdChords
 * against the type names, in both directions.
 */
#include "shared/KVSharedTables.h"

#include <gtest/gtest.h>

TEST (SharedTables, NoteAndGridTablesHoldTheirTexts)
{
    EXPECT_EQ (NOTE_NAMES.size(), 12);
    EXPECT_EQ (NOTE_NAMES[0], "C");
    EXPECT_EQ (NOTE_NAMES[11], "B");
    EXPECT_EQ (NOTE_NAMES[-1], "");
    EXPECT_EQ (NOTE_NAMES[12], "");
    // The lookup compares whole texts with their case, and gives -1 when there is no match.
    EXPECT_EQ (findTableIndex (NOTE_NAMES, "Db"), -1) << "flat names are never recognised";
    EXPECT_EQ (findTableIndex (NOTE_NAMES, "c"), -1);
    EXPECT_EQ (TRANSPOSE_NAMES[11], "+11");
    EXPECT_EQ (NOTE_NAMES_DETECT[12], "--");
    EXPECT_EQ (CATEGORIES[0], "Rock");
    EXPECT_EQ (CATEGORIES[12], "Other");
    EXPECT_EQ (QUANTIZES[6], "1/1");
    EXPECT_EQ (TIME_SIGNATURES[6], "5/4");
    EXPECT_EQ (getTableEntry (CATEGORIES, numCategories, 13), "");
    EXPECT_EQ (getTableEntry (CATEGORIES, numCategories, -1), "");
}

TEST (SharedTables, TripletSignaturesAreThoseNamedTri)
{
    // Indices 4, 5 and 10 are the triplet ones; 11, just past this list, must give false as well.
    const bool expected[numTimeSignatures] = { false, false, false, false, true, true, false, false, false, false, true };
    for (int i = 0; i < numTimeSignatures; ++i)
        EXPECT_EQ (isTripletTimeSignature (i), expected[i]) << TIME_SIGNATURES[i];
    EXPECT_FALSE (isTripletTimeSignature (11));
}

TEST (SharedTables, ChordTypesAndShapes)
{
    EXPECT_EQ (CHORD_TYPE_NAMES.size(), 31);
    EXPECT_EQ (CHORD_TYPE_NAMES[0], "Maj");
    EXPECT_EQ (CHORD_TYPE_NAMES[8], "5");
    EXPECT_EQ (CHORD_TYPE_NAMES[30], "User");
    EXPECT_EQ (findTableIndex (CHORD_TYPE_NAMES, "maj"), -1);
    EXPECT_EQ (findTableIndex (CHORD_TYPE_NAMES, "7sus2"), -1);
    EXPECT_EQ (CHORD_POS_NAMES[3], "User");

    // The tiers hold 1 + 9 + 21 = 31 shapes: one for each of the 30 types before "User", plus
    // "7sus2".
    EXPECT_EQ (stdChords[0].size(), 1u);
    EXPECT_EQ (stdChords[1].size(), 9u);
    EXPECT_EQ (stdChords[2].size(), 21u);

    // Every type but "User" has exactly one shape; only "7sus2" has no type.
    std::vector<int> shapesPerType (numChordTypes, 0);
    for (const auto& tier : stdChords)
    {
        for (const auto& shape : tier)
        {
            // Bit n of a shape stands for the note n semitones above the root. Bit 0, the root
            // itself, is left out, and nothing may lie above bit 11.
            EXPECT_EQ (shape.second & 1, 0) << shape.first;
            EXPECT_EQ (shape.second & ~0xfff, 0) << shape.first;
            const int type = findTableIndex (CHORD_TYPE_NAMES, shape.first);
            if (type < 0)
                EXPECT_EQ (shape.first, "7sus2");
            else
                ++shapesPerType[(size_t) type];
        }
    }
    for (int t = 0; t < userChordType; ++t)
        EXPECT_EQ (shapesPerType[(size_t) t], 1) << CHORD_TYPE_NAMES[t];
    EXPECT_EQ (shapesPerType[userChordType], 0);

    EXPECT_EQ (stdChords[1][0].first, "Maj");
    // 0x090 has bits 4 and 7 set, the major third and the fifth; 0x690 below adds bits 9 and 10,
    // the sixth and the minor seventh.
    EXPECT_EQ (stdChords[1][0].second, 0x090);
    EXPECT_EQ (stdChords[2][19].first, "13");
    EXPECT_EQ (stdChords[2][19].second, 0x690);
}

TEST (SharedTables, RiffDisplayAndMenuTables)
{
    EXPECT_EQ (cmdName, "(Cmd + ");
    EXPECT_EQ (deleteName, "Delete)");
    EXPECT_EQ (riffNoteDispTypes[2], "Pitch & Fret");
    EXPECT_EQ (KeyboardSkinNames[2], "Dark Keys");
    EXPECT_EQ (keyboardSkinIndex_[2], 3);
    EXPECT_EQ (ARTICULATION_NAMES[3], "Sus&PM");
    EXPECT_EQ (RIFF_FX_NAMES[8], "Pick Scrape");
    // Only the ending is compared, since the part before it depends on the environment.
    EXPECT_TRUE (cacheDirPath().endsWith ("/Korvane/Table"));
}
