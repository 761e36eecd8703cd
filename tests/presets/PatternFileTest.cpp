/*
 * Checks how KVPatternFile turns a KVPatternData into a strumseq document and back. createXml and
 * readXml do the conversion, while save and load add the file, found through the folder and name
 * in the data. Steps count from zero in memory and from one in the file, so both directions must
 * shift by one. Values that are missing or unknown get fixed fallbacks instead of failing the
 * read.
 */
#include "presets/KVPatternFile.h"
#include "PresetTestUtils.h"

using namespace presettest;

static KVPatternData makePattern (int timeSignature)
{
    KVPatternData p;
    p.author = "Korvane";
    p.category = 1;
    p.timeSignature = timeSignature;
    p.quantize = 2;
    p.bpm = 96;
    // The fields are note, velocity, begin and end. Note 72 appears twice at step 0 and the list
    // is unsorted, so comparing the lists also shows that order and duplicates survive.
    p.notes = { { 72, 110, 0, 1 }, { 76, 80, 2, 2 }, { 77, 100, 4, 4 }, { 64, 90, 15, 15 }, { 72, 127, 0, 3 } };
    return p;
}

TEST (PatternFile, WritesTheGoldenDocument)
{
    expectGolden (*KVPatternFile::createXml (makePattern (2)), "golden.strumseq");
}

TEST (PatternFile, GoldenFileReadsBack)
{
    auto document = KVUserFileXml::readFromFile (fixture ("golden.strumseq"));
    ASSERT_NE (document, nullptr);
    KVPatternData read;
    KVPatternFile::readXml (*document, read);
    EXPECT_EQ (read.notes, makePattern (2).notes);
    EXPECT_EQ (read.bpm, 96);
}

TEST (PatternFile, RoundTripForEveryPatternTimeSignature)
{
    for (int ts = 0; ts < 6; ++ts)
    {
        const auto written = makePattern (ts);
        auto element = parse (toText (*KVPatternFile::createXml (written)));
        KVPatternData read;
        // Folder and name are not part of the document, so readXml has to leave the caller's
        // values standing.
        read.folder = "/keep";
        read.name = "keep";
        KVPatternFile::readXml (*element, read);
        EXPECT_EQ (read.author, written.author);
        EXPECT_EQ (read.category, written.category);
        EXPECT_EQ (read.timeSignature, ts);
        EXPECT_EQ (read.quantize, written.quantize);
        EXPECT_EQ (read.bpm, written.bpm);
        EXPECT_EQ (read.notes, written.notes);
        EXPECT_TRUE (read.saved);
        EXPECT_EQ (read.folder, "/keep");
        EXPECT_EQ (read.name, "keep");
    }
}

TEST (PatternFile, FallbacksForMissingAndUnknownValues)
{
    struct Case { const char* xml; int category, timeSignature, quantize, bpm; };
    // Category matching is case-sensitive: "Jazz" gives 3, "jazz" the fallback 12. The tempo is
    // read from leading digits, so "  87x" gives 87, while text without digits and tempos out of
    // range give 120 and are not clamped.
    const Case cases[] = {
        { "<Pattern/>", 12, 5, 6, 120 },
        { "<Pattern Category=\"Jazz\" Time-Signature=\"5/4\" Quantize=\"1/8\" BPM=\"  87x\"/>", 3, 5, 3, 87 },
        { "<Pattern Category=\"jazz\" Time-Signature=\"4/4\" Quantize=\"1/3\" BPM=\"abc\"/>", 12, 2, 6, 120 },
        { "<Pattern BPM=\"0\"/>", 12, 5, 6, 120 },
        { "<Pattern BPM=\"-60\"/>", 12, 5, 6, 120 },
        { "<Pattern BPM=\"100000\"/>", 12, 5, 6, 120 },
    };
    for (const auto& c : cases)
    {
        // Starts from a filled pattern whose values all differ from the expected ones, so a field
        // that readXml left alone would show, as would notes that were not cleared.
        KVPatternData p = makePattern (0);
        KVPatternFile::readXml (*parse (c.xml), p);
        EXPECT_EQ (p.category, c.category) << c.xml;
        EXPECT_EQ (p.timeSignature, c.timeSignature) << c.xml;
        EXPECT_EQ (p.quantize, c.quantize) << c.xml;
        EXPECT_EQ (p.bpm, c.bpm) << c.xml;
        EXPECT_TRUE (p.notes.empty()) << c.xml;
    }
}

TEST (PatternFile, NotesFromAnyChildWithStepsCountedFromOne)
{
    auto element = parse ("<Pattern><Note Note=\"72\" Velocity=\"100\" Begin=\"1\" End=\"4\"/><Other/>"
                          "<Note Note=\"9999\" Velocity=\"500\" Begin=\"99999999\" End=\"-5\"/></Pattern>");
    KVPatternData p;
    KVPatternFile::readXml (*element, p);
    ASSERT_EQ (p.notes.size(), 3u);
    // One is taken off each step, so 1 to 4 becomes 0 to 3. A child without attributes still makes
    // a note, with steps 0 - 1 = -1. Large values are held at 127 and maxStep, and End -5 is
    // raised to -1.
    EXPECT_EQ (p.notes[0], (KVPatternNoteData { 72, 100, 0, 3 }));
    EXPECT_EQ (p.notes[1], (KVPatternNoteData { 0, 0, -1, -1 }));
    EXPECT_EQ (p.notes[2], (KVPatternNoteData { 127, 127, KVPatternFile::maxStep, -1 }));
}

TEST (PatternFile, SaveLoadAndBrokenFiles)
{
    const auto folder = freshFolder ("patterns");
    auto p = makePattern (3);
    p.folder = folder.getFullPathName();
    p.name = "Groove";
    ASSERT_TRUE (KVPatternFile::save (p));

    KVPatternData loaded;
    loaded.folder = p.folder;
    loaded.name = p.name;
    ASSERT_TRUE (KVPatternFile::load (loaded));
    EXPECT_EQ (loaded.notes, p.notes);

    folder.getChildFile ("Bad.strumseq").replaceWithText ("not xml");
    // The pattern is filled before the failing load, which must return false without touching the
    // notes already there.
    auto kept = makePattern (1);
    kept.folder = p.folder;
    kept.name = "Bad";
    EXPECT_FALSE (KVPatternFile::load (kept));
    EXPECT_EQ (kept.notes, makePattern (1).notes);

    // A name with path parts would reach outside the folder, so both load and save refuse it.
    kept.name = "../Groove";
    EXPECT_FALSE (KVPatternFile::load (kept));
    EXPECT_FALSE (KVPatternFile::save (kept));
}
