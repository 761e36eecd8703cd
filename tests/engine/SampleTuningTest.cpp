/*
 * Exercises saving and loading of per-take tuning and gain as XML through the shared sample pool.
 * A test writes a small fixture database, registers it with the pool, then saves takes to a file
 * or loads a handwritten one, and reads the result from the XML or from the takes' info. The pool
 * is a singleton that outlives a test, so the tests use distinct database names and remove them at
 * the end.
 */
#include "SamplePoolFixture.h"

#include <gtest/gtest.h>

using namespace samplepool_test;

namespace
{
KVSamplePool& pool() { return *KVSamplePool::getInstance(); }

// Two takes share note 40 and layer 0 and differ in tune: getSample finds 5 at cycle 0 and -5 at
// cycle 1. The tests rely on these starting values.
void writeTunable (const std::string& name)
{
    FixtureDB db (name);
    db.addGroup (84, "Sus");
    db.addCycle (1, 84, 40, 0);
    db.addSample ("Sus", 1, 1, db.addRecord (100)).tune = 5;
    db.addSample ("Sus", 1, 2, db.addRecord (100)).tune = -5;
    db.write();
}

juce::File tuningFile (const juce::String& name, const juce::String& text)
{
    auto file = instrumentFolder().getChildFile (name);
    file.replaceWithText (text);
    return file;
}

// The root tag is a parameter so that tests can vary its case or pass a wrong one.
juce::String tuningText (const juce::String& root, const juce::String& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + "><AuthorInfo Name=\"t\"/><SampleInfo>" + entries
           + "</SampleInfo></" + root + ">";
}

// Tune and gain are strings so that malformed values such as "sharp" or "nan" can be written. The
// fixed root note 40 and layer 0 match the takes of writeTunable.
juce::String entry (const juce::String& db, const juce::String& articulation, int cycle, const juce::String& tune,
                    const juce::String& gain)
{
    return "<sample ID=\"1\" DBName=\"" + db + "\" Articulation=\"" + articulation + "\" RootNote=\"40\" VelLayer=\"0\" Cycle=\""
           + juce::String (cycle) + "\" Tune=\"" + tune + "\" Gain=\"" + gain + "\"/>";
}

std::string path (const juce::File& f) { return f.getFullPathName().toStdString(); }
} // namespace

TEST (SampleTuning, SaveWritesTheTakesInOrder)
{
    writeTunable ("TuneSave");
    ASSERT_EQ (pool().addDB ("TuneSave", 64), 0);
    auto* first = pool().getSample ("TuneSave", "Sus", 40, 0, 0);
    auto* second = pool().getSample ("TuneSave", "Sus", 40, 0, 1);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    const auto file = instrumentFolder().getChildFile ("Tune_Save.TuneSave");
    ASSERT_TRUE (pool().saveTuning ({ first, second }, path (file), "Me"));

    // Line endings are checked on the raw text, because the parsed tree no longer shows them.
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_TRUE (text.contains ("\r\n"));
    auto root = juce::parseXML (file);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "Infos");
    ASSERT_EQ (root->getNumChildElements(), 2);
    EXPECT_EQ (root->getChildElement (0)->getTagName(), "AuthorInfo");
    EXPECT_EQ (root->getChildElement (0)->getStringAttribute ("Name"), "Me");
    auto* samples = root->getChildElement (1);
    EXPECT_EQ (samples->getTagName(), "SampleInfo");
    ASSERT_EQ (samples->getNumChildElements(), 2);

    const juce::StringArray order { "ID", "DBName", "Articulation", "RootNote", "VelLayer", "Cycle", "Tune", "Gain" };
    // The second element must be the second take passed in, hence cycle 1 with tune -5.
    auto* e = samples->getChildElement (1);
    ASSERT_EQ (e->getNumAttributes(), order.size());
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ (e->getAttributeName (i), order[i]);
    EXPECT_EQ (e->getStringAttribute ("DBName"), "TuneSave");
    EXPECT_EQ (e->getStringAttribute ("Articulation"), "Sus");
    EXPECT_EQ (e->getIntAttribute ("Cycle"), 1);
    EXPECT_EQ (e->getIntAttribute ("Tune"), -5);

    EXPECT_FALSE (pool().saveTuning ({ first }, path (instrumentFolder()), "Me")) << "a folder is no file";
    pool().removeDB ("TuneSave");
}

TEST (SampleTuning, LoadAppliesToTheDatabaseAndItsCompanions)
{
    writeTunable ("TuneLoad");
    writeTunable ("TuneLoadCom1");
    ASSERT_EQ (pool().addDB ("TuneLoad", 64), 0);
    ASSERT_EQ (pool().addDB ("TuneLoadCom1", 64), 0);

    // The entry names only the main database, yet its Com1 companion must change too. The
    // upper-case root must be accepted like "Infos".
    const auto file = tuningFile ("Tune_A.TuneLoad", tuningText ("INFOS", entry ("TuneLoad", "Sus", 1, "-30", "0.75")));
    // The second pass shows that values are set, not added: tune stays -30 instead of drifting to
    // -60.
    for (int pass = 0; pass < 2; ++pass)
    {
        ASSERT_TRUE (pool().loadTuning (path (file)));
        for (auto* db : { "TuneLoad", "TuneLoadCom1" })
        {
            auto* take = pool().getSample (db, "Sus", 40, 0, 1);
            ASSERT_NE (take, nullptr);
            EXPECT_EQ (take->info.tune, -30) << db;
            EXPECT_FLOAT_EQ (take->info.gain, 0.75f) << db;
            EXPECT_EQ (pool().getSample (db, "Sus", 40, 0, 0)->info.tune, 5) << db << ": other take unchanged";
        }
    }
    pool().removeDB ("TuneLoad");
    pool().removeDB ("TuneLoadCom1");
}

TEST (SampleTuning, BadFilesChangeNothing)
{
    writeTunable ("TuneBad");
    ASSERT_EQ (pool().addDB ("TuneBad", 64), 0);
    auto* take = pool().getSample ("TuneBad", "Sus", 40, 0, 0);
    ASSERT_NE (take, nullptr);

    // The result tells a rejected file from one with nothing to apply: an unknown articulation or
    // absent SampleInfo still returns true. In the mixed case the valid first entry targets the
    // observed take, so a tune still at 5 proves that one bad entry blocks the whole file.
    const struct { const char* what; juce::String text; bool result; } cases[] = {
        { "other root", tuningText ("Presets", entry ("TuneBad", "Sus", 0, "7", "0.5")), false },
        { "not XML", "not a tuning", false },
        { "unknown articulation", tuningText ("Infos", entry ("TuneBad", "Nope", 0, "7", "0.5")), true },
        { "non-numeric tune", tuningText ("Infos", entry ("TuneBad", "Sus", 0, "sharp", "0.5")), false },
        { "tune out of range", tuningText ("Infos", entry ("TuneBad", "Sus", 0, "99999", "0.5")), false },
        { "negative gain", tuningText ("Infos", entry ("TuneBad", "Sus", 0, "7", "-1")), false },
        { "gain not a number", tuningText ("Infos", entry ("TuneBad", "Sus", 0, "7", "nan")), false },
        { "huge gain", tuningText ("Infos", entry ("TuneBad", "Sus", 0, "7", "1e30")), false },
        { "one bad entry among good ones",
          tuningText ("Infos", entry ("TuneBad", "Sus", 0, "7", "0.5") + entry ("TuneBad", "Sus", 1, "x", "0.5")), false },
        { "no SampleInfo", "<Infos><AuthorInfo Name=\"a\"/></Infos>", true },
    };
    // The same take is checked after every load, so a value that slipped through would also fail
    // the later cases.
    for (const auto& c : cases)
    {
        const auto file = tuningFile ("Tune_Bad.TuneBad", c.text);
        EXPECT_EQ (pool().loadTuning (path (file)), c.result) << c.what;
        EXPECT_EQ (take->info.tune, 5) << c.what;
        EXPECT_FLOAT_EQ (take->info.gain, 1.0f) << c.what;
    }
    EXPECT_FALSE (pool().loadTuning (path (instrumentFolder().getChildFile ("missing.tune"))));
    pool().removeDB ("TuneBad");
}
