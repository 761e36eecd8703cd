// The default tab "Welcome.gpx": the committed file is the generator's
// output, the product's loader reads it as a playable guitar song, and first
// start installs it into the tab folder.

#include "../../tools/kgrt-make-welcome-tab/WelcomeTab.h"

#include "plugin/LocalAppInfo.h"
#include "presets/KVFirstStart.h"
#include "tab/KVGPXReader.h"
#include "TabTestFiles.h"

#include <KGRTBinaryData.h>
#include <gtest/gtest.h>

namespace
{
// Points into the source tree, so the tests that use it read the file as committed, not the copy
// compiled into the binary.
juce::File committedWelcome()
{
    return TestFolders::getSourceDir().getChildFile ("resources/factory/Welcome.gpx");
}

// Copies the resource out of the binary. JUCE looks it up by identifier, with the dot of the file
// name turned into an underscore. An unknown name gives nullptr and so an empty vector, which
// fails the comparison instead of reading through a null pointer.
std::vector<uint8_t> embeddedWelcome()
{
    int size = 0;
    const char* data = KGRTBinaryData::getNamedResource ("Welcome_gpx", size);
    if (data == nullptr)
        return {};
    return std::vector<uint8_t> (data, data + size);
}
}

TEST (WelcomeTab, CommittedAndEmbeddedFilesAreTheGeneratorsOutput)
{
    // One fresh run serves both comparisons, so the committed and the embedded copies are also
    // proved equal to each other. The generator must give the same bytes on every run for this to
    // hold.
    const auto fresh = WelcomeTab::file();
    EXPECT_EQ (TabTestFiles::bytesOf (committedWelcome()), fresh)
        << "regenerate with: kgrt-make-welcome-tab resources/factory/Welcome.gpx";
    EXPECT_EQ (embeddedWelcome(), fresh);
}

// Every file of the container is where its entry says: the product's
// reader finds each by name, whole.
TEST (WelcomeTab, ContainerHoldsTheScoreAndItsViewFiles)
{
    const auto bytes = WelcomeTab::file();
    // Asserted, not just expected: the lines below cut off these four bytes and count the sectors
    // from there.
    ASSERT_EQ (std::string (bytes.begin(), bytes.begin() + 4), "BCFS");
    EXPECT_EQ ((bytes.size() - 4) % WelcomeTab::sectorSize, 0u);
    // findFile takes the image without its four-byte mark, while extractDocument further down is
    // handed the whole file with the mark still on.
    const std::vector<uint8_t> image (bytes.begin() + 4, bytes.end());

    const auto score = WelcomeTab::scoreDocument();
    EXPECT_EQ (KVGPXReader::findFile (image, "score.gpif"), std::vector<uint8_t> (score.begin(), score.end()));
    EXPECT_EQ (KVGPXReader::extractDocument (bytes), std::vector<uint8_t> (score.begin(), score.end()));
    for (auto* name : { "misc.xml", "PartConfiguration", "LayoutConfiguration" })
        EXPECT_FALSE (KVGPXReader::findFile (image, name).empty()) << name;
}

TEST (WelcomeTab, LoadsAsOneStandardTunedGuitarTrack)
{
    juce::String error;
    const auto song = KVTabFileLoader::readFile (committedWelcome(), false, &error);
    // Everything below dereferences the song, so a failed load ends the test here and prints the
    // loader's own message.
    ASSERT_NE (song, nullptr) << error;

    EXPECT_EQ (KVTabSong::shownText (song->title), "Welcome");
    EXPECT_EQ (KVTabSong::shownText (song->artist), "Korvane");
    EXPECT_EQ (song->tempo, WelcomeTab::tempo);
    ASSERT_EQ (song->tracks.size(), 1u);
    EXPECT_EQ (KVTabFileLoader::findPlayableTrack (*song), 0);

    const auto& track = song->tracks[0];
    EXPECT_EQ (KVTabSong::shownText (track.name), "Guitar");
    std::vector<int> tuning;
    for (auto& s : track.strings)
        tuning.push_back (s.value);
    // MIDI note numbers from the highest string to the lowest: E4, B3, G3, D3, A2, E2.
    EXPECT_EQ (tuning, (std::vector<int> { 64, 59, 55, 50, 45, 40 }));
    ASSERT_EQ ((int) track.measures.size(), WelcomeTab::measureCount);

    // The generator's own bar list is the reference, so a changed tune needs no change in the loop
    // below.
    const auto written = WelcomeTab::measures();
    for (size_t m = 0; m < track.measures.size(); ++m)
    {
        SCOPED_TRACE (m);
        const auto& measure = track.measures[m];
        EXPECT_EQ (measure.header.timeSignature.numerator, 4);
        EXPECT_EQ (measure.header.timeSignature.denominator.value, 4);

        // Every note arrives on the string and fret it was written on, and
        // the beats fill their bar exactly.
        ASSERT_EQ (measure.beats.size(), written[m].size());
        int ticks = 0;
        for (size_t b = 0; b < measure.beats.size(); ++b)
        {
            const auto& beat = measure.beats[b];
            ticks += beat.getTicks();
            std::vector<std::pair<int, int>> notes;
            for (auto& n : beat.voices[0].notes)
                notes.push_back ({ n.string, n.value });
            EXPECT_EQ (notes, written[m][b].notes) << "beat " << b;
            // A null stroke in the written beat means its notes are picked. Such a beat must ring
            // on, which is checked on its first note.
            const bool strummed = written[m][b].stroke != nullptr;
            EXPECT_EQ (beat.effect.strokeDirection != 0, strummed) << "beat " << b;
            if (! strummed)
            {
                EXPECT_TRUE (beat.voices[0].notes[0].effect.letRing) << "beat " << b;
            }
        }
        // The beats' ticks must add up to the length the bar's own header gives, so a beat lost or
        // misread in its duration shows here.
        EXPECT_EQ (ticks, measure.header.getLength());
    }

    // A down strum and an up strum, read as the player expects them.
    EXPECT_EQ (track.measures[6].beats[0].effect.strokeDirection, 2);
    // Direction 2 is the down strum and 1 the up strum; 0 means no strum, as the loop above relies
    // on.
    EXPECT_EQ (track.measures[6].beats[2].effect.strokeDirection, 1);
    EXPECT_EQ (track.measures.back().beats[0].voices[0].notes.size(), 5u);
}

TEST (WelcomeTab, FirstStartInstallsItIntoTheTabFolder)
{
    // The reset comes before the install, so that a copy left by an earlier run cannot pass for a
    // new one.
    TestFolders::resetMakerFolder();
    KVFirstStart::install();

    const auto installed = juce::File (LocalAppInfo::getInstance().getTabPath()).getChildFile ("Welcome.gpx");
    ASSERT_TRUE (installed.existsAsFile());
    EXPECT_EQ (TabTestFiles::bytesOf (installed), WelcomeTab::file());
    // The installed copy itself is loaded, not the one in the source tree.
    EXPECT_NE (KVTabFileLoader::readFile (installed, false), nullptr);
}
