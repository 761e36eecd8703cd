/*
 * Feeds the tab loader cut, random, altered and hand-built damaged input, and checks that each
 * load either returns null or gives a song with the expected contents. The helpers build a GPX
 * container from the inside out: `imageWithEntry` lays a score into a sector image, and the tests
 * put the "BCFS" tag in front of it or pass it through `compressLiterally` for the "BCFZ" form.
 * Those bytes go to `KVGPXReader` directly or through `KVTabFileLoader::readData`, while the older
 * formats come from `makeGP3` or from real files. Some loops assert nothing about the result, so
 * there the load only has to return.
 */
#include "tab/KVGPXReader.h"
#include "TabTestFiles.h"

#include <gtest/gtest.h>
#include <random>

using namespace TabTestFiles;

namespace
{
// The pattern takes in gp3, gp4, gp5 and gpx alike. Sorting matters because the mutation test
// draws from one random sequence across all files: in another order, each file would get different
// changes. With an empty folder the loops over this list check nothing.
juce::Array<juce::File> realFiles()
{
    auto files = TestFolders::getTestDataDir().getChildFile ("guitarpro").findChildFiles (juce::File::findFiles, false, "*.gp?");
    files.sort();
    return files;
}

/** Bits written most significant first, as the GPX compressor reads them. */
struct BitWriter
{
    std::vector<uint8_t> bytes;
    // 8 means that no byte is open, so the first bit appends one. A byte left unfinished at the
    // end keeps zeros in its low bits.
    int used = 8;

    void bit (int b)
    {
        if (used == 8)
        {
            bytes.push_back (0);
            used = 0;
        }
        if (b)
            bytes.back() |= (uint8_t) (0x80 >> used);
        ++used;
    }
    void highFirst (int value, int count) { for (int i = count - 1; i >= 0; --i) bit ((value >> i) & 1); }
    // Same bits in the opposite order: the value 1 in two bits is written 1, 0 here but 0, 1 by
    // `highFirst`. The format mixes both orders, so the choice at each call matters.
    void lowFirst (int value, int count) { for (int i = 0; i < count; ++i) bit ((value >> i) & 1); }
};

/** A "BCFZ" file holding the given image as literal runs only. */
std::vector<uint8_t> compressLiterally (const std::vector<uint8_t>& image)
{
    // The inner "BCFS" tag is part of the compressed data and counts towards the length in the
    // header.
    std::vector<uint8_t> data { 'B', 'C', 'F', 'S' };
    data.insert (data.end(), image.begin(), image.end());

    // Each run is a 0 flag, a two-bit count and then up to three whole bytes. A three-sector image
    // gives 12288 + 4 = 12292 bytes, which makes 4097 full runs and a last run of one byte.
    BitWriter w;
    for (size_t i = 0; i < data.size(); i += 3)
    {
        const int n = (int) std::min<size_t> (3, data.size() - i);
        w.bit (0);
        w.lowFirst (n, 2);
        for (int k = 0; k < n; ++k)
            w.highFirst (data[i + (size_t) k], 8);
    }
    std::vector<uint8_t> file { 'B', 'C', 'F', 'Z' };
    // The unpacked length goes in lowest byte first: 12292 is 0x3004, stored as 04 30 00 00.
    for (int i = 0; i < 4; ++i)
        file.push_back ((uint8_t) (data.size() >> (8 * i)));
    file.insert (file.end(), w.bytes.begin(), w.bytes.end());
    return file;
}

// Writes four bytes in place, lowest first, so `at + 4` must lie within the image. The cast to
// unsigned makes the shifts well defined for negative numbers: -7 becomes F9 FF FF FF.
void putInt (std::vector<uint8_t>& image, size_t at, int32_t v)
{
    for (size_t i = 0; i < 4; ++i)
        image[at + i] = (uint8_t) ((uint32_t) v >> (8 * i));
}

/** A sector image with one file entry in sector 1 whose data lies in the given sectors. */
std::vector<uint8_t> imageWithEntry (const std::string& name, const std::string& content, std::vector<int32_t> sectors, size_t sectorCount)
{
    // Within sector 1 the entry has its type at 0, the name at 4, the size at 140 and the sector
    // list from 148. The zero fill ends the name and also puts a 0 after the last sector number,
    // even when the caller's list has none.
    std::vector<uint8_t> image (sectorCount * 4096, 0);
    putInt (image, 4096, 2);
    std::copy (name.begin(), name.end(), image.begin() + 4096 + 4);
    putInt (image, 4096 + 140, (int32_t) content.size());
    for (size_t i = 0; i < sectors.size(); ++i)
        putInt (image, 4096 + 148 + 4 * i, sectors[i]);
    // The content is copied in one piece from the first listed sector, whatever the later ones
    // say, so it must fit between there and the end of the image. A first sector outside the image
    // gets no content, which lets the tests list bad numbers without this helper writing out of
    // bounds.
    if (! sectors.empty() && sectors[0] > 0 && (size_t) sectors[0] < sectorCount)
        std::copy (content.begin(), content.end(), image.begin() + (long) sectors[0] * 4096);
    return image;
}

// The smallest score with one note: every list holds a single element with id 0, and the
// references lead from bar to voice, beat, note and rhythm. It must stay under 4096 bytes, because
// the tests give it one sector.
const std::string tinyScore =
    "<GPIF><Score><Title>Tiny</Title></Score>"
    "<Tracks><Track id=\"0\"><Name>Gtr</Name><Properties><Property name=\"Tuning\"><Pitches>40 45 50 55 59 64</Pitches></Property></Properties></Track></Tracks>"
    "<MasterBars><MasterBar><Time>4/4</Time></MasterBar></MasterBars>"
    "<Bars><Bar id=\"0\"><Voices>0 -1 -1 -1</Voices></Bar></Bars>"
    "<Voices><Voice id=\"0\"><Beats>0</Beats></Voice></Voices>"
    "<Beats><Beat id=\"0\"><Rhythm ref=\"0\"/><Notes>0</Notes></Beat></Beats>"
    "<Notes><Note id=\"0\"><Properties><Property name=\"String\"><String>5</String></Property>"
    "<Property name=\"Fret\"><Fret>7</Fret></Property></Properties></Note></Notes>"
    "<Rhythms><Rhythm id=\"0\"><NoteValue>Whole</NoteValue></Rhythm></Rhythms></GPIF>";
}

// A file cut anywhere must be refused or read, never crash, hang or run past
// its end; a Guitar Pro file that lost data it needs must be refused.
TEST (TabHostileInput, EveryRealFileCutAtManyPositions)
{
    for (auto& f : realFiles())
    {
        SCOPED_TRACE (f.getFileName().toStdString());
        const auto bytes = bytesOf (f);
        const bool gpx = f.getFileExtension() == ".gpx";
        // Limits the work to about 800 cuts a file: 80000 bytes are cut every 100 bytes, while a
        // file under 1600 bytes is cut at every position.
        const size_t step = juce::jmax ((size_t) 1, bytes.size() / 800);
        for (size_t cut = 0; cut < bytes.size(); cut += step)
        {
            std::vector<uint8_t> part (bytes.begin(), bytes.begin() + (long) cut);
            auto song = KVTabFileLoader::readData (part, f.getFileName(), false);
            // A cut that drops four bytes or fewer may go either way, and so may any cut of a gpx
            // file; those loads only have to return.
            if (! gpx && cut + 4 < bytes.size())
                EXPECT_EQ (song, nullptr) << "cut at " << cut;
        }
    }
}

TEST (TabHostileInput, RandomBytesAndMutatedFilesAreRefusedSafely)
{
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random (1234);
    // The literals are split after "\x18" because a hex escape takes every hex digit that follows,
    // and the F of FICHIER would become part of it. 0x18 is 24, the length of the version text.
    const char* prefixes[] = { "\x18" "FICHIER GUITAR PRO v3.00", "\x18" "FICHIER GUITAR PRO v4.06", "\x18" "FICHIER GUITAR PRO v5.00",
                               "\x18" "FICHIER GUITAR PRO v5.10", "BCFZ", "BCFS" };
    for (int round = 0; round < 600; ++round)
    {
        std::string prefix = prefixes[round % 6];
        std::vector<uint8_t> data (prefix.begin(), prefix.end());
        // Pads the length byte and 24 characters, 25 bytes in all, to the 31 bytes of the version
        // field, so the random bytes begin after it.
        if (prefix[0] == '\x18')
            data.resize (31, 0);
        const size_t length = random() % 5000;
        for (size_t i = 0; i < length; ++i)
            data.push_back ((uint8_t) random());
        const bool gpx = prefix[0] == 'B';
        KVTabFileLoader::readData (data, gpx ? "r.gpx" : "r.gp5", false);
    }

    for (auto& f : realFiles())
    {
        const auto original = bytesOf (f);
        for (int round = 0; round < 60; ++round)
        {
            auto data = original;
            const int flips = 1 + (int) (random() % 4);
            // Changes start at offset 32, which leaves the version text intact and lets the load
            // get past it. The files must therefore be longer than 32 bytes.
            for (int k = 0; k < flips; ++k)
                data[32 + random() % (data.size() - 32)] = (uint8_t) random();
            KVTabFileLoader::readData (data, f.getFileName(), false);
        }
    }
}

TEST (TabHostileInput, HugeCountsAreRefusedWithoutAllocating)
{
    auto withCounts = [] (int measures, int tracks) {
        GP3Options o;
        o.measureCount = measures;
        o.trackCount = tracks;
        return KVTabFileLoader::readData (makeGP3 (o), "h.gp3", false);
    };
    // The plain file must load, otherwise the refusals below could have another cause than the
    // count.
    EXPECT_NE (withCounts (1, 1), nullptr);
    EXPECT_EQ (withCounts (0x7fffffff, 1), nullptr);
    EXPECT_EQ (withCounts (1, 0x7fffffff), nullptr);
    EXPECT_EQ (withCounts (-5, 1), nullptr);

    GP3Options beats;
    beats.beatCount = 501;
    EXPECT_EQ (KVTabFileLoader::readData (makeGP3 (beats), "b.gp3", false), nullptr);
    beats.beatCount = 500;
    EXPECT_NE (KVTabFileLoader::readData (makeGP3 (beats), "b.gp3", false), nullptr);

    GP3Options strings;
    strings.stringCount = 0x7fffffff;   // only seven tunings exist: taken as seven strings
    auto song = KVTabFileLoader::readData (makeGP3 (strings), "s.gp3", false);
    EXPECT_EQ (song, nullptr);   // a seven-string guitar is no playable track
}

TEST (TabHostileInput, NoteValuesOfZeroNeverDivideByZero)
{
    // Both bytes are accepted and give note value 0, whose length must come out as 0 ticks; byte 7
    // below is refused outright.
    for (int durationByte : { -3, -4 })
    {
        GP3Options o;
        o.durationByte = durationByte;
        o.beatCount = 3;
        auto song = KVTabFileLoader::readData (makeGP3 (o), "z.gp3", false);
        ASSERT_NE (song, nullptr);
        auto& beats = song->tracks[0].measures[0].beats;
        EXPECT_EQ (beats[0].voices[0].duration.value, 0);
        EXPECT_EQ (beats[0].getTicks(), 0);
    }
    GP3Options bad;
    bad.durationByte = 7;
    EXPECT_EQ (KVTabFileLoader::readData (makeGP3 (bad), "z.gp3", false), nullptr);
}

TEST (TabHostileInput, StoredAndCompressedContainersYieldTheSameDocument)
{
    const auto image = imageWithEntry ("score.gpif", tinyScore, { 2, 0 }, 3);
    std::vector<uint8_t> stored { 'B', 'C', 'F', 'S' };
    stored.insert (stored.end(), image.begin(), image.end());

    const auto fromStored = KVGPXReader::extractDocument (stored);
    const auto fromCompressed = KVGPXReader::extractDocument (compressLiterally (image));
    // Compared with the known text first, since two equally wrong or empty results would satisfy
    // the next check alone.
    EXPECT_EQ (std::string (fromStored.begin(), fromStored.end()), tinyScore);
    EXPECT_EQ (fromStored, fromCompressed);

    auto song = KVTabFileLoader::readData (stored, "tiny.gpx", false);
    ASSERT_NE (song, nullptr);
    EXPECT_EQ (KVTabSong::shownText (song->title), "Tiny");
    // The document counts strings from 0 at the lowest, the song from 1 at the highest: 5 of six
    // strings becomes 6 - 5 = 1.
    EXPECT_EQ (song->tracks[0].measures[0].beats[0].voices[0].notes[0].string, 1);
    EXPECT_EQ (song->tracks[0].measures[0].beats[0].voices[0].notes[0].value, 7);
}

TEST (TabHostileInput, DamagedContainersEndSafely)
{
    // Name in another letter case, sectors out of range, a list pointing back
    // to its own entry, a huge size: none of them reads outside the image.
    struct Case { std::string name; std::vector<int32_t> sectors; bool found; };
    // The name must match exactly, and a bad first sector yields nothing even when sector 2
    // follows it. In the last two cases sector 2 already holds the whole text, so repeated sectors
    // still leave a document; only its presence is checked, not its contents.
    const Case cases[] = {
        { "Score.gpif", { 2, 0 }, false },
        { "score.gpif", { 99999, 0 }, false },
        { "score.gpif", { -7, 2, 0 }, false },
        { "score.gpif", { 2, 1, 1, 0 }, true },
        { "score.gpif", { 2, 2, 2 }, true },
    };
    for (auto& c : cases)
    {
        auto image = imageWithEntry (c.name, tinyScore, c.sectors, 3);
        std::vector<uint8_t> stored { 'B', 'C', 'F', 'S' };
        stored.insert (stored.end(), image.begin(), image.end());
        const auto document = KVGPXReader::extractDocument (stored);
        EXPECT_EQ (! document.empty(), c.found) << c.name;
    }

    auto huge = imageWithEntry ("score.gpif", tinyScore, { 2, 0 }, 3);
    // Overwrites the entry's size field. `findFile` takes the image without its tag, and its
    // result may not exceed the 12288 bytes that exist.
    putInt (huge, 4096 + 140, 0x7fffffff);
    EXPECT_LE (KVGPXReader::findFile (huge, "score.gpif").size(), huge.size());

    // A back-reference before the start of the image, and a length claim far
    // beyond what the stream holds.
    BitWriter w;
    // Flag 1 starts a back-reference: a field width of 4, then distance and length, both 9, in
    // four bits each. Nothing has been unpacked yet, so a distance of 9 points before the start.
    // The 13 bits fill two bytes, A4 C8, after a claimed length of 100.
    w.bit (1);
    w.highFirst (4, 4);
    w.lowFirst (9, 4);
    w.lowFirst (9, 4);
    std::vector<uint8_t> stream { 100, 0, 0, 0 };
    stream.insert (stream.end(), w.bytes.begin(), w.bytes.end());
    EXPECT_TRUE (KVGPXReader::decompress (stream.data(), stream.size()).empty());

    std::vector<uint8_t> greedy { 'B', 'C', 'F', 'Z', 0xff, 0xff, 0xff, 0x7f, 0x00 };
    EXPECT_EQ (KVTabFileLoader::readData (greedy, "g.gpx", false), nullptr);

    // These are the first bytes of a ZIP archive; the .gpx name does not make up for the wrong
    // tag.
    std::vector<uint8_t> otherTag { 'P', 'K', 3, 4, 0, 0 };
    EXPECT_EQ (KVTabFileLoader::readData (otherTag, "z.gpx", false), nullptr);
}

TEST (TabHostileInput, HostileScoreDocumentsAreRefusedOrReadSafely)
{
    const std::string documents[] = {
        "",
        "<GPIF>",
        "<GPIF><Bars><Bar><Voices>0</Voices></Bar></Bars><Tracks><Track/></Tracks></GPIF>",
        "<GPIF><Tracks><Track><Properties><Property name=\"Tuning\"/><Property name=\"CapoFret\"/></Properties></Track></Tracks>"
        "<MasterBars><MasterBar><Section/><Time/></MasterBar></MasterBars><Bars><Bar/><Bar><Voices>-1</Voices></Bar></Bars>"
        "<Beats><Beat><Properties><Property name=\"WhammyBarMiddleValue\"/><Property name=\"Brush\"/></Properties></Beat></Beats>"
        "<Notes><Note><Properties><Property name=\"Slide\"/><Property name=\"BendOriginValue\"/></Properties><Trill/></Note></Notes>"
        "<Rhythms><Rhythm><PrimaryTuplet/></Rhythm></Rhythms></GPIF>",
    };
    for (auto& d : documents)
    {
        KVTabSong song;
        // A new reader for each document, so nothing carries over from the one before.
        KVGPXReader (false).parseSong (std::vector<uint8_t> (d.begin(), d.end()), song);
        // Whatever was read, each track must have one measure per header. A document that gives no
        // tracks passes by returning.
        for (auto& t : song.tracks)
            EXPECT_EQ (t.measures.size(), song.measureHeaders.size());
    }
}
