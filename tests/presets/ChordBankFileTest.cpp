/*
 * Checks how a chord bank becomes XML and a file, and how it is read back. One fixed bank feeds
 * the golden comparison, the round trip in memory and the save and load through a folder. The
 * remaining tests give the reader incomplete, out-of-range or broken documents and pin what it
 * falls back to, what it limits and which slots it leaves alone.
 */
#include "presets/KVChordBankFile.h"
#include "PresetTestUtils.h"
#include "shared/KVSharedTables.h"

using namespace presettest;

static KVChordBankData makeBank()
{
    KVChordBankData bank;
    bank.author = "Korvane";
    bank.category = 4;
    bank.key = 7;
    for (int s = 0; s < KVChordBankData::numSlots; ++s)
    {
        // The remainders spread different values over the slots, so a swapped slot or field shows
        // up. Slot 13 gets root 1, type 13, position 1 and frets { -1, 3, 2, 0, 1, 0 }.
        auto& slot = bank.slots[(size_t) s];
        slot.root = s % 12;
        slot.type = s % 30;
        slot.position = s % 4;
        slot.frets = { -1, s % 5, 2, 0, 1, 0 };
    }
    // The loop gave slot 5 type 5 and position 1; these two lines replace them so that the user
    // chord type also passes through writer and reader.
    bank.slots[5].type = userChordType;
    bank.slots[5].position = 3;
    return bank;
}

TEST (ChordBankFile, WritesTheGoldenDocument)
{
    expectGolden (*KVChordBankFile::createXml (makeBank()), "golden.chords");
}

TEST (ChordBankFile, GoldenFileReadsBack)
{
    // Reading the stored file notices a writer and reader that change together, which the round
    // trip alone would accept.
    auto document = KVUserFileXml::readFromFile (fixture ("golden.chords"));
    ASSERT_NE (document, nullptr);
    KVChordBankData read;
    KVChordBankFile::readXml (*document, read);
    EXPECT_EQ (read.slots, makeBank().slots);
    EXPECT_EQ (read.key, 7);
}

TEST (ChordBankFile, RoundTripGivesTheSameBank)
{
    const auto written = makeBank();
    auto element = parse (toText (*KVChordBankFile::createXml (written)));
    ASSERT_NE (element, nullptr);

    KVChordBankData read;
    // readXml returns the zero-based index of each slot the document named, so a complete bank
    // gives 24 entries.
    const auto named = KVChordBankFile::readXml (*element, read);
    EXPECT_EQ (named.size(), 24u);
    EXPECT_EQ (read.author, written.author);
    EXPECT_EQ (read.category, written.category);
    EXPECT_EQ (read.key, written.key);
    EXPECT_TRUE (read.saved);
    for (int s = 0; s < KVChordBankData::numSlots; ++s)
        EXPECT_EQ (read.slots[(size_t) s], written.slots[(size_t) s]) << "slot " << s;
}

TEST (ChordBankFile, FallbacksForMissingAndUnknownValues)
{
    auto element = parse ("<Chords Category=\"rock\" Key=\"Db\">"
                          "<Chord ID=\"2\" Root=\"H\" Type=\"maj\"><String ID=\"6\"/><String ID=\"1\" Fret=\"3\"/></Chord>"
                          "<Chord ID=\"3\" Root=\"A\" Type=\"min\" Pos=\"4\"/>"
                          "</Chords>");
    KVChordBankData bank;
    bank.author = "old";
    // The nines mark strings the document does not mention. String IDs count from the other end of
    // the array, index = 6 - ID: ID 6 without a Fret puts 0 at index 0, and ID 1 puts 3 at index
    // 5.
    bank.slots[1].frets = { 9, 9, 9, 9, 9, 9 };
    const auto before = bank.slots[0];
    const auto named = KVChordBankFile::readXml (*element, bank);

    // A missing author clears the old one, whereas a missing chord leaves its slot as it was.
    EXPECT_EQ (bank.author, "");
    EXPECT_EQ (bank.category, 12);
    EXPECT_EQ (bank.key, 11);
    EXPECT_EQ (named, (std::vector<int> { 1, 2 }));
    EXPECT_EQ (bank.slots[1].root, 0);
    EXPECT_EQ (bank.slots[1].type, 0);
    EXPECT_EQ (bank.slots[1].position, 0) << "Pos absent reads as 1";
    EXPECT_EQ (bank.slots[1].frets, (std::array<int, 6> { 0, 9, 9, 9, 9, 3 })) << "only named strings change; Fret absent reads 0";
    EXPECT_EQ (bank.slots[2].root, 9);
    EXPECT_EQ (bank.slots[2].type, 1);
    EXPECT_EQ (bank.slots[2].position, 3);
    EXPECT_EQ (bank.slots[0], before) << "slots not named stay";
}

TEST (ChordBankFile, OutOfRangeIdsFretsAndPositionsNeverEscapeTheBank)
{
    // The ID -2147483648 is the smallest 32-bit integer, so subtracting one before the range check
    // would overflow. The ID 99999999999 does not fit into 32 bits at all.
    auto element = parse ("<Chords>"
                          "<Chord ID=\"0\" Root=\"D\"/><Chord ID=\"25\" Root=\"D\"/><Chord Root=\"D\"/>"
                          "<Chord ID=\"-2147483648\" Root=\"D\"/><Chord ID=\"99999999999\" Root=\"D\"/>"
                          "<Chord ID=\"24\" Root=\"E\" Pos=\"7\"><String ID=\"0\" Fret=\"5\"/><String ID=\"7\" Fret=\"5\"/>"
                          "<String Fret=\"5\"/><String ID=\"3\" Fret=\"999\"/><String ID=\"2\" Fret=\"-40\"/></Chord>"
                          "<Chord ID=\"1\" Root=\"C\"/><Chord ID=\"1\" Root=\"G\"/>"
                          "</Chords>");
    KVChordBankData bank;
    const auto named = KVChordBankFile::readXml (*element, bank);
    // The indices come in document order with repeats kept: ID 24 gives 23, and the two chords
    // with ID 1 give 0 twice.
    EXPECT_EQ (named, (std::vector<int> { 23, 0, 0 }));
    // Pos 7 falls back to 0; it is not limited to the highest position.
    EXPECT_EQ (bank.slots[23].position, 0);
    EXPECT_EQ (bank.slots[23].frets, (std::array<int, 6> { -1, -1, -1, KVChordBankFile::maxFret, -1, -1 }));
    EXPECT_EQ (bank.slots[0].root, 7) << "the later of two chords with one ID decides";
}

TEST (ChordBankFile, SaveAndLoadByFolderAndName)
{
    const auto folder = freshFolder ("chords");
    auto bank = makeBank();
    bank.folder = folder.getFullPathName();
    bank.name = "My Bank";
    // Cleared first, so the check below shows that save itself sets the flag.
    bank.saved = false;
    ASSERT_TRUE (KVChordBankFile::save (bank));
    EXPECT_TRUE (bank.saved);
    EXPECT_TRUE (folder.getChildFile ("My Bank.chords").existsAsFile());

    KVChordBankData loaded;
    loaded.folder = bank.folder;
    loaded.name = bank.name;
    ASSERT_TRUE (KVChordBankFile::load (loaded));
    EXPECT_EQ (loaded.slots, bank.slots);
}

TEST (ChordBankFile, UnsafeNamesFailedSavesAndBrokenFiles)
{
    const auto folder = freshFolder ("chords-unsafe");
    auto bank = makeBank();
    bank.folder = folder.getFullPathName();

    for (const char* name : { "../escape", "a/b", "..", "", "x\\y" })
    {
        bank.name = name;
        // Reset for each name, because a failed save must leave the bank marked as unsaved.
        bank.saved = false;
        EXPECT_FALSE (KVChordBankFile::save (bank)) << name;
        EXPECT_FALSE (bank.saved) << name;
    }
    EXPECT_FALSE (folder.getParentDirectory().getChildFile ("escape.chords").exists());

    // The name is valid here, so the folder that does not exist is the only reason to fail.
    bank.folder = folder.getChildFile ("missing").getFullPathName();
    bank.name = "x";
    EXPECT_FALSE (KVChordBankFile::save (bank));
    EXPECT_FALSE (bank.saved);

    // The author is readable before the text breaks off. Expecting "kept" afterwards shows that a
    // failed load takes over nothing from the part that could be read.
    folder.getChildFile ("broken.chords").replaceWithText ("<Chords Author=\"x\"><Chord");
    KVChordBankData loaded;
    loaded.folder = folder.getFullPathName();
    loaded.name = "broken";
    loaded.author = "kept";
    EXPECT_FALSE (KVChordBankFile::load (loaded));
    EXPECT_EQ (loaded.author, "kept");
    loaded.name = "absent";
    EXPECT_FALSE (KVChordBankFile::load (loaded));
    EXPECT_EQ (loaded.author, "kept");
}
