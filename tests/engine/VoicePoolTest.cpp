#include "EngineTestSupport.h"

#include "engine/KVSample.h"
#include "engine/KVVoice.h"
#include "support/ResidentMemory.h"
#include "support/ThreadChecked.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <set>

using namespace enginetest;
using samplepool_test::FixtureDB;

namespace
{
constexpr int group = 80;

/** A database whose notes 40..80 all play one long take (memory voices). */
struct PoolDatabase
{
    explicit PoolDatabase (const std::string& dbName) : name (dbName)
    {
        FixtureDB db (name);
        db.addGroup (group, "G", 0.001, 10.0, 0.0, 0.2);
        const auto record = db.addRecord (88200);
        for (int n = 40; n <= 80; ++n)
        {
            db.addCycle (n, group, n, 0);
            db.addSample ("G", n, 1, record, n, 0);
        }
        db.write();
        KVInstrument loader (1, false, 1024, 2, nullptr, nullptr);
        EXPECT_EQ (KVSamplePool::getInstance()->addDB (db.configFile().getFullPathName().toStdString(), name, 1024, &loader), 0);
    }
    ~PoolDatabase() { KVSamplePool::getInstance()->removeDB (name); }
    std::string name;
};

std::multiset<int> soundingNotes (KVInstrument& inst)
{
    std::multiset<int> notes;
    for (auto* v : inst.audioModule.getActiveVoices())
        if (v->active)
            notes.insert (v->config.note);
    return notes;
}

KVVoice* voiceOf (KVInstrument& inst, int note)
{
    for (auto* v : inst.audioModule.getActiveVoices())
        if (v->active && v->config.note == note)
            return v;
    return nullptr;
}
} // namespace

TEST (VoicePool, StealsTheEarliestVoiceAndKeepsTheListSize)
{
    PoolDatabase db ("PoolSteal");
    FakeHost host (false);
    TestInstrument inst (false, 1024, 4, &host);
    inst->dbName = db.name;

    for (int n : { 60, 61, 62, 63 })
    {
        inst.play (noteMessage (KVCtrlMsg::NoteOn, group, n));
        inst.render (10);
    }
    auto* first = voiceOf (*inst, 60);
    ASSERT_NE (first, nullptr);

    inst.play (noteMessage (KVCtrlMsg::NoteOn, group, 64));
    EXPECT_EQ (inst->audioModule.getActiveVoices().size(), 4u);
    EXPECT_TRUE (first->pendingStart);
    EXPECT_TRUE (first->releasing) << "the stolen voice fades out first";

    // The fade lasts about 1 ms; then the new note starts on the same voice.
    inst.render (60);
    EXPECT_EQ (soundingNotes (*inst), (std::multiset<int> { 61, 62, 63, 64 }));
    EXPECT_EQ (voiceOf (*inst, 64), first);
    EXPECT_EQ (inst->audioModule.getActiveVoices().size(), 4u);

    // Two notes in the same frame: the second steals the next voice instead
    // of replacing the note the first one is waiting to start.
    inst.play (noteMessage (KVCtrlMsg::NoteOn, group, 65));
    inst.play (noteMessage (KVCtrlMsg::NoteOn, group, 66));
    inst.render (60);
    EXPECT_EQ (soundingNotes (*inst), (std::multiset<int> { 63, 64, 65, 66 }));
}

TEST (VoicePool, MaxVoicesIsHonoured)
{
    PoolDatabase db ("PoolMax");
    FakeHost host (false);
    const struct { int maxVoices; int expectedVoices; } cases[] = { { 2, 2 }, { 3, 3 }, { 64, 64 }, { 1000, 256 } };
    for (const auto& c : cases)
    {
        TestInstrument inst (false, 1024, c.maxVoices, &host);
        inst->dbName = db.name;
        EXPECT_EQ (inst->audioModule.getVoiceCount(), c.expectedVoices);
        const int notes = std::min (c.expectedVoices + 5, 41);
        for (int i = 0; i < notes; ++i)
        {
            inst.play (noteMessage (KVCtrlMsg::NoteOn, group, 40 + i));
            inst.render (64);
            ASSERT_LE (inst->activeVoiceCount, c.expectedVoices);
        }
        EXPECT_EQ (inst->activeVoiceCount, std::min (notes, c.expectedVoices));
    }

    // Lowering the limit and rebuilding the voices takes effect at once.
    TestInstrument inst (false, 1024, 8, &host);
    inst->dbName = db.name;
    inst->maxVoices = 3;
    inst->audioModule.reInitVoices();
    for (int i = 0; i < 6; ++i)
        inst.play (noteMessage (KVCtrlMsg::NoteOn, group, 50 + i));
    inst.render (200);
    EXPECT_EQ (inst->activeVoiceCount, 3);
}

TEST (VoicePool, ReleasesMatchTheirNotes)
{
    PoolDatabase db ("PoolRelease");
    FakeHost host (false);
    TestInstrument inst (false, 1024, 8, &host);
    inst->dbName = db.name;

    inst.play (noteMessage (KVCtrlMsg::NoteOn, group, 60));
    inst.render (10);
    inst.play (noteMessage (KVCtrlMsg::NoteOn, group, 60));
    inst.play (noteMessage (KVCtrlMsg::NoteOn, group, 62));
    inst.render (10);
    const auto& voices = inst->audioModule.getActiveVoices();
    ASSERT_EQ (voices.size(), 3u);

    inst.play (noteMessage (KVCtrlMsg::NoteOff, group, 60));
    EXPECT_TRUE (voices[0]->releasing);
    EXPECT_FALSE (voices[1]->releasing);
    inst.play (noteMessage (KVCtrlMsg::NoteOff, group, 60));
    EXPECT_TRUE (voices[1]->releasing) << "a second note-off releases the next voice of the note";
    EXPECT_FALSE (voices[2]->releasing);

    // Release-string: only when the message's own note sounds.
    inst.play (noteMessage (KVCtrlMsg::ReleaseString, group, 70));
    EXPECT_FALSE (voices[2]->releasing);
    inst.play (noteMessage (KVCtrlMsg::ReleaseString, group, 62));
    EXPECT_TRUE (voices[2]->releasing);
    EXPECT_TRUE (voices[2]->quickRelease);

    // A pitch shift is part of a note's identity.
    inst.play (noteMessage (KVCtrlMsg::NoteOn, group, 64, 100, 2));
    inst.render (10);
    auto* shifted = voiceOf (*inst, 64);
    ASSERT_NE (shifted, nullptr);
    inst.play (noteMessage (KVCtrlMsg::NoteOff, group, 64, 100, 0));
    EXPECT_FALSE (shifted->releasing);
    inst.play (noteMessage (KVCtrlMsg::NoteOff, group, 64, 100, 2));
    EXPECT_TRUE (shifted->releasing);

    // Unreleasable voices ignore release-all-short; release-all reaches them.
    auto keep = noteMessage (KVCtrlMsg::NoteOn, group, 66);
    keep.ext.voiceOption = false;
    inst.play (keep);
    inst.render (10);
    auto* kept = voiceOf (*inst, 66);
    ASSERT_NE (kept, nullptr);
    inst.play (noteMessage (KVCtrlMsg::ReleaseAllShort, group, 0));
    EXPECT_FALSE (kept->releasing);
    inst.play (noteMessage (KVCtrlMsg::ReleaseAll, group, 0));
    EXPECT_TRUE (kept->releasing);

    inst.render (20000);
    EXPECT_EQ (inst->activeVoiceCount, 0);
}

TEST (VoicePool, DoublingSendsTheMainTakeLeftAndTheComplementRight)
{
    PoolDatabase db ("PoolDouble");
    FakeHost host (false);
    TestInstrument inst (false, 1024, 8, &host);
    inst->dbName = db.name;
    inst->doubling = true;

    inst.play (noteMessage (KVCtrlMsg::NoteOn, group, 60));
    const auto voices = inst->audioModule.getActiveVoices();
    ASSERT_EQ (voices.size(), 2u);
    EXPECT_EQ (voices[0]->layerType, 0);
    EXPECT_EQ (voices[1]->layerType, 1);

    // Only the main voice: nothing on the right, although the take is mono
    // and would feed both channels.
    voices[1]->reset();
    std::vector<float> right;
    auto left = inst.render (2000, 512, &right);
    EXPECT_TRUE (std::all_of (right.begin(), right.end(), [] (float v) { return v == 0.0f; }));
    EXPECT_TRUE (std::any_of (left.begin(), left.end(), [] (float v) { return v != 0.0f; }));

    // Only a complement voice: nothing on the left.
    inst->audioModule.resetAllVoices();
    inst.play (noteMessage (KVCtrlMsg::NoteOn, group, 60));
    inst->audioModule.getActiveVoices()[0]->reset();
    left = inst.render (2000, 512, &right);
    EXPECT_TRUE (std::all_of (left.begin(), left.end(), [] (float v) { return v == 0.0f; }));
    EXPECT_TRUE (std::any_of (right.begin(), right.end(), [] (float v) { return v != 0.0f; }));
}

TEST (VoicePool, AnUnknownNoteStartsNothing)
{
    PoolDatabase db ("PoolMissing");
    FakeHost host (false);
    TestInstrument inst (false, 1024, 8, &host);
    inst->dbName = db.name;
    inst.play (noteMessage (KVCtrlMsg::NoteOn, group, 90));     // outside the take's range
    inst.play (noteMessage (KVCtrlMsg::NoteOn, 81, 60));        // a group the database lacks
    inst.play (noteMessage (KVCtrlMsg::Nothing, group, 60));    // not a voice message
    EXPECT_TRUE (inst->audioModule.getActiveVoices().empty());
    inst->dbName = "NoSuchDB";
    inst.play (noteMessage (KVCtrlMsg::NoteOn, group, 60));
    EXPECT_TRUE (inst->audioModule.getActiveVoices().empty());
}

TEST (VoicePool, ExtraLayersSoundFromTheirCompanionDatabases)
{
    PoolDatabase main ("PoolLayers");
    PoolDatabase companion ("PoolLayersCom1");
    FakeHost host (false);

    TestInstrument single (false, 1024, 8, &host);
    single->dbName = main.name;
    single.play (noteMessage (KVCtrlMsg::NoteOn, group, 60));
    const auto one = single.render (2000);

    TestInstrument layered (false, 1024, 8, &host);
    layered->dbName = main.name;
    layered->extraLayers = 1;
    layered.play (noteMessage (KVCtrlMsg::NoteOn, group, 60));
    const auto& voices = layered->audioModule.getActiveVoices();
    ASSERT_EQ (voices.size(), 2u);
    EXPECT_EQ (voices[1]->layerIndex, 1);
    EXPECT_EQ (voices[1]->sample->info.dbName, companion.name);
    const auto two = layered.render (2000);
    for (size_t i = 0; i < one.size(); ++i)
        ASSERT_FLOAT_EQ (two[i], 2.0f * one[i]) << "frame " << i;

    // A note-off releases every layer of the note.
    layered.play (noteMessage (KVCtrlMsg::NoteOff, group, 60));
    EXPECT_TRUE (voices[0]->releasing);
    EXPECT_TRUE (voices[1]->releasing);
}

TEST (VoicePool, ACountBeyondTheBuiltVoicesTakesThemAsTheyAreBuilt)
{
    PoolDatabase db ("PoolGrow");
    FakeHost host (false);
    TestInstrument inst (false, 1024, 4, &host);
    inst->dbName = db.name;
    auto& pool = inst->audioModule;
    ASSERT_EQ (pool.getBuiltVoiceCount(), 4);

    // The audio thread's change: no voice is built there, notes take the four there are.
    inst->maxVoices = 10;
    pool.setVoiceCount (10);
    EXPECT_EQ (pool.getVoiceCount(), 4);
    for (int i = 0; i < 10; ++i)
        inst.play (noteMessage (KVCtrlMsg::NoteOn, group, 40 + i));
    inst.render (64);
    EXPECT_EQ (inst->activeVoiceCount, 4);

    // Built elsewhere, the new voices join the pool while it plays.
    inst->reserveVoices (10);
    EXPECT_EQ (pool.getVoiceCount(), 10);
    for (int i = 0; i < 6; ++i)
        inst.play (noteMessage (KVCtrlMsg::NoteOn, group, 60 + i));
    inst.render (64);
    EXPECT_EQ (inst->activeVoiceCount, 10);

    // A smaller count keeps every voice built.
    pool.setVoiceCount (3);
    EXPECT_EQ (pool.getVoiceCount(), 3);
    EXPECT_EQ (pool.getBuiltVoiceCount(), 10);
}

// An instance builds its whole pool of streaming voices up front; their
// stream buffers (here 32 MB) and the frames of a skip's crossfade take
// memory only once a voice plays or skips.
TEST (VoicePool, StreamingVoicesThatNeverPlayTakeNoMemoryForTheirBuffers)
{
   #ifdef KGRT_THREAD_CHECKED
    GTEST_SKIP() << "the thread checker's shadow of every small mapping counts as the process's resident memory; "
                    "every other build measures this";
   #endif
    const double before = residentMegabytes();
    KVInstrument inst (2, true, 8192, 256, nullptr, nullptr);
    ASSERT_EQ (inst.audioModule.getBuiltVoiceCount(), 256);
    EXPECT_NEAR (inst.streamMemoryMB, 32.0, 0.01);
    EXPECT_LT (residentMegabytes() - before, 5.0);
}
