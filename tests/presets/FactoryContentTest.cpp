// The factory content that first start installs: the default instrument
// preset, chord bank, eight strum patterns and riff. The data is authored
// here; the files under resources/factory/ are the writers' output for it
// (regenerate with KGRT_UPDATE_GOLDEN=1 kgrt-tests-presets --gtest_filter='FactoryContent*').

#include "PresetTestUtils.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVChordBankFile.h"
#include "presets/KVFactoryVersions.h"
#include "presets/KVFirstStart.h"
#include "presets/KVPatternFile.h"
#include "presets/KVPresetManager.h"
#include "presets/KVRiffFile.h"
#include "shared/KVSharedTables.h"

#include "KGRTBinaryData.h"

using namespace presettest;

namespace
{
juce::File resource (const juce::String& name)
{
    // Points into the source tree, so an update run rewrites the files kept there and not an
    // installed copy.
    return TestFolders::getSourceDir().getChildFile ("resources/factory").getChildFile (name);
}

void expectResource (const juce::XmlElement& e, const juce::String& name)
{
    const auto text = toText (e);
    const auto file = resource (name);
    // In an update run the file is written before it is read back, so the comparison below then
    // checks only that the write worked. The null line ending keeps the text's own line breaks,
    // where JUCE's default would turn them into CR LF and the files would no longer equal the
    // writers' output.
    if (juce::SystemStats::getEnvironmentVariable ("KGRT_UPDATE_GOLDEN", {}) == "1")
        file.replaceWithText (text, false, false, nullptr);
    EXPECT_EQ (file.loadFileAsString().toStdString(), text.toStdString()) << name.toStdString();
}

KVChordBankData defaultBank()
{
    // A fret of -1 leaves the string out and 0 plays it open: { -1, 3, 2, 0, 1, 0 } is the C major
    // shape usually written x32010.
    struct Chord { const char* root; const char* type; std::array<int, 6> frets; };
    // Open-position chords of the common keys, lowest string first.
    const Chord chords[24] = {
        { "C", "Maj", { -1, 3, 2, 0, 1, 0 } },  { "G", "Maj", { 3, 2, 0, 0, 0, 3 } },   { "A", "min", { -1, 0, 2, 2, 1, 0 } },
        { "F", "Maj", { 1, 3, 3, 2, 1, 1 } },   { "D", "min", { -1, -1, 0, 2, 3, 1 } }, { "E", "min", { 0, 2, 2, 0, 0, 0 } },
        { "D", "Maj", { -1, -1, 0, 2, 3, 2 } }, { "E", "Maj", { 0, 2, 2, 1, 0, 0 } },   { "A", "Maj", { -1, 0, 2, 2, 2, 0 } },
        { "B", "min", { -1, 2, 4, 4, 3, 2 } },  { "G", "7", { 3, 2, 0, 0, 0, 1 } },     { "C", "M7", { -1, 3, 2, 0, 0, 0 } },
        { "A", "m7", { -1, 0, 2, 0, 1, 0 } },   { "D", "m7", { -1, -1, 0, 2, 1, 1 } },  { "E", "7", { 0, 2, 0, 1, 0, 0 } },
        { "F", "M7", { -1, -1, 3, 2, 1, 0 } },  { "D", "sus4", { -1, -1, 0, 2, 3, 3 } }, { "A", "sus2", { -1, 0, 2, 2, 0, 0 } },
        { "E", "5", { 0, 2, 2, -1, -1, -1 } },  { "A", "5", { -1, 0, 2, 2, -1, -1 } },  { "D", "5", { -1, -1, 0, 2, 3, -1 } },
        { "G", "5", { 3, 5, 5, -1, -1, -1 } },  { "B", "7", { -1, 2, 1, 2, 0, 2 } },    { "F#", "min", { 2, 4, 4, 2, 2, 2 } },
    };
    KVChordBankData bank;
    bank.author = "Korvane";
    bank.category = 0;
    bank.key = 0;
    for (int s = 0; s < 24; ++s)
    {
        auto& slot = bank.slots[(size_t) s];
        // Looking the names up keeps the chord rows right if the shared tables are reordered. A
        // name has to be spelled as in its table.
        slot.root = findTableIndex (NOTE_NAMES, chords[s].root);
        slot.type = findTableIndex (CHORD_TYPE_NAMES, chords[s].type);
        slot.position = 0;
        slot.frets = chords[s].frets;
    }
    return bank;
}

// Strum rows: 72 down (bass), 74 down (treble), 76 up, 77 mute; single strings 71 (1st) .. 62 (6th).
constexpr int down = 72, downTreble = 74, up = 76, mute = 77;
// The string numbers are not evenly spaced: 5th and 4th are one apart, the other neighbours two.
// They therefore cannot be computed from the string's number.
constexpr int str1 = 71, str2 = 69, str3 = 67, str4 = 65, str5 = 64, str6 = 62;

// Builds one of the eight patterns from a compact table. The index must be 0 to 7, as it goes into
// the array unchecked.
KVPatternData defaultPattern (int index)
{
    // A step is a position on the pattern's grid, counted from 0. In the first pattern the steps
    // 0, 2, 4 up to 14 are the eighths of a bar of 16 steps.
    struct Step { int step, note, velocity; };
    struct Pattern { int category, timeSignature, bpm; std::vector<Step> steps; };
    const Pattern patterns[8] = {
        { 0, 2, 100, { { 0, down, 110 }, { 2, downTreble, 80 }, { 4, down, 100 }, { 6, up, 80 }, { 8, down, 110 }, { 10, up, 80 }, { 12, down, 100 }, { 14, up, 85 } } },
        { 6, 2, 96, { { 0, down, 105 }, { 4, down, 95 }, { 6, up, 80 }, { 10, up, 80 }, { 12, down, 100 }, { 14, up, 85 } } },
        { 1, 2, 110, { { 0, down, 110 }, { 2, up, 70 }, { 4, down, 90 }, { 6, up, 75 }, { 8, down, 105 }, { 10, up, 70 }, { 12, down, 90 }, { 14, up, 75 } } },
        { 11, 2, 80, { { 4, downTreble, 105 }, { 6, mute, 70 }, { 12, downTreble, 105 }, { 14, mute, 70 } } },
        { 5, 2, 100, { { 0, down, 115 }, { 1, mute, 60 }, { 2, up, 75 }, { 3, mute, 60 }, { 4, mute, 70 }, { 6, up, 95 }, { 7, mute, 60 },
                       { 8, down, 110 }, { 10, mute, 65 }, { 11, up, 80 }, { 12, mute, 70 }, { 14, up, 95 } } },
        { 1, 2, 72, { { 0, str6, 100 }, { 2, str4, 80 }, { 4, str3, 80 }, { 6, str2, 85 }, { 8, str1, 90 }, { 10, str2, 80 }, { 12, str3, 80 }, { 14, str4, 80 } } },
        { 6, 2, 90, { { 0, str6, 105 }, { 2, str2, 80 }, { 4, str5, 95 }, { 6, str1, 85 }, { 8, str6, 100 }, { 10, str3, 80 }, { 12, str5, 95 }, { 14, str2, 85 } } },
        { 8, 1, 96, { { 0, str6, 105 }, { 4, downTreble, 85 }, { 8, downTreble, 80 } } },
    };
    const auto& p = patterns[index];
    KVPatternData pattern;
    pattern.author = "Korvane";
    pattern.category = p.category;
    pattern.timeSignature = p.timeSignature;
    pattern.quantize = 2;
    pattern.bpm = p.bpm;
    // The step fills both of the last two fields. { 2, downTreble, 80 } becomes { 74, 80, 2, 2 }.
    for (const auto& s : p.steps)
        pattern.notes.push_back ({ s.note, s.velocity, s.step, s.step });
    return pattern;
}

// Expands a table of picks into riff notes, which are stored by string and not in one list over
// time.
KVRiffData defaultRiff()
{
    // Am - F - C - G picked in eighths, one chord a measure. Lane 0 is the low E string.
    // A 4/4 measure of the riff grid is 16 steps at every quantize: at "1/16"
    // it is one bar, and an eighth note is two steps.
    struct Pick { int lane, fret; };
    // One row is a measure and one column an eighth note. The number of rows has to agree with
    // riff.measures below and with the loop over m.
    const Pick measures[4][8] = {
        { { 1, 0 }, { 2, 2 }, { 3, 2 }, { 4, 1 }, { 5, 0 }, { 4, 1 }, { 3, 2 }, { 2, 2 } },
        { { 0, 1 }, { 2, 3 }, { 3, 2 }, { 4, 1 }, { 5, 1 }, { 4, 1 }, { 3, 2 }, { 2, 3 } },
        { { 1, 3 }, { 2, 2 }, { 3, 0 }, { 4, 1 }, { 5, 0 }, { 4, 1 }, { 3, 0 }, { 2, 2 } },
        { { 0, 3 }, { 1, 2 }, { 3, 0 }, { 4, 0 }, { 5, 3 }, { 4, 0 }, { 3, 0 }, { 1, 2 } },
    };
    KVRiffData riff;
    riff.author = "Korvane";
    riff.category = 1;
    riff.measures = 4;
    riff.timeSignature = 2;
    riff.quantize = 2;
    riff.tempo = 90;
    riff.key = 9;
    riff.type = 2;
    riff.chord = "Am F C G";
    for (int m = 0; m < 4; ++m)
    {
        for (int i = 0; i < 8; ++i)
        {
            KVRiffNoteData note;
            note.lane = measures[m][i].lane;
            note.fret = measures[m][i].fret;
            // The first pick of a measure is the loudest and the others alternate, which gives
            // 105, 80, 90, 80, 90, 80, 90, 80.
            note.velocity = i == 0 ? 105 : (i % 2 == 0 ? 90 : 80);
            note.offVelocity = 64;
            // Each measure starts 16 steps after the last and each pick 2 steps after the one
            // before. Measure 2, pick 3 begins at 2 * 16 + 6 = 38 and ends at 39, before the next
            // pick at 40. The last note of the riff ends at 63, within its 64 steps.
            note.begin = m * 16 + 2 * i;
            note.end = note.begin + 1;
            // Both loops run forward in time, so the notes of each string end up in order of their
            // begin.
            riff.strings[(size_t) note.lane].push_back (note);
        }
    }
    return riff;
}

// Written attribute by attribute, unlike the bank, patterns and riff, whose XML comes from their
// file classes. A change to the preset format has to be made here by hand.
std::unique_ptr<juce::XmlElement> defaultInstrumentPreset()
{
    auto state = std::make_unique<juce::XmlElement> ("KTG_STATE");
    state->setAttribute ("Name", "Default");
    state->setAttribute ("Ver", "3.5.0");
    state->setAttribute ("Author", "Korvane");
    state->setAttribute ("Category", "Rock");
    state->setAttribute ("Dist", "Clean");
    state->setAttribute ("Type", "Lead");
    state->setAttribute ("Lib", "Finger");
    state->setAttribute ("Rating", 0);
    state->createNewChildElement ("Articulation")->setAttribute ("Value", "Sus");
    state->createNewChildElement ("Position")->setAttribute ("Value", 0);
    // Loading a preset replaces the whole controller map, and start-up loads
    // this one: it carries the default bindings (pitch wheel, modulation
    // wheel, volume, pan, hold pedal), or a fresh instance answers none.
    const struct { int row; const char* parameter; } bindings[] = {
        { 3, "M-Pitch Bend" }, { 4 + 1, "M-Vibrato" }, { 4 + 7, "M-Master Vol" }, { 4 + 10, "M-Pan" },
        { 4 + 64, "Hold Pedal Tog" },
    };
    // Rows count from 0 and the ID in the file from 1. MIDI controller n sits in row 4 + n, so the
    // hold pedal, controller 64, is row 68 and is written as ID 69; the pitch wheel in row 3
    // becomes ID 4.
    for (const auto& binding : bindings)
    {
        auto* control = state->createNewChildElement ("Control");
        control->setAttribute ("ID", binding.row + 1);
        control->setAttribute ("Parameter", binding.parameter);
    }
    state->createNewChildElement ("DBName")->setAttribute ("Value", "KGRTFg");
    state->createNewChildElement ("Tune-Path")->setAttribute ("Value", "");
    return state;
}
} // namespace

TEST (FactoryContent, ResourcesAreTheWritersOutput)
{
    expectResource (*defaultInstrumentPreset(), "Default.kgrtstate");
    expectResource (*KVChordBankFile::createXml (defaultBank()), "Default.chords");
    // The files are numbered from 1, the patterns from 0: defaultPattern (0) belongs to
    // Default_Pattern_1.strumseq.
    for (int i = 0; i < 8; ++i)
        expectResource (*KVPatternFile::createXml (defaultPattern (i)), "Default_Pattern_" + juce::String (i + 1) + ".strumseq");
    expectResource (*KVRiffFile::createXml (defaultRiff()), "Default.griff");
}

TEST (FactoryContent, FirstStartInstallsWhatIsMissingAndItLoads)
{
    // The folder must start out empty of earlier installs, or files left by another run could make
    // the checks below pass.
    TestFolders::resetMakerFolder();
    auto& info = LocalAppInfo::getInstance();
    const auto riffFile = juce::File (info.getRiffPath()).getChildFile ("Default.griff");
    riffFile.getParentDirectory().createDirectory();
    // The user's riff is in place before the install and differs from the factory riff, so
    // replacing it would show in the text.
    riffFile.replaceWithText ("<Riff Author=\"user\"/>");

    KVFirstStart::install();

    EXPECT_TRUE (juce::File (info.getPresetsPath()).getChildFile ("Default.kgrtstate").existsAsFile());
    EXPECT_EQ (riffFile.loadFileAsString(), "<Riff Author=\"user\"/>") << "a file the user has is never replaced";

    KVChordBankData bank;
    bank.folder = info.getChordPath();
    bank.name = "Default";
    ASSERT_TRUE (KVChordBankFile::load (bank));
    // The loaded slots are compared with the data authored above, which covers the whole way from
    // resource through installed file to reader.
    EXPECT_EQ (bank.slots, defaultBank().slots);

    for (int i = 0; i < 8; ++i)
    {
        KVPatternData pattern;
        pattern.folder = info.getPatternPath();
        // The installed patterns are called "Default 1" to "Default 8", while their resources are
        // called Default_Pattern_1 and so on.
        pattern.name = "Default " + juce::String (i + 1);
        ASSERT_TRUE (KVPatternFile::load (pattern)) << i;
        EXPECT_EQ (pattern.notes, defaultPattern (i).notes);
        EXPECT_FALSE (pattern.notes.empty());
    }

    // With the user's file gone, a second install has to supply the riff although everything else
    // is already there. This shows that the decision is made file by file.
    riffFile.deleteFile();
    KVFirstStart::install();
    KVRiffData riff;
    riff.folder = info.getRiffPath();
    riff.name = "Default";
    ASSERT_TRUE (KVRiffFile::load (riff));
    EXPECT_EQ (riff.strings, defaultRiff().strings);

    KVPresetManager presets (instrumentPreset, nullptr);
    // The size is asserted before the first entry is read, since indexing an empty list would be
    // undefined.
    ASSERT_EQ (presets.getPresetList().size(), 1u);
    EXPECT_EQ (presets.getPresetList()[0].name, "Default");
    EXPECT_EQ (presets.getPresetList()[0].dist, "Clean");
    KVPresetManager patterns (strumPatternPreset, nullptr);
    EXPECT_EQ (patterns.getPresetList().size(), 8u);
}

TEST (FactoryContent, FirstStartKnowsTheContentItInstallsAsItsOwn)
{
    // Each file first start installs must be listed among its versions, or
    // the next version could not bring it up to date: a changed factory file
    // needs its row (tools/factory-versions).
    juce::StringArray names { "Default_kgrtstate", "Default_chords", "Default_griff", "Welcome_gpx",
                              "Translation_EN_txt", "Translation_CN_txt" };
    // These are the resource names in the binary data, where the dot before the extension has
    // become an underscore.
    for (int i = 1; i <= 8; ++i)
        names.add ("Default_Pattern_" + juce::String (i) + "_strumseq");
    for (const auto& name : names)
    {
        int size = 0;
        const char* data = KGRTBinaryData::getNamedResource (name.toRawUTF8(), size);
        // An unknown name gives a null pointer. The test has to stop here, because the copies
        // below read from data.
        ASSERT_NE (data, nullptr) << name;
        EXPECT_TRUE (KVFactoryVersions::isFactoryVersion (name.toRawUTF8(), data, (size_t) size)) << name;

        // One byte changed, or one more, is the user's.
        juce::MemoryBlock edited (data, (size_t) size);
        // Exclusive-or with 0x20 flips one bit, so the byte is certain to differ from before. The
        // size stays the same, so comparing lengths would not be enough to notice the edit.
        edited[(size_t) size / 2] = (char) (edited[(size_t) size / 2] ^ 0x20);
        EXPECT_FALSE (KVFactoryVersions::isFactoryVersion (name.toRawUTF8(), edited.getData(), edited.getSize())) << name;
        juce::MemoryBlock longer (data, (size_t) size);
        // All the original bytes are still at the front, so this also covers a comparison that
        // stops at the factory version's length.
        longer.append (" ", 1);
        EXPECT_FALSE (KVFactoryVersions::isFactoryVersion (name.toRawUTF8(), longer.getData(), longer.getSize())) << name;
    }
    // Empty content is no factory version either, even under a name that has some.
    EXPECT_FALSE (KVFactoryVersions::isFactoryVersion ("Default_chords", "", 0));
}
