/*
 * Prints what the tab loader makes of the files in the guitarpro test data folder, for a person to
 * read. Neither test asserts anything, so a file that fails to load shows its error text and the
 * test still passes.
 */
#include "tab/KVTabFileLoader.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>
#include <iostream>

TEST (TabDump, EveryFile)
{
    auto dir = TestFolders::getTestDataDir().getChildFile ("guitarpro");
    // A wildcard that replaces the default one: *.gp5 narrows the dump to names with that ending.
    const char* only = getenv ("KVTAB_ONLY");
    for (auto& f : dir.findChildFiles (juce::File::findFiles, false, only != nullptr ? only : "*.gp?"))
    {
        juce::String error;
        auto song = KVTabFileLoader::readFile (f, false, &error);
        std::cout << f.getFileName() << ": " << (song ? "ok" : error) ;
        if (song)
        {
            std::cout << " title=" << KVTabSong::shownText (song->title) << " tempo=" << song->tempo << " headers=" << song->measureHeaders.size();
            for (auto& t : song->tracks)
            {
                int notes = 0;
                // Sums over every voice of every beat: a beat whose voices hold 3 and 1 notes adds
                // 4.
                for (auto& m : t.measures) for (auto& b : m.beats) for (auto& v : b.voices) notes += (int) v.notes.size();
                std::cout << " [" << KVTabSong::shownText (t.name) << " s=" << t.strings.size() << " m=" << t.measures.size() << " n=" << notes << (t.percussion ? " perc" : "") << "]";
            }
        }
        std::cout << "\n";
    }
}

#include "tab/KVTabInput.h"
TEST (TabDump, Remaining)
{
    auto dir = TestFolders::getTestDataDir().getChildFile ("guitarpro");
    for (auto& f : dir.findChildFiles (juce::File::findFiles, false, "*.gp[345]"))
    {
        // Input and song are new for each file, so nothing carries over.
        KVTabInput in; in.openFile (f); KVTabSong song;
        KVTabFileLoader::readGuitarPro (in, song, false);
        std::cout << f.getFileName() << " left " << in.getRemaining() << "\n";
    }
}
