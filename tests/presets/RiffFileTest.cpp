/*
 * Checks that riffs survive the trip to XML and back, that missing or bad input reads as defined
 * values, and that a failed save or load leaves the riff's content as it was. makeRiff supplies
 * the reference riff, and expectSameRiff compares it field by field with what was read. The golden
 * tests tie the written text to a fixture, so changing makeRiff means rewriting golden.griff too.
 */
#include "presets/KVRiffFile.h"
#include "PresetTestUtils.h"

using namespace presettest;

// Fields not set here keep the defaults of KVRiffNoteData; callers adjust the returned copy. begin
// and end are zero-based steps and may be equal, as for the note at step 10.
static KVRiffNoteData stringNote (int lane, int begin, int end, int fret)
{
    KVRiffNoteData n;
    n.kind = KVRiffNoteData::stringNote;
    n.lane = lane;
    n.velocity = 100;
    n.offVelocity = 64;
    n.begin = begin;
    n.end = end;
    n.fret = fret;
    return n;
}

// Header values such as tempo 110 and measures 2 differ from the fallbacks 120 and 1, so an
// attribute lost on the way shows up. Lanes 1, 2 and 4 stay empty and must read back empty.
static KVRiffData makeRiff()
{
    KVRiffData r;
    r.name = "Test";
    r.author = "Korvane";
    r.category = 0;
    r.measures = 2;
    r.timeSignature = 2;
    r.quantize = 3;
    r.tempo = 110;
    r.key = 9;
    r.type = 2;
    r.rating = 3;
    r.chord = "Am";

    auto bent = stringNote (0, 0, 3, 5);
    bent.articulation = 2;
    bent.bendType = 1;
    bent.bendPoints = { { 0.0, 0 }, { 0.5, 4 } };
    bent.vibratoPercentage = 30;
    bent.durationPercentage = 80;
    r.strings[0] = { bent, stringNote (0, 4, 5, 7) };

    auto slide = stringNote (3, 8, 9, 2);
    slide.legato = 3;
    slide.expressionPosition = 80;
    r.strings[3] = { slide };
    auto hammer = stringNote (5, 10, 10, 0);
    hammer.legato = 2;
    hammer.articulation = 3;
    r.strings[5] = { hammer };

    KVRiffNoteData fx;
    fx.kind = KVRiffNoteData::fxNote;
    fx.lane = 6;
    fx.velocity = 90;
    fx.begin = 12;
    fx.end = 12;
    fx.articulation = 8;
    r.fx = { fx };

    KVRiffNoteData strum;
    strum.kind = KVRiffNoteData::strumNote;
    strum.lane = 7;
    strum.down = true;
    strum.velocity = 120;
    strum.strumTime = 25;
    strum.begin = 16;
    strum.end = 19;
    strum.articulation = 2;
    strum.legato = 0;
    strum.chordRoot = 9;
    strum.chordType = 1;
    strum.chordPosition = 3;
    auto up = strum;
    up.down = false;
    up.begin = 20;
    up.end = 21;
    up.chordPosition = 0;
    r.strum = { strum, up };
    return r;
}

// Leaves out name, folder and saved, because the round trip keeps the reader's own name and not
// the written one. Mismatches do not stop the test, so one run reports every differing field.
static void expectSameRiff (const KVRiffData& a, const KVRiffData& b)
{
    EXPECT_EQ (a.author, b.author);
    EXPECT_EQ (a.category, b.category);
    EXPECT_EQ (a.measures, b.measures);
    EXPECT_EQ (a.timeSignature, b.timeSignature);
    EXPECT_EQ (a.quantize, b.quantize);
    EXPECT_EQ (a.tempo, b.tempo);
    EXPECT_EQ (a.key, b.key);
    EXPECT_EQ (a.type, b.type);
    EXPECT_EQ (a.rating, b.rating);
    EXPECT_EQ (a.chord, b.chord);
    for (size_t lane = 0; lane < 6; ++lane)
        EXPECT_EQ (a.strings[lane], b.strings[lane]) << "lane " << lane;
    EXPECT_EQ (a.fx, b.fx);
    EXPECT_EQ (a.strum, b.strum);
}

TEST (RiffFile, WritesTheGoldenDocument)
{
    expectGolden (*KVRiffFile::createXml (makeRiff()), "golden.griff");
}

TEST (RiffFile, GoldenFileReadsBack)
{
    auto document = KVUserFileXml::readFromFile (fixture ("golden.griff"));
    ASSERT_NE (document, nullptr);
    KVRiffData read;
    KVRiffFile::readXml (*document, read);
    expectSameRiff (read, makeRiff());
}

TEST (RiffFile, RoundTripGivesTheSameRiff)
{
    const auto written = makeRiff();
    KVRiffData read;
    // Reading strips the trailing star and sets saved, but does not take over the written name:
    // "Edited*" becomes "Edited", not "Test".
    read.name = "Edited*";
    KVRiffFile::readXml (*parse (toText (*KVRiffFile::createXml (written))), read);
    expectSameRiff (read, written);
    EXPECT_TRUE (read.saved);
    EXPECT_EQ (read.name, "Edited");
}

TEST (RiffFile, WriterShapes)
{
    KVRiffData empty;
    EXPECT_EQ (KVRiffFile::createXml (empty)->getNumChildElements(), 0);

    auto r = makeRiff();
    r.strings[0][0].bendType = 0;  // points kept in memory are not written without a bend
    // Neither index has a name to write, so both attributes come out as empty text.
    r.category = 40;
    r.timeSignature = -1;
    auto e = KVRiffFile::createXml (r);
    EXPECT_EQ (e->getStringAttribute ("Category"), "");
    EXPECT_EQ (e->getStringAttribute ("Time-Signature"), "");
    auto* firstString = e->getChildByName ("String");
    ASSERT_NE (firstString, nullptr);
    // String IDs count down as lanes count up: lane 0 is written as 6, and ID 3 reads into lane 3.
    EXPECT_EQ (firstString->getStringAttribute ("ID"), "6");
    EXPECT_EQ (firstString->getFirstChildElement()->getNumChildElements(), 0);
    // Steps are zero-based in memory and one-based in the document, so begin 0 becomes 1 and end 3
    // becomes 4.
    EXPECT_EQ (firstString->getFirstChildElement()->getStringAttribute ("Begin"), "1");
    EXPECT_EQ (firstString->getFirstChildElement()->getStringAttribute ("End"), "4");
}

TEST (RiffFile, HeaderFallbacks)
{
    // Starts from a filled riff, so attributes missing from the text must be reset; otherwise
    // author, rating and chord would keep the values of makeRiff.
    KVRiffData r = makeRiff();
    KVRiffFile::readAttributes (*parse ("<Riff Category=\"Pop \" Time-Signature=\"9/8\" Quantize=\"x\" Key=\"Bb\" Type=\"riff\" Tempo=\"0\" Measures=\"100000\"/>"), r);
    EXPECT_EQ (r.author, "");
    EXPECT_EQ (r.category, 12);
    EXPECT_EQ (r.measures, KVRiffFile::maxMeasures);
    EXPECT_EQ (r.timeSignature, 10);
    EXPECT_EQ (r.quantize, 6);
    EXPECT_EQ (r.tempo, 120) << "a tempo that would divide by zero reads as the default";
    EXPECT_EQ (r.key, 11);
    EXPECT_EQ (r.type, 0);
    EXPECT_EQ (r.rating, 0);
    EXPECT_EQ (r.chord, "");

    KVRiffFile::readAttributes (*parse ("<Riff/>"), r);
    EXPECT_EQ (r.measures, 1);
    EXPECT_EQ (r.tempo, 120);
    EXPECT_EQ (r.timeSignature, 10);
}

TEST (RiffFile, OlderFormAndNoteFallbacks)
{
    KVRiffData r;
    auto document = KVUserFileXml::readFromFile (fixture ("older-form.griff"));
    ASSERT_NE (document, nullptr);
    KVRiffFile::readXml (*document, r);

    ASSERT_EQ (r.strings[0].size(), 9u);
    const auto& s = r.strings[0];
    EXPECT_EQ (s[0].fret, 12);
    EXPECT_EQ (s[0].articulation, 3);
    EXPECT_EQ (s[0].legato, 1);
    EXPECT_EQ (s[0].expressionPosition, 50);
    EXPECT_EQ (s[1].expressionPosition, 80);
    EXPECT_EQ (s[2].legato, 3);
    EXPECT_EQ (s[2].expressionPosition, 1);
    EXPECT_EQ (s[3].expressionPosition, 99);
    EXPECT_EQ (s[4].expressionPosition, 75);
    EXPECT_EQ (s[5].expressionPosition, 87);
    EXPECT_EQ (s[6].vibratoType, 2);
    EXPECT_EQ (s[6].vibratoPercentage, 40);
    EXPECT_EQ (s[7].vibratoPercentage, 0);
    ASSERT_EQ (s[8].bendPoints.size(), 2u);
    EXPECT_EQ (s[8].bendPoints[0], (KVBendPointData { 0.0, 0 }));
    EXPECT_EQ (s[8].bendPoints[1], (KVBendPointData { 0.25, -3 }));
    for (const auto& n : s)
    {
        EXPECT_EQ (n.begin, -1);
        EXPECT_EQ (n.end, -1);
        EXPECT_EQ (n.lane, 0);
        EXPECT_EQ (n.durationPercentage, 100);
    }
    EXPECT_EQ (r.strings[5].size(), 1u);
    for (int lane = 1; lane < 5; ++lane)
        EXPECT_TRUE (r.strings[(size_t) lane].empty());

    ASSERT_EQ (r.fx.size(), 1u);
    EXPECT_EQ (r.fx[0].articulation, 1);
    EXPECT_EQ (r.fx[0].velocity, 127);
    EXPECT_EQ (r.fx[0].lane, 6);
    ASSERT_EQ (r.strum.size(), 1u) << "children outside the first Measure are ignored; ChoSI notes skipped";
    EXPECT_FALSE (r.strum[0].down);
    EXPECT_EQ (r.strum[0].chordPosition, 0);
    EXPECT_EQ (r.strum[0].lane, 7);
}

TEST (RiffFile, RangeChecksOnStepsFretsAndPositions)
{
    KVRiffData r;
    // The elements sit directly below the root with no Measure around them, which the reader
    // accepts. Begin is the largest int and must end at maxStep, while End -99 becomes -1 and not
    // -100.
    KVRiffFile::readXml (*parse (
        "<Riff><String ID=\"3\"><Note Fret=\"1000\" Begin=\"2147483647\" End=\"-99\"/><Note Fret=\"-7\"/></String>"
        "<Note FX=\"2\" Chord-Pos=\"9\" Chord-Root=\"Q\" Chord-Type=\"weird\" Strum-Time=\"99999999\"/></Riff>"), r);
    ASSERT_EQ (r.strings[3].size(), 2u);
    EXPECT_EQ (r.strings[3][0].fret, KVRiffFile::maxFret);
    EXPECT_EQ (r.strings[3][0].begin, KVRiffFile::maxStep);
    EXPECT_EQ (r.strings[3][0].end, -1);
    EXPECT_EQ (r.strings[3][1].fret, 0);
    // A note outside a String with FX 2 goes to the strum list. Position 9 reads as 3, and unknown
    // root and type names read as index 0.
    ASSERT_EQ (r.strum.size(), 1u);
    EXPECT_EQ (r.strum[0].chordPosition, 3);
    EXPECT_EQ (r.strum[0].chordRoot, 0);
    EXPECT_EQ (r.strum[0].chordType, 0);
    EXPECT_EQ (r.strum[0].strumTime, KVRiffFile::maxStrumTime);
}

TEST (RiffFile, SaveMarksSavedOnlyWhenWritten)
{
    const auto folder = freshFolder ("riffs");
    auto r = makeRiff();
    r.folder = folder.getFullPathName();
    // Both stars are dropped from the name and from the file name, which gives Lick.griff.
    r.name = "Lick**";
    r.saved = false;
    ASSERT_TRUE (KVRiffFile::save (r));
    EXPECT_TRUE (r.saved);
    EXPECT_EQ (r.name, "Lick");
    EXPECT_TRUE (folder.getChildFile ("Lick.griff").existsAsFile());

    // Only folder and name are set, as load finds the file from these two; the content compared
    // below comes from the file.
    KVRiffData loaded;
    loaded.folder = r.folder;
    loaded.name = "Lick";
    ASSERT_TRUE (KVRiffFile::load (loaded));
    expectSameRiff (loaded, r);

    auto failing = makeRiff();
    // The parent folder was just emptied, so this one cannot exist, and save does not create it.
    // Star and saved flag stay as they were, so the riff still counts as unsaved.
    failing.folder = folder.getChildFile ("no such folder").getFullPathName();
    failing.name = "Lick*";
    failing.saved = false;
    EXPECT_FALSE (KVRiffFile::save (failing));
    EXPECT_FALSE (failing.saved);
    EXPECT_EQ (failing.name, "Lick*");

    // The riff starts filled, so a load that cleared fields before finding the file missing would
    // be noticed.
    auto kept = makeRiff();
    kept.folder = r.folder;
    kept.name = "Missing";
    EXPECT_FALSE (KVRiffFile::load (kept));
    expectSameRiff (kept, makeRiff());
}
