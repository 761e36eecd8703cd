// The default tab plays out of the box: the tab player sounds every note of
// "Welcome.gpx" on its written string and fret, in time with the host.

#include "../../tools/kgrt-make-welcome-tab/WelcomeTab.h"

#include "TabPlayerFixture.h"
#include "TabTestFiles.h"

#include <gtest/gtest.h>
#include <algorithm>

TEST (WelcomeTab, PlaysEveryNoteInTime)
{
    auto song = KVTabFileLoader::readFile (TestFolders::getSourceDir().getChildFile ("resources/factory/Welcome.gpx"), false);
    ASSERT_NE (song, nullptr);

    TabPlayerFixture f;
    ASSERT_TRUE (f.player.setSong (std::move (song)));
    f.start();
    const int quarter = 22050;
    f.run (quarter * 4 * (WelcomeTab::measureCount + 1));
    EXPECT_FALSE (f.player.isOn()) << "the song ends";

    // The instrument counts strings from the lowest, 0 to 5; a strum may
    // sound its chord in either order, so the notes are compared as a set.
    std::vector<std::pair<int, int>> written;
    for (auto& measure : WelcomeTab::measures())
        for (auto& beat : measure)
            for (auto& n : beat.notes)
                written.push_back ({ 6 - n.first, n.second });

    const auto on = f.control.notesOn();
    std::vector<std::pair<int, int>> played;
    for (auto& s : on)
        played.push_back ({ s.string, s.fret });
    std::sort (written.begin(), written.end());
    std::sort (played.begin(), played.end());
    EXPECT_EQ (played, written);

    // The first arpeggio starts at once, an eighth note apart; the final
    // chord falls on the first beat of the last bar.
    ASSERT_GE (on.size(), 8u);
    for (size_t k = 0; k < 8; ++k)
        EXPECT_NEAR (on[k].frame, (int) k * quarter / 2, 2) << k;
    EXPECT_NEAR (on.back().frame, (WelcomeTab::measureCount - 1) * 4 * quarter, quarter / 4);

    // A down strum runs from the lowest string up, an up strum back down.
    const auto firstStrum = std::find_if (on.begin(), on.end(), [&] (auto& s) { return s.frame >= 6 * 4 * quarter - 2; });
    ASSERT_GE (on.end() - firstStrum, 8);
    EXPECT_LT (firstStrum[0].string, firstStrum[3].string);
    EXPECT_GT (firstStrum[4 + 4].string, firstStrum[4 + 4 + 3].string) << "the third beat of bar 7 strums up";
}
