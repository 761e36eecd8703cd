/*
 * Checks the chord tables, the rules behind them and the chord logic that reads them. The table
 * tests compare the committed rows with a fresh run of ChordVoicer, with known fingerings and with
 * musical rules worked out here independently of checkVoicing. The Chords tests then drive
 * KVChordV1 both ways: from a name and position to frets, and from frets or pitches back to a
 * name. A change to the voicer's output therefore needs the committed tables regenerated, or the
 * first test fails.
 */
#include "generators/KVChordV1.h"
#include "generators/KVVocabulary.h"

// The generator of the committed tables, compiled in so that the test can
// regenerate them and compare.
#include "../../tools/kgrt-make-chords/ChordVoicer.cpp"

#include <gtest/gtest.h>

#include <set>

namespace
{
using Row = std::array<int, 6>;

// Copies a row into a std::array, which compares by value and can go into a set, unlike the raw
// table row. Entries run from the lowest string to the highest; -1 is a string not played.
Row chordRow (int row) { return { KVChordV1::chordPresets[row][0], KVChordV1::chordPresets[row][1], KVChordV1::chordPresets[row][2],
                                  KVChordV1::chordPresets[row][3], KVChordV1::chordPresets[row][4], KVChordV1::chordPresets[row][5] }; }
Row arpRow (int row) { return { KVChordV1::arpChordPresets[row][0], KVChordV1::arpChordPresets[row][1], KVChordV1::arpChordPresets[row][2],
                                KVChordV1::arpChordPresets[row][3], KVChordV1::arpChordPresets[row][4], KVChordV1::arpChordPresets[row][5] }; }

// Rows are ordered by type, then root, then position: 12 roots of 3 positions make 36 rows a type.
// "Maj" E at position 2 is 0 * 36 + 4 * 3 + 2 = 14. All names must be in the tables.
int rowOf (const char* type, const char* root, int position)
{
    return indexOfName (CHORD_TYPE_NAMES, type) * 36 + indexOfName (NOTE_NAMES, root) * 3 + position;
}

// Bit k of the mask stands for the tone k semitones above the root. The root is put in by hand and
// the loop starts at 1, so "Maj" yields { 0, 4, 7 } and "5" yields { 0, 7 }.
std::set<int> tonesOf (int type)
{
    std::set<int> tones { 0 };
    const uint32_t mask = stdChordMask (CHORD_TYPE_NAMES[type]);
    for (int k = 1; k < 12; ++k)
        if ((mask >> k) & 1u)
            tones.insert (k);
    return tones;
}
} // namespace

TEST (ChordTables, CommittedTablesEqualAFreshGeneration)
{
    const auto fresh = ChordVoicer::generate();
    for (int r = 0; r < KVChordV1::numPresetRows; ++r)
    {
        const auto& c = fresh.chords[(size_t) r];
        const auto& a = fresh.arpeggios[(size_t) r];
        // Stops at the first differing row, since one changed rule can alter hundreds of them.
        ASSERT_EQ (chordRow (r), Row ({ c[0], c[1], c[2], c[3], c[4], c[5] })) << "chord row " << r;
        ASSERT_EQ (arpRow (r), Row ({ a[0], a[1], a[2], a[3], a[4], a[5] })) << "arpeggio row " << r;
    }
}

TEST (ChordTables, ReferenceFingeringsAreInPlace)
{
    struct Case { const char* type; const char* root; Row p0, p1, p2; };
    const Case chords[] = {
        { "Maj", "C", { -1, 3, 2, 0, 1, 0 }, { -1, 3, 5, 5, 5, 3 }, { 8, 10, 10, 9, 8, 8 } },
        { "Maj", "E", { 0, 2, 2, 1, 0, 0 }, { -1, -1, 2, 4, 5, 4 }, { -1, 7, 9, 9, 9, 7 } },
        { "Maj", "G", { 3, 2, 0, 0, 0, 3 }, { 3, 2, 0, 0, 3, 3 }, { 3, 5, 5, 4, 3, 3 } },
        { "min", "A", { -1, 0, 2, 2, 1, 0 }, { 5, 7, 7, 5, 5, 5 }, { -1, 0, 10, 9, 10, 8 } },
        { "7", "E", { 0, 2, 0, 1, 0, 0 }, { 0, 2, 2, 1, 3, 0 }, { -1, 7, 9, 7, 9, 7 } },
        { "5", "E", { 0, 2, 2, -1, -1, -1 }, { -1, 7, 9, 9, -1, -1 }, { -1, -1, 2, 4, 5, -1 } },
    };
    for (const auto& c : chords)
    {
        EXPECT_EQ (chordRow (rowOf (c.type, c.root, 0)), c.p0) << c.type << " " << c.root;
        EXPECT_EQ (chordRow (rowOf (c.type, c.root, 1)), c.p1) << c.type << " " << c.root;
        EXPECT_EQ (chordRow (rowOf (c.type, c.root, 2)), c.p2) << c.type << " " << c.root;
    }
    // The arpeggio rows differ from the chord rows only where a string was muted: in the first C
    // row the low string gets fret 3, 40 + 3 = 43, a G and so a chord tone.
    const Case arps[] = {
        { "Maj", "C", { 3, 3, 2, 0, 1, 0 }, { 3, 3, 5, 5, 5, 3 }, { 8, 10, 10, 9, 8, 8 } },
        { "min", "A", { 0, 0, 2, 2, 1, 0 }, { 5, 7, 7, 5, 5, 5 }, { 8, 0, 10, 9, 10, 8 } },
    };
    for (const auto& c : arps)
    {
        EXPECT_EQ (arpRow (rowOf (c.type, c.root, 0)), c.p0) << c.type << " " << c.root;
        EXPECT_EQ (arpRow (rowOf (c.type, c.root, 1)), c.p1) << c.type << " " << c.root;
        EXPECT_EQ (arpRow (rowOf (c.type, c.root, 2)), c.p2) << c.type << " " << c.root;
    }
}

TEST (ChordTables, EveryFingeringIsAPlayableVoicingOfItsChord)
{
    for (int type = 0; type < numChordTypes; ++type)
        for (int root = 0; root < 12; ++root)
        {
            std::set<Row> distinct;
            for (int p = 0; p < 3; ++p)
            {
                const int r = type * 36 + root * 3 + p;
                const Row f = chordRow (r), a = arpRow (r);
                const juce::String label = CHORD_TYPE_NAMES[type] + " " + NOTE_NAMES[root] + " " + juce::String (p);
                // The user type has no voicing of its own: its rows are all zeros, which the rules
                // below would reject for most roots. Skipping them leaves distinct empty, so the
                // count after the loop is guarded as well.
                if (type == userChordType)
                {
                    EXPECT_EQ (f, Row ({ 0, 0, 0, 0, 0, 0 })) << label;
                    EXPECT_EQ (a, Row ({ 0, 0, 0, 0, 0, 0 })) << label;
                    continue;
                }
                distinct.insert (f);
                const auto tones = tonesOf (type);
                std::set<int> heard;
                // lo and hi take in fretted strings only, so hi stays -1 if all sounding strings
                // are open; bassPc stays -1 until the first string sounds.
                int sounding = 0, lo = 99, hi = -1, bassPc = -1;
                for (int s = 0; s < 6; ++s)
                {
                    // The arpeggio row frets every string with a chord tone and
                    // keeps the chord's own frets.
                    ASSERT_GE (a[(size_t) s], 0) << label;
                    EXPECT_TRUE (tones.count (((GB_OPEN_STRING_NOTES[s] + a[(size_t) s] - root) % 12 + 12) % 12)) << label;
                    if (f[(size_t) s] < 0)
                        continue;
                    EXPECT_EQ (a[(size_t) s], f[(size_t) s]) << label;
                    // Semitones above the root, folded into 0 to 11: for C, string 1 at fret 3 is
                    // 45 + 3 = 48, which gives 0, the root.
                    const int pc = ((GB_OPEN_STRING_NOTES[s] + f[(size_t) s] - root) % 12 + 12) % 12;
                    EXPECT_TRUE (tones.count (pc)) << label << ": string " << s << " is no chord tone";
                    heard.insert (pc);
                    // Strings are visited from the lowest up, so the first sounding one is the
                    // bass.
                    if (bassPc < 0)
                        bassPc = pc;
                    ++sounding;
                    // An open string needs no finger and must not widen the span: { -1, 0, 10, 9,
                    // 10, 8 } spans 2 frets, not 10.
                    if (f[(size_t) s] > 0)
                    {
                        lo = std::min (lo, f[(size_t) s]);
                        hi = std::max (hi, f[(size_t) s]);
                    }
                }
                EXPECT_GE (sounding, 3) << label;
                EXPECT_EQ (bassPc, 0) << label << ": the root is not the bass";
                EXPECT_TRUE (hi < 0 || hi - lo <= 3) << label << ": span " << hi - lo;
                EXPECT_LE (hi, 15) << label;
                // Only the fifth may be left out, and only from chords of four or more tones. A
                // power chord has two tones, so it must keep its fifth.
                for (int t : tones)
                    if (! (t == 7 && tones.size() >= 4))
                    {
                        EXPECT_TRUE (heard.count (t)) << label << ": misses interval " << t;
                    }
                // An empty string means accepted; otherwise the voicer returns its complaint,
                // which the failure message then shows.
                EXPECT_EQ (ChordVoicer::checkVoicing ({ f[0], f[1], f[2], f[3], f[4], f[5] }, type, root), "") << label;
            }
            if (type != userChordType)
            {
                EXPECT_EQ (distinct.size(), 3u) << CHORD_TYPE_NAMES[type] << " " << NOTE_NAMES[root];
            }
        }
}

TEST (ChordTables, VoicingRulesRejectUnplayableShapes)
{
    // These expectations ask only that some complaint comes back, not which one.
    EXPECT_NE (ChordVoicer::checkVoicing ({ -1, -1, -1, -1, 1, 0 }, 0, 0), "");   // two strings
    EXPECT_NE (ChordVoicer::checkVoicing ({ -1, 3, 2, 0, 1, 1 }, 0, 0), "");      // F is no C major tone
    EXPECT_NE (ChordVoicer::checkVoicing ({ -1, 3, 7, 5, 5, 3 }, 0, 0), "");      // span of four frets
    EXPECT_NE (ChordVoicer::checkVoicing ({ 0, 3, 2, 0, 1, 0 }, 0, 0), "");       // E in the bass
    EXPECT_EQ (ChordVoicer::checkVoicing ({ 8, 10, 10, 9, 8, 8 }, 0, 0), "");     // a barre is one finger
}

TEST (Chords, PresetLookup)
{
    KVChordV1 c;
    c.rootName = "C";
    c.typeName = "Maj";
    c.position = 0;
    c.updatePresetIndexAndFrets();
    EXPECT_EQ (c.presetIndex, 0);
    EXPECT_EQ (Row ({ c.frets[0], c.frets[1], c.frets[2], c.frets[3], c.frets[4], c.frets[5] }), Row ({ -1, 3, 2, 0, 1, 0 }));

    // Position 3 lies past the three presets and stands for a user fingering, so the lookup must
    // not overwrite the frets.
    c.position = 3;
    c.frets[0] = 7;
    c.updatePresetIndexAndFrets();
    EXPECT_EQ (c.frets[0], 7);   // a user fingering stays

    c.typeName = "Mystery";
    // Back at a preset position, so the unknown type name alone is what makes the lookup fail. The
    // index becomes -1 and the frets keep their last values.
    c.position = 0;
    c.updatePresetIndexAndFrets();
    EXPECT_EQ (c.presetIndex, -1);
    EXPECT_EQ (c.frets[0], 7);
}

TEST (Chords, DetectionFromTheChordMap)
{
    KVChordV1 c;
    const int open[6] = { 40, 45, 50, 55, 59, 64 };
    const int shape[6] = { -1, 3, 2, 0, 1, 0 };
    std::copy (shape, shape + 6, c.frets);
    c.updateChordFromChordmap (open);
    EXPECT_EQ (c.rootName, "C");
    EXPECT_EQ (c.typeName, "Maj");
    EXPECT_EQ (c.position, 0);

    // Every preset fingering of the table is found again at its own position
    // when its type is the first shape that fits (triads and power chords).
    for (const char* type : { "Maj", "min", "5" })
        for (int root = 0; root < 12; ++root)
            for (int p = 0; p < 3; ++p)
            {
                KVChordV1 d;
                // The pointer belongs to the string inside NOTE_NAMES, so it stays valid during
                // the call.
                const int row = rowOf (type, NOTE_NAMES[root].toRawUTF8(), p);
                std::copy (KVChordV1::chordPresets[row], KVChordV1::chordPresets[row] + 6, d.frets);
                d.updateChordFromChordmap (open);
                EXPECT_EQ (d.typeName, type) << type << " " << root << " " << p;
                EXPECT_EQ (d.rootName, NOTE_NAMES[root]) << type << " " << root << " " << p;
            }
}

TEST (Chords, DetectionCases)
{
    struct Case { int bass; std::deque<int> pitches; bool match; const char* root; const char* type; int position; };
    // When no shape fits, the type is "User" at position 3 and the root comes from the lowest
    // pitch, 61 giving C#, or is C if there are no pitches. A shape that fits is named by its
    // root, not its bass: 52, 55, 60 is C major although E is lowest.
    const Case cases[] = {
        { 3, { 52, 55, 60 }, false, "C", "Maj", 1 },     // E in the bass: first inversion
        { 2, { 40, 47 }, false, "E", "5", 0 },           // a fifth is a power chord before any triad
        { 1, { 61 }, false, "C#", "User", 3 },
        { 0, {}, false, "C", "User", 3 },
        { 3, { 48, 49, 50 }, false, "C", "User", 3 },    // a cluster fits no shape
        { 3, { 55, 59, 62, 65 }, false, "G", "7", 0 },
        { 3, { 57, 60, 64 }, false, "A", "min", 0 },
    };
    for (const auto& tc : cases)
    {
        KVChordV1 c;
        c.detectChord (tc.bass, tc.pitches, tc.match);
        EXPECT_EQ (c.rootName, tc.root);
        EXPECT_EQ (c.typeName, tc.type);
        EXPECT_EQ (c.position, tc.position);
    }

    // Without preset matching the frets become the preset of the found position.
    KVChordV1 c;
    c.detectChord (3, { 52, 55, 60 }, false);
    // C major at position 1 is row 0 * 36 + 0 * 3 + 1 = 1, { -1, 3, 5, 5, 5, 3 }, whose third
    // entry is the 5 checked next.
    EXPECT_EQ (c.presetIndex, 1);
    EXPECT_EQ (c.frets[2], 5);
}

TEST (Chords, ChordNotes)
{
    KVChordV1 c;
    c.rootName = "C";
    c.typeName = "Maj";
    // The root is placed in the octave from 36 and the type's intervals are added: A is 36 + 9 =
    // 45, and minor adds 3 and 7 for 48 and 52. "User" has no intervals, so the root stands alone.
    EXPECT_EQ (c.getChordNotes(), (std::list<int> { 36, 40, 43 }));
    c.rootName = "A";
    c.typeName = "min";
    EXPECT_EQ (c.getChordNotes(), (std::list<int> { 45, 48, 52 }));
    c.rootName = "D";
    c.typeName = "User";
    EXPECT_EQ (c.getChordNotes(), (std::list<int> { 38 }));
}
