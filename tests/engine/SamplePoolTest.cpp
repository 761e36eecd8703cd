/*
 * Tests the sample pool from outside: databases are written to disk with FixtureDB, loaded with
 * addDB, queried through findSample, getSample and getGroupByName, and released with removeDB. The
 * pool is one object for the whole process and counts users per database name, so the tests drop
 * what they loaded and compare memory with a reading taken beforehand rather than with zero.
 * Covered are the choice of layer and take, the values read from a configuration, failed and
 * cancelled loads, lookups during loading, and the sharing and lifetime of preloaded frames. A
 * database must be written before it is added, since write finishes the packed file as well as the
 * configuration.
 */
#include "SamplePoolFixture.h"

#include "engine/KVDBConfigReader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/resource.h>
#include <set>
#include <thread>

using namespace samplepool_test;

namespace
{
KVSamplePool& pool() { return *KVSamplePool::getInstance(); }

/** Removes a database however often it was added. */
void drop (const std::string& name)
{
    // One removeDB takes back one addDB, so the count has to reach 0 before the database is really
    // gone. A name that is not loaded ends the loop at once.
    while (pool().getUseCount (name) > 0)
        pool().removeDB (name);
}

/** Group 84 "Sus" with cycles at note 40 for the given layers, each with the given number of takes. */
void writeLayeredDB (const std::string& name, int layers, int takes)
{
    FixtureDB db (name);
    db.addGroup (84, "Sus");
    for (int layer = 0; layer < layers; ++layer)
    {
        // Cycle ids start at 1 while layers start at 0, so layer 0 is cycle 1. The range 40 to 44
        // is wider than one note so that a test can ask for a note inside it.
        db.addCycle (layer + 1, 84, 40, layer, 44);
        for (int take = 1; take <= takes; ++take)
        {
            auto& s = db.addSample ("Sus", layer + 1, take, db.addRecord (200), 40, layer);
            s.velLayer = layer;
        }
    }
    db.write();
}

// Counts from 0, whereas addSample counts takes from 1; -1 stands for no sample, so a failed
// lookup cannot pass for the first take.
int takeOf (KVSample* s) { return s == nullptr ? -1 : s->info.cycleIndex; }
int layerOf (KVSample* s) { return s == nullptr ? -1 : s->info.velLayer; }
} // namespace

TEST (SamplePool, VelocityChoosesTheLayer)
{
    writeLayeredDB ("LayersThree", 3, 1);
    writeLayeredDB ("LayersTwo", 2, 1);
    ASSERT_EQ (pool().addDB ("LayersThree", 256), 0);
    ASSERT_EQ (pool().addDB ("LayersTwo", 256), 0);

    // A velocity must be above a split to reach the louder side: with splits 100 and 60, 101 gives
    // layer 0, 100 gives layer 1 and 30 gives layer 2. With two layers 80 is compared with 60
    // alone and gives layer 0. Without splits the answer is layer 0 whatever the velocity.
    const struct { const char* db; std::vector<int> splits; int velocity; int layer; } cases[] = {
        { "LayersThree", { 100, 60 }, 101, 0 },
        { "LayersThree", { 100, 60 }, 100, 1 },
        { "LayersThree", { 100, 60 }, 80, 1 },
        { "LayersThree", { 100, 60 }, 30, 2 },
        { "LayersThree", {}, 30, 0 },
        { "LayersTwo", { 100, 60 }, 80, 0 },    // the second split decides
        { "LayersTwo", { 100, 60 }, 60, 1 },
        { "LayersTwo", { 100, 60 }, 61, 0 },
        { "LayersTwo", { 100 }, 30, 1 },        // a single split decides as usual
        { "LayersTwo", { 100 }, 101, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (layerOf (find (c.db, 84, 40, c.velocity, c.splits)), c.layer) << c.db << " velocity " << c.velocity;

    // A forced layer replaces the choice.
    KVGroup* group = nullptr;
    int counter = 0;
    // Velocity 127 would choose layer 0 here, so getting layer 2 shows that the last argument
    // wins. The lookup also hands back the group it found.
    auto* forced = pool().findSample ("LayersThree", 84, 40, 127, { 100, 60 }, group, 0, counter, false, nullptr, 2);
    EXPECT_EQ (layerOf (forced), 2);
    ASSERT_NE (group, nullptr);
    EXPECT_EQ (group->name, "Sus");

    // Only a cycle's left note finds a sample, even inside its range; other groups find nothing.
    EXPECT_EQ (find ("LayersThree", 84, 42, 127, { 100, 60 }), nullptr);
    EXPECT_EQ (find ("LayersThree", 83, 40, 127, { 100, 60 }), nullptr);
    EXPECT_EQ (find ("Unloaded", 84, 40, 127, { 100, 60 }), nullptr);

    drop ("LayersThree");
    drop ("LayersTwo");
}

// The helper find passes a fresh counter each time, so in this mode the position in the rotation
// has to be kept by the pool between lookups.
TEST (SamplePool, RoundRobinRotatesAndResets)
{
    writeLayeredDB ("RoundRobin", 1, 3);
    writeLayeredDB ("RoundRobinTwo", 1, 2);
    ASSERT_EQ (pool().addDB ("RoundRobin", 256), 0);
    ASSERT_EQ (pool().addDB ("RoundRobinTwo", 256), 0);

    std::vector<int> played;
    for (int i = 0; i < 9; ++i)
        played.push_back (takeOf (find ("RoundRobin", 84, 40, 100)));
    // Each round of three starts one take later than the round before: 0 1 2, then 1 2 0, then 2 0
    // 1. No take is heard twice running where two rounds meet.
    EXPECT_EQ (played, (std::vector<int> { 0, 1, 2, 1, 2, 0, 2, 0, 1 }));

    pool().resetCycle();
    played.clear();
    for (int i = 0; i < 3; ++i)
        played.push_back (takeOf (find ("RoundRobin", 84, 40, 100)));
    EXPECT_EQ (played, (std::vector<int> { 0, 1, 2 }));

    played.clear();
    for (int i = 0; i < 4; ++i)
        played.push_back (takeOf (find ("RoundRobinTwo", 84, 40, 100)));
    // Two takes simply alternate. Shifting the start as with three would give 0 1 1 0, a repeat at
    // the seam.
    EXPECT_EQ (played, (std::vector<int> { 0, 1, 0, 1 }));

    drop ("RoundRobin");
    drop ("RoundRobinTwo");
}

TEST (SamplePool, RandomModeNeverRepeatsAndCompanionsFollowTheMainTake)
{
    writeLayeredDB ("RandomThree", 1, 3);
    writeLayeredDB ("RandomOne", 1, 1);
    writeLayeredDB ("RandomThreeCom1", 1, 3);
    for (auto* name : { "RandomThree", "RandomOne", "RandomThreeCom1" })
        ASSERT_EQ (pool().addDB (name, 256), 0) << name;

    // No take has index -1, so the first draw passes the comparison.
    int previous = -1;
    std::set<int> seen;
    for (int i = 0; i < 60; ++i)
    {
        const int take = takeOf (find ("RandomThree", 84, 40, 100, {}, 2));
        EXPECT_NE (take, previous);
        seen.insert (take);
        previous = take;
    }
    EXPECT_EQ (seen.size(), 3u);
    // With a single take there is nothing else to choose, so the rule against repeats has to give
    // way instead of finding nothing.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (takeOf (find ("RandomOne", 84, 40, 100, {}, 2)), 0);

    KVGroup* group = nullptr;
    int counter = 0;
    auto* main = find ("RandomThree", 84, 40, 100);
    // Asked three times with the same main take, to show that a companion follows it and does not
    // rotate by itself.
    for (int i = 0; i < 3; ++i)
    {
        auto* extra = pool().findSample ("RandomThreeCom1", 84, 40, 100, {}, group, 0, counter, false, main, -1);
        EXPECT_EQ (takeOf (extra), takeOf (main));
    }
    // The doubling complement plays two takes on from the main take.
    auto* complement = pool().findSample ("RandomThree", 84, 40, 100, {}, group, 0, counter, true, main, -1);
    // The sum wraps round the three takes: main 0 gives 2, main 1 gives 0 and main 2 gives 1.
    EXPECT_EQ (takeOf (complement), (takeOf (main) + 2) % 3);

    drop ("RandomThree");
    drop ("RandomOne");
    drop ("RandomThreeCom1");
}

TEST (SamplePool, DatabasesAreCountedByNameAndFreedByTheLastUser)
{
    writeLayeredDB ("Counted", 1, 1);
    const float before = KVSamplePool::memoryUsage_;
    ASSERT_EQ (pool().addDB ("Counted", 256), 0);
    EXPECT_GT (KVSamplePool::memoryUsage_, before);

    // A second add reads nothing: it works even with the file gone.
    samplepool_test::instrumentFolder().getChildFile ("Counted_DBConfig.cf").deleteFile();
    // Were the configuration read again, this would return the code for a missing one instead of
    // 0.
    EXPECT_EQ (pool().addDB ("Counted", 256), 0);
    EXPECT_EQ (pool().getUseCount ("Counted"), 2);

    pool().removeDB ("Counted");
    EXPECT_EQ (pool().getUseCount ("Counted"), 1);
    // One user is left, so the first removal must not have freed the takes.
    EXPECT_NE (find ("Counted", 84, 40, 100), nullptr);

    pool().removeDB ("Counted");
    EXPECT_EQ (pool().getUseCount ("Counted"), 0);
    EXPECT_EQ (find ("Counted", 84, 40, 100), nullptr);
    EXPECT_EQ (pool().getGroupByName ("Counted", "Sus"), nullptr);
    EXPECT_NEAR (KVSamplePool::memoryUsage_, before, 1e-3f);

    pool().removeDB ("Counted");   // not loaded: nothing happens
    EXPECT_EQ (pool().getUseCount ("Counted"), 0);
}

TEST (SamplePool, ConfigurationValuesAreReadAsGiven)
{
    FixtureDB db ("Values");
    // Nothing writes this second file and no sample names it; the load below still succeeds, so
    // listing a file does not require it to exist.
    db.config.addCompactFile ("Values-second.kvp");
    // Attack and decay of 0 are raised to floors of 0.001 and 0.02 on loading, as checked below,
    // while sustain and release pass through unchanged.
    db.addGroup (14, "Pop", 0.0, 0.0, -12.5, 0.3);
    db.addGroup (70, "Sus", 0.5, 0.01, 0.0, 0.0);
    db.addCycle (1, 14, 40, 0);
    db.addCycle (2, 14, 40, 1);
    db.addCycle (3, 70, 52, 0);
    // The reference points into the fixture's vector, so its fields must be set before the next
    // addSample, which may move the elements.
    auto& s = db.addSample ("Pop", 1, 3, db.addRecord (300), 40, 0);
    s.tune = -25;
    s.gain = 0.5;
    s.useLoop = 2;
    s.loopStartPos = 10;
    s.loopEndPos = 0;
    db.addSample ("Sus", 3, 1, db.addRecord (300), 52, 0);
    db.write();
    ASSERT_EQ (pool().addDB ("Values", 128), 0);

    auto* pop = pool().getGroupByName ("Values", "Pop");
    ASSERT_NE (pop, nullptr);
    EXPECT_FLOAT_EQ (pop->envelope.attackTime, 0.001f);
    EXPECT_FLOAT_EQ (pop->envelope.decayTime, 0.02f);
    EXPECT_FLOAT_EQ (pop->envelope.sustainLevel, -12.5f);
    EXPECT_FLOAT_EQ (pop->envelope.releaseTime, 0.3f);
    EXPECT_EQ (pop->layerCounts.at (40), 2);

    // The last argument is the take index from 0, so take 3 is found at 2 although the cycle has
    // no takes 1 and 2.
    auto* take = pool().getSample ("Values", "Pop", 40, 0, 2);
    ASSERT_NE (take, nullptr);
    EXPECT_EQ (take->info.cycleIndex, 2);
    EXPECT_TRUE (take->info.isTuningEnabled);   // group 14 is always tune-enabled
    EXPECT_EQ (take->info.tune, -25);
    EXPECT_FLOAT_EQ (take->info.gain, 0.5f);
    // The record has 300 frames, so the last is 299. A loop end of 0 with looping on also becomes
    // the last frame.
    EXPECT_EQ (take->info.endSamplePos, 299);
    EXPECT_EQ (take->info.loopEndPos, 299);
    EXPECT_EQ (take->info.groupId, 14);
    EXPECT_EQ (take->info.dbName, "Values");
    EXPECT_EQ (take->bufferFrames, 128);
    EXPECT_EQ (take->cueTails.back(), std::vector<float> { 1.0f });
    EXPECT_EQ (take->reader.dbFile->path, (db.folder.getFullPathName() + "/Values.kvp").toStdString());

    // The pool keeps the packed file open: a voice's open and close only count.
    auto file = take->reader.dbFile;
    // This handle is kept past the drop below, where it shows the descriptor closed and the count
    // at 0.
    EXPECT_GE (file->fd, 0);
    EXPECT_EQ (file->useCount, 1);
    const int descriptor = file->fd;
    take->openFileIfNeeded();
    take->closeFileIfNeeded();
    EXPECT_EQ (file->fd, descriptor);
    EXPECT_EQ (file->useCount, 1);

    auto* sus = pool().getSample ("Values", "Sus", 52, 0, 0);
    ASSERT_NE (sus, nullptr);
    EXPECT_FALSE (sus->info.isTuningEnabled);

    // Tune-enabled takes, by group id descending.
    const auto listed = pool().getTuneEnabledSamples ({ "Values" });
    // The group \"Sus\" is left out, being not tune-enabled.
    ASSERT_EQ (listed.size(), 1u);
    EXPECT_EQ (listed[0], take);

    drop ("Values");
    EXPECT_EQ (file->fd, -1) << "the last user closes the packed file";
    EXPECT_EQ (file->useCount, 0);
}

TEST (SamplePool, LoadFailuresGiveTheirCodesAndLeaveNothingBehind)
{
    const auto folder = samplepool_test::instrumentFolder();
    // Writes the text as it stands, so that a configuration can be broken before decoding; the
    // cases that must fail later pass through encoded first.
    auto write = [&folder] (const std::string& name, const juce::String& text)
    { folder.getChildFile (juce::String (name) + "_DBConfig.cf").replaceWithText (text); };
    auto encoded = [] (const juce::String& xml) { return KVDBConfigReader::encode (xml); };

    write ("NotBase64", "this is not base sixty-four");
    // The length claimed before the dot is far more than three characters can carry, so it must
    // not be believed.
    write ("HostileLength", "2000000000.ABC");
    write ("NotXml", encoded ("just some text, no markup"));
    write ("WrongRoot", encoded ("<Other DBName=\"WrongRoot\"/>"));
    // All four sections are there and just the name is missing; the next case has the name but
    // lacks SampleConfigs. Each file has one fault, so its code can come from nothing else.
    write ("NoName", encoded ("<DBConfigs><CompactConfigs/><GroupConfigs/><CycleConfigs/><SampleConfigs/></DBConfigs>"));
    write ("NoSection", encoded ("<DBConfigs DBName=\"NoSection\"><CompactConfigs/><GroupConfigs/><CycleConfigs/></DBConfigs>"));
    write ("OtherName", encoded ("<DBConfigs DBName=\"Else\"><CompactConfigs/><GroupConfigs/><CycleConfigs/><SampleConfigs/></DBConfigs>"));
    // A folder under the configuration's name counts as no configuration.
    folder.getChildFile ("AFolder_DBConfig.cf").createDirectory();

    {
        FixtureDB db ("BadOwner");
        db.addGroup (84, "Sus");
        db.addCycle (1, 84, 40, 0);
        db.addCycle (2, 83, 40, 0);   // no group 83 in this database
        db.write();
    }
    // Puts one valid take before the fault, so that the load has already built something when it
    // fails and must undo it. breakIt runs before write, so its changes reach the disk. The packed
    // file is returned for cases that damage it afterwards, once the fixture that wrote it is
    // gone.
    auto goodThenBroken = [] (const std::string& name, auto breakIt)
    {
        FixtureDB db (name);
        db.addGroup (84, "Sus");
        db.addCycle (1, 84, 40, 0);
        db.addSample ("Sus", 1, 1, db.addRecord (500));
        breakIt (db);
        db.write();
        return db.packedFile();
    };
    goodThenBroken ("UnknownGroup", [] (FixtureDB& db) { db.addSample ("Nope", 1, 2, 0); });
    goodThenBroken ("UnlistedFile", [] (FixtureDB& db) { db.addSample ("Sus", 1, 2, 0).compactFileName = "other.kvp"; });
    goodThenBroken ("ClimbsOut", [] (FixtureDB& db)
    {
        // The path leads back to the real packed file and is listed too, so the refusal can only
        // come from the way it leaves the folder.
        db.config.addCompactFile ("../Instruments-test/ClimbsOut.kvp");
        db.addSample ("Sus", 1, 2, 0).compactFileName = "../Instruments-test/ClimbsOut.kvp";
    });
    // Offset 1048576 lies far beyond a file holding one record of 500 two-byte frames.
    goodThenBroken ("PastTheEnd", [] (FixtureDB& db) { db.addSample ("Sus", 1, 2, 1 << 20); });
    // Offset 7 lies within the file, but no record starts there.
    goodThenBroken ("MidRecord", [] (FixtureDB& db) { db.addSample ("Sus", 1, 2, 7); });
    const auto truncated = goodThenBroken ("Truncated", [] (FixtureDB& db) { db.addSample ("Sus", 1, 2, db.addRecord (500)); });
    // Cut down to seven bytes after writing, so the configuration still names offsets that the
    // file no longer reaches.
    truncated.replaceWithData ("KORVANE", 7);
    const auto missing = goodThenBroken ("MissingFile", [] (FixtureDB&) {});
    missing.deleteFile();

    const float before = KVSamplePool::memoryUsage_;
    const struct { std::string name; int code; } cases[] = {
        { "NotThere", KVSamplePool::loadMissingConfig },
        { "AFolder", KVSamplePool::loadMissingConfig },
        { "", KVSamplePool::loadNoName },
        { "NotBase64", KVSamplePool::loadBadConfig },
        { "HostileLength", KVSamplePool::loadBadConfig },
        { "NotXml", KVSamplePool::loadBadConfig },
        { "WrongRoot", KVSamplePool::loadBadConfig },
        { "NoName", KVSamplePool::loadNoName },
        { "OtherName", KVSamplePool::loadNoName },
        { "NoSection", KVSamplePool::loadMissingSection },
        { "BadOwner", KVSamplePool::loadBadGroup },
        { "UnknownGroup", KVSamplePool::loadBadSample },
        { "UnlistedFile", KVSamplePool::loadBadSample },
        { "ClimbsOut", KVSamplePool::loadBadSample },
        { "PastTheEnd", KVSamplePool::loadBadSample },
        { "MidRecord", KVSamplePool::loadBadSample },
        { "Truncated", KVSamplePool::loadBadSample },
        { "MissingFile", KVSamplePool::loadBadSample },
    };
    for (const auto& c : cases)
    {
        // Besides giving its code, a failed load must leave no use count, group or take, or a
        // later addDB could mistake the remains for a loaded database.
        EXPECT_EQ (pool().addDB (c.name, 256), c.code) << c.name;
        EXPECT_EQ (pool().getUseCount (c.name), 0) << c.name;
        EXPECT_EQ (pool().getGroupByName (c.name, "Sus"), nullptr) << c.name << ": partial groups left";
        EXPECT_EQ (find (c.name, 84, 40, 100), nullptr) << c.name;
    }
    EXPECT_NEAR (KVSamplePool::memoryUsage_, before, 1e-3f);

    // No decoded copy of a configuration is left anywhere in the product's folders.
    EXPECT_EQ (TestFolders::getRoot().findChildFiles (juce::File::findFiles, true, "*_DBConfig.xml").size(), 0);

    // A database that failed loads once it is mended.
    goodThenBroken ("UnknownGroup", [] (FixtureDB&) {});
    EXPECT_EQ (pool().addDB ("UnknownGroup", 256), 0);
    EXPECT_NE (find ("UnknownGroup", 84, 40, 100), nullptr);
    drop ("UnknownGroup");
}

TEST (SamplePool, SamplesNamingNoCycleAreSkipped)
{
    FixtureDB db ("NoCycle");
    db.addGroup (84, "Sus");
    db.addCycle (1, 84, 40, 0);
    // Cycle 9 does not exist. Unlike a sample with an unknown group, which fails the load, this
    // one is passed over and the next sample still loads.
    db.addSample ("Sus", 9, 1, db.addRecord (100));
    db.addSample ("Sus", 1, 1, db.addRecord (100));
    db.write();
    ASSERT_EQ (pool().addDB ("NoCycle", 256), 0);
    EXPECT_NE (find ("NoCycle", 84, 40, 100), nullptr);
    drop ("NoCycle");
}

TEST (DBConfigReader, DecodesWhatTheFrameworkEncodes)
{
    const juce::String xml = "<DBConfigs DBName=\"X\">\r\n  <GroupConfigs/>\r\n</DBConfigs>\r\n";
    juce::MemoryBlock decoded;
    ASSERT_TRUE (KVDBConfigReader::decode (KVDBConfigReader::encode (xml), decoded));
    EXPECT_EQ (decoded.toString(), xml);

    // Line ends inside the text are skipped.
    auto wrapped = KVDBConfigReader::encode (xml);
    wrapped = wrapped.substring (0, 10) + "\r\n" + wrapped.substring (10);
    ASSERT_TRUE (KVDBConfigReader::decode (wrapped, decoded));
    EXPECT_EQ (decoded.toString(), xml);

    // In turn: empty, no length, a negative length, a length greater than the data, and a number
    // too large for a signed 64-bit integer.
    for (auto* bad : { "", "no dot here", "-5.ABCD", "99999.AB", "12345678901234567890.AB" })
        EXPECT_FALSE (KVDBConfigReader::decode (bad, decoded)) << bad;
}

TEST (SamplePool, LookupsStaySafeWhileOtherInstancesLoadAndRemove)
{
    writeLayeredDB ("Steady", 2, 3);
    writeLayeredDB ("Churn", 2, 3);
    ASSERT_EQ (pool().addDB ("Steady", 64), 0);

    // Every take a lookup of the database that stays can give. A take of the
    // churned database may be freed as soon as its lookup returns (no
    // instance holds it), so it is only compared, never read.
    const std::vector<int> splits { 100, 60 };
    std::set<const KVSample*> steadyTakes;
    {
        KVGroup* group = nullptr;
        int counter = 0;
        // Velocity 100 is above the deciding split of 60, so these are the three takes of layer 0.
        // One round of the rotation meets them all; 64 lookups leave ample room.
        for (int i = 0; i < 64; ++i)
            steadyTakes.insert (pool().findSample ("Steady", 84, 40, 100, splits, group, 0, counter, false, nullptr, -1));
    }

    std::atomic<bool> stop { false };
    std::atomic<int> steadyMisses { 0 }, foreignTakes { 0 };
    std::thread audio ([&]
    {
        // The thread has its own group and counter, so that the pool is the one thing both threads
        // work on.
        KVGroup* group = nullptr;
        int counter = 0;
        while (! stop.load())
        {
            if (pool().findSample ("Steady", 84, 40, 100, splits, group, 0, counter, false, nullptr, -1) == nullptr)
                ++steadyMisses;
            // Finding nothing is fine here, as the database comes and goes. The steady takes stay
            // allocated throughout, so no new take can reuse their addresses and a match means a
            // wrong lookup.
            if (auto* s = pool().findSample ("Churn", 84, 40, 100, splits, group, 0, counter, false, nullptr, -1))
                if (steadyTakes.count (s) != 0)
                    ++foreignTakes;
        }
    });

    for (int i = 0; i < 40; ++i)
    {
        // EXPECT and not ASSERT: leaving the test here would destroy a thread that is still
        // joinable, which ends the process.
        EXPECT_EQ (pool().addDB ("Churn", 64), 0);
        pool().removeDB ("Churn");
    }
    stop = true;
    // The thread must have finished before the counts are judged and before Steady, which it
    // reads, is dropped.
    audio.join();
    EXPECT_EQ (steadyMisses.load(), 0);
    EXPECT_EQ (foreignTakes.load(), 0) << "a lookup by name gave a take of another database";
    drop ("Steady");
}

TEST (SamplePool, OpenFilesLimitIsAtLeast2048)
{
    KVSamplePool::getInstance();
    rlimit limit {};
    ASSERT_EQ (getrlimit (RLIMIT_NOFILE, &limit), 0);
    // A process cannot raise its soft limit above the hard one without privilege, so a lower hard
    // limit leaves nothing to check.
    if (limit.rlim_max >= 2048)
    {
        EXPECT_GE (limit.rlim_cur, 2048u);
    }
}

// A loader asked to stop (its instance is going away) abandons the load part
// way: nothing of it stays, and a later load reads the database whole.
TEST (SamplePool, ALoadAskedToStopLeavesNothingAndALaterLoadIsWhole)
{
    writeLayeredDB ("Stopped", 2, 4);
    const float before = KVSamplePool::memoryUsage_;
    // The callback says stop on question allowed + 1: at once for 0, and on the sixth question for
    // 5, by which time the load is under way.
    for (const int allowed : { 0, 1, 5 })
    {
        int asked = 0;
        EXPECT_EQ (pool().addDB ("Stopped", 256, [&] { return ++asked > allowed; }), KVSamplePool::loadCancelled)
            << allowed;
        // The first yes must end the load, with no further question asked.
        EXPECT_EQ (asked, allowed + 1);
        EXPECT_EQ (pool().getUseCount ("Stopped"), 0);
        EXPECT_EQ (pool().getGroupByName ("Stopped", "Sus"), nullptr);
        EXPECT_NEAR (KVSamplePool::memoryUsage_, before, 1e-3f);
    }

    EXPECT_EQ (pool().addDB ("Stopped", 256, [] { return false; }), 0);
    EXPECT_EQ (pool().getUseCount ("Stopped"), 1);
    EXPECT_NE (find ("Stopped", 84, 40, 100), nullptr);
    drop ("Stopped");
}

TEST (SamplePool, TakeEntriesReadingTheSameFramesShareThemAndCountThemOnce)
{
    // One cycle of six take entries: a database lists one recording under many
    // keys and takes, and only the frames each entry reads decide what it holds.
    FixtureDB db ("Shared");
    db.addGroup (84, "Sus");
    db.addCycle (1, 84, 40, 0);
    const auto first = db.addRecord (1000), second = db.addRecord (1000);
    struct Entry
    {
        // Changing one of these changes which frames an entry reads, so the table varies them one
        // at a time against take 1.
        int64_t record, start, loopStart, cueStart;
        int sharesWithTake;   // 0: its own frames
    };
    const Entry entries[] = {
        { first, 0, 0, 250, 0 },    // take 1: a head and two cue blocks
        { first, 0, 0, 250, 1 },    // the same frames
        { first, 10, 0, 250, 0 },   // starts later
        { first, 0, 40, 250, 0 },   // loops
        { first, 0, 0, 0, 0 },      // has no cue blocks
        { second, 0, 0, 250, 0 },   // another recording
    };
    for (int i = 0; i < 6; ++i)
    {
        auto& s = db.addSample ("Sus", 1, i + 1, entries[i].record);
        s.startSamplePos = entries[i].start;
        s.cueStartPos = entries[i].cueStart;
        // A loop start of 0 stands for no loop in this table; the looping entry runs from 40 to
        // 300.
        s.useLoop = entries[i].loopStart > 0 ? 1 : 0;
        s.loopStartPos = entries[i].loopStart;
        s.loopEndPos = entries[i].loopStart > 0 ? 300 : 0;
    }
    db.write();

    const float before = KVSamplePool::memoryUsage_;
    ASSERT_EQ (pool().addDB ("Shared", 100), 0);
    std::vector<KVSample*> takes;
    for (int i = 0; i < 6; ++i)
    {
        takes.push_back (pool().getSample ("Shared", "Sus", 40, 0, i));
        ASSERT_NE (takes.back(), nullptr) << i;
    }

    int blocksRead = 0;
    for (int i = 0; i < 6; ++i)
    {
        const auto& take = *takes[(size_t) i];
        // Turns the take number into an index: 1 becomes 0, and 0 becomes -1 for an entry with
        // frames of its own.
        const int other = entries[i].sharesWithTake - 1;
        SCOPED_TRACE (i);
        // An entry without a partner is compared with take 1 and must differ from it, except take
        // 1 itself, which is compared with its own block.
        EXPECT_EQ (take.headBuffer.shares (takes[(size_t) std::max (0, other)]->headBuffer), other >= 0 || i == 0);
        for (int j = 0; j < i; ++j)
        {
            if (j != other)
            {
                EXPECT_FALSE (take.headBuffer.shares (takes[(size_t) j]->headBuffer)) << j;
            }
        }
        // Just the entries that do not share add to the count: one head plus their cue blocks.
        if (other < 0)
            blocksRead += 1 + (int) take.cueBuffers.size();

        // Whether shared or read, an entry holds what a take preloaded alone holds.
        KVSample alone;
        alone.info = take.info;
        // Cleared because they came along with the copied info; the comparison below should judge
        // what preload works out itself.
        alone.info.cueBlockCount = alone.info.cueSlotCount = 0;
        // Must equal the size given to addDB, or the blocks would be cut at other frames.
        alone.bufferFrames = 100;
        alone.reader = KVPackedWavFile (take.reader.dbFile);
        ASSERT_TRUE (alone.readHeader ((uint64_t) entries[i].record));
        alone.preload (false);
        EXPECT_TRUE (std::equal (take.headBuffer.begin(), take.headBuffer.end(), alone.headBuffer.begin(), alone.headBuffer.end()));
        EXPECT_TRUE (std::equal (take.headTail, take.headTail + 4, alone.headTail));
        ASSERT_EQ (take.cueBuffers.size(), alone.cueBuffers.size());
        for (size_t b = 0; b < take.cueBuffers.size(); ++b)
        {
            EXPECT_TRUE (std::equal (take.cueBuffers[b].begin(), take.cueBuffers[b].end(), alone.cueBuffers[b].begin(),
                                     alone.cueBuffers[b].end()));
            EXPECT_EQ (take.cueTails[b], alone.cueTails[b]);
        }
        EXPECT_EQ (take.cueTails.back(), std::vector<float> { 1.0f });
        EXPECT_EQ (take.info.cueBlockCount, alone.info.cueBlockCount);
        EXPECT_EQ (take.info.cueSlotCount, alone.info.cueSlotCount);
        EXPECT_EQ (take.preloadEnd, alone.preloadEnd);
        EXPECT_EQ (take.lastReadEnd, alone.lastReadEnd);
        EXPECT_EQ (take.info.loopEndPos, alone.info.loopEndPos);
        EXPECT_TRUE (take.isLoaded);
    }
    EXPECT_EQ (blocksRead, 4 * 3 + 1);   // four heads with two cue blocks each, one head alone
    // 13 blocks of 100 four-byte floats are 5200 bytes, about 0.00496 megabytes. The tolerance of
    // 0.0001 is about 105 bytes, less than one block of 400, so a single block counted twice would
    // show.
    const float megabytesRead = (float) blocksRead * 100.0f * sizeof (float) / 1048576.0f;
    EXPECT_NEAR (KVSamplePool::memoryUsage_ - before, megabytesRead, 1e-4f) << "shared frames are counted once";

    drop ("Shared");
    EXPECT_NEAR (KVSamplePool::memoryUsage_, before, 1e-4f);
}

// A voice may still hold a take's blocks when the library is reloaded: the
// blocks it holds keep their frames after their database is removed (and the
// chunks they were cut from with it), and the reloaded takes read the same
// frames into blocks of their own.
TEST (SamplePool, HeldBlocksKeepTheirFramesWhileTheLibraryIsReloaded)
{
    FixtureDB db ("Reloaded");
    db.addGroup (84, "Sus");
    db.addCycle (1, 84, 40, 0);
    for (int take = 1; take <= 3; ++take)
        db.addSample ("Sus", 1, take, db.addRecord (1000)).cueStartPos = 250;
    db.write();

    ASSERT_EQ (pool().addDB ("Reloaded", 100), 0);
    // Copies of the block handles, which keep the memory alive, while frames below holds separate
    // copies of the values to compare with at the end.
    std::vector<KVFrameBlock> held;
    std::vector<std::vector<float>> frames;
    for (int take = 0; take < 3; ++take)
    {
        const auto* sample = pool().getSample ("Reloaded", "Sus", 40, 0, take);
        ASSERT_NE (sample, nullptr);
        ASSERT_EQ (sample->cueBuffers.size(), 2u);
        // Three blocks per take, the head and then two cue blocks, so take t has its head at 3t
        // and its second cue block at 3t + 2.
        held.push_back (sample->headBuffer);
        held.insert (held.end(), sample->cueBuffers.begin(), sample->cueBuffers.end());
    }
    for (const auto& block : held)
        frames.emplace_back (block.begin(), block.end());
    EXPECT_EQ (held[0][0], frameValue (0, 0));
    // Block 5 is the second cue block of take 1. With blocks of 100 frames it starts at frame 200,
    // the block that contains the cue start 250; its first value is (7 + 200) / 32768.
    EXPECT_EQ (held[5][0], frameValue (1, 200));

    drop ("Reloaded");
    ASSERT_EQ (pool().addDB ("Reloaded", 100), 0);
    for (int take = 0; take < 3; ++take)
    {
        const auto* sample = pool().getSample ("Reloaded", "Sus", 40, 0, take);
        ASSERT_NE (sample, nullptr);
        const auto& head = held[(size_t) take * 3];
        // The old blocks are still held, so the reload must not hand out their memory again.
        EXPECT_FALSE (sample->headBuffer.shares (head));
        EXPECT_TRUE (std::equal (head.begin(), head.end(), sample->headBuffer.begin(), sample->headBuffer.end())) << take;
        EXPECT_TRUE (std::equal (held[(size_t) take * 3 + 2].begin(), held[(size_t) take * 3 + 2].end(),
                                 sample->cueBuffers[1].begin(), sample->cueBuffers[1].end())) << take;
    }
    drop ("Reloaded");

    // Compared after the second removal too, when the handles in held are all that is left of the
    // first load.
    for (size_t i = 0; i < held.size(); ++i)
        EXPECT_TRUE (std::equal (held[i].begin(), held[i].end(), frames[i].begin(), frames[i].end())) << "block " << i;
}
