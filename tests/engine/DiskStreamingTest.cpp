#include "EngineTestSupport.h"

#include "engine/KVDSVoice.h"
#include "engine/KVSample.h"
#include "plugin/KVConfigurator.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <atomic>
#include <thread>

using namespace enginetest;
using samplepool_test::FixtureDB;

namespace
{
constexpr int bufferFrames = 1024;
constexpr int group = 80;
constexpr int note = 60;
constexpr int64_t takeFrames = 30000;

/** One group with one take of takeFrames frames; 2 blocks before the cue
    start are preloaded besides the head, so a note plays three blocks from
    memory before it streams. */
void writeDatabase (const std::string& name)
{
    FixtureDB db (name);
    db.addGroup (group, "G", 0.001, 10.0, 0.0, 0.1);
    db.addCycle (1, group, note, 0);
    auto& s = db.addSample ("G", 1, 1, db.addRecord (takeFrames), note, 0);
    s.cueStartPos = 3000;
    db.write();
}

int loadDatabase (const std::string& name, KVInstrument& loader)
{
    const auto config = samplepool_test::instrumentFolder().getChildFile (juce::String (name) + "_DBConfig.cf");
    return KVSamplePool::getInstance()->addDB (config.getFullPathName().toStdString(), name, bufferFrames, &loader);
}

/** A database loaded for memory voices or for disk voices, removed at the end. */
struct LoadedDatabase
{
    LoadedDatabase (const std::string& dbName, bool streamed) : name (dbName)
    {
        writeDatabase (name);
        KVInstrument loader (1, streamed, bufferFrames, 2, nullptr, nullptr);
        EXPECT_EQ (loadDatabase (name, loader), 0);
    }
    ~LoadedDatabase() { KVSamplePool::getInstance()->removeDB (name); }
    std::string name;
};

std::vector<float> playNote (TestInstrument& inst, const std::string& db, int frames, int blockSize, int pitchShift)
{
    inst->dbName = db;
    inst.play (noteMessage (KVCtrlMsg::NoteOn, group, note, 127, pitchShift));
    return inst.render (frames, blockSize);
}
} // namespace

TEST (DiskStreaming, DiskVoicesSoundLikeMemoryVoicesSampleForSample)
{
    LoadedDatabase memoryDb ("GoldMem", false);
    LoadedDatabase diskDb ("GoldDsk", true);
    FakeHost offline (true);

    // Pitch shifts make every frame interpolated, across head blocks, the
    // stream start and many buffer switches; odd block sizes cross them anywhere.
    const struct { int shift; int blockSize; } cases[] = { { 0, 512 }, { 1, 333 }, { -3, 97 }, { 5, 1300 } };
    for (const auto& c : cases)
    {
        const double ratio = std::pow (2.0, c.shift / 12.0);
        const int frames = (int) ((double) (takeFrames - 8) / ratio);

        TestInstrument memory (false, bufferFrames, 8, &offline);
        TestInstrument disk (true, bufferFrames, 8, &offline);
        const auto expected = playNote (memory, memoryDb.name, frames, c.blockSize, c.shift);
        const auto actual = playNote (disk, diskDb.name, frames, c.blockSize, c.shift);

        int differences = 0, firstDifference = -1;
        for (int i = 0; i < frames; ++i)
            if (expected[(size_t) i] != actual[(size_t) i] && differences++ == 0)
                firstDifference = i;
        EXPECT_EQ (differences, 0) << "shift " << c.shift << ", first at frame " << firstDifference;

        // And the streamed part is really there, not silence on both sides.
        float late = 0.0f;
        for (int i = frames - 2000; i < frames; ++i)
            late = std::max (late, std::abs (actual[(size_t) i]));
        EXPECT_GT (late, 0.01f) << "shift " << c.shift;
    }
}

TEST (DiskStreaming, AHeldLoopedTakeStreamsSeamlesslyAcrossBufferSwitches)
{
    // A take of 6000 frames looping over 3000..5700; its loop end fades into
    // the frames before the loop start over its last 441 frames. With 4096-frame
    // buffers a read wraps and stops inside that fade (playback frame 8192 is
    // take frame 5492), where the next buffer takes over; a buffer large enough
    // for the whole render holds the reference, read in one go.
    auto load = [] (const std::string& name, int frames)
    {
        FixtureDB db (name);
        db.addGroup (group, "G", 0.001, 10.0, 0.0, 0.1);
        db.addCycle (1, group, note, 0);
        auto& s = db.addSample ("G", 1, 1, db.addRecord (6000), note, 0);
        s.useLoop = 1;
        s.loopStartPos = 3000;
        s.loopEndPos = 5700;
        db.write();
        KVInstrument loader (1, true, frames, 2, nullptr, nullptr);
        EXPECT_EQ (KVSamplePool::getInstance()->addDB (db.configFile().getFullPathName().toStdString(), name, frames, &loader), 0);
    };
    constexpr int referenceFrames = 16384, renderFrames = 14000;
    load ("LoopRef", referenceFrames);
    FakeHost offline (true);

    const struct { int frames; int shift; } cases[] = { { 1024, 0 }, { 4096, 0 }, { 4096, -2 } };
    for (const auto& c : cases)
    {
        const auto name = "Loop" + std::to_string (c.frames);
        load (name, c.frames);
        std::vector<float> expected, actual;
        {
            // The voices close their takes before the database goes, as the processor's do.
            TestInstrument reference (true, referenceFrames, 8, &offline);
            TestInstrument streamed (true, c.frames, 8, &offline);
            expected = playNote (reference, "LoopRef", renderFrames, 512, c.shift);
            actual = playNote (streamed, name, renderFrames, 512, c.shift);
        }

        float worst = 0.0f;
        int at = -1;
        for (int i = 0; i < renderFrames; ++i)
            if (const float d = std::abs (expected[(size_t) i] - actual[(size_t) i]); d > worst)
            {
                worst = d;
                at = i;
            }
        EXPECT_LT (worst, 1e-6f) << c.frames << "-frame buffers, shift " << c.shift << ": frame " << at;
        KVSamplePool::getInstance()->removeDB (name);
    }
    KVSamplePool::getInstance()->removeDB ("LoopRef");
}

TEST (DiskStreaming, AFailedReadEndsTheVoiceOfflineAndLeavesSilenceInRealTime)
{
    LoadedDatabase db ("BrokenDsk", true);
    // The file loses its frames after the preload: every later read fails.
    db.name = "BrokenDsk";
    // Cut the file in place: the pool keeps it open, so a replaced file would still read.
    const auto packed = samplepool_test::instrumentFolder().getChildFile ("BrokenDsk.kvp");
    ASSERT_EQ (::truncate (packed.getFullPathName().toRawUTF8(), 1), 0);

    {
        FakeHost offline (true);
        TestInstrument disk (true, bufferFrames, 8, &offline);
        const auto out = playNote (disk, db.name, 20000, 512, 0);
        EXPECT_EQ (disk->activeVoiceCount, 0) << "the render ended instead of waiting for frames that never come";
        EXPECT_NE (out[100], 0.0f) << "the preloaded head still sounds";
    }
    {
        FakeHost realtime (false);
        TestInstrument disk (true, bufferFrames, 8, &realtime);
        const auto out = playNote (disk, db.name, 6000, 512, 0);
        EXPECT_EQ (disk->activeVoiceCount, 1) << "in real time the voice plays on";
        for (int i = 3100; i < 6000; ++i)
            ASSERT_EQ (out[(size_t) i], 0.0f) << "frame " << i;
    }
}

TEST (DiskStreaming, ASuspendedDiskThreadNeverHangsAnOfflineRender)
{
    LoadedDatabase db ("SuspendDsk", true);
    FakeHost offline (true);
    TestInstrument disk (true, bufferFrames, 8, &offline);
    {
        const KVDSHelper::ScopedSuspend suspended;
        const auto out = playNote (disk, db.name, 8000, 512, 0);
        EXPECT_EQ (disk->activeVoiceCount, 0) << "the voice ended after a bounded wait";
        EXPECT_NE (out[1000], 0.0f);
    }
    // Once resumed, the stream works again.
    const auto out = playNote (disk, db.name, 8000, 512, 0);
    EXPECT_EQ (disk->activeVoiceCount, 1);
    EXPECT_NE (out[7000], 0.0f);
}

TEST (DiskStreaming, SuspensionIsCountedAndWaitsForARunningPass)
{
    ASSERT_FALSE (KVDSHelper::isSuspended());
    KVDSHelper::suspend();
    KVDSHelper::suspend();
    KVDSHelper::resume();
    EXPECT_TRUE (KVDSHelper::isSuspended()) << "one load's resume leaves another's suspension in place";
    KVDSHelper::resume();
    EXPECT_FALSE (KVDSHelper::isSuspended());
    KVDSHelper::resume();
    EXPECT_FALSE (KVDSHelper::isSuspended()) << "an extra resume does not go below zero";
    KVDSHelper::suspend();
    EXPECT_TRUE (KVDSHelper::isSuspended());
    KVDSHelper::resume();

    // A pass in progress (it holds the pass lock) ends before suspend returns.
    std::atomic<bool> passRunning { false }, passDone { false };
    std::thread pass ([&]
    {
        const juce::ScopedLock lock (KVDSHelper::dsThreadLock_);
        passRunning = true;
        std::this_thread::sleep_for (std::chrono::milliseconds (30));
        passDone = true;
    });
    while (! passRunning)
        std::this_thread::yield();
    KVDSHelper::suspend();
    EXPECT_TRUE (passDone.load());
    KVDSHelper::resume();
    pass.join();
}

TEST (DiskStreaming, SkipCrossfadeLengthAndInactiveRanges)
{
    KVUtility::initTables();
    KVInstrument instrument (1, false, bufferFrames, 2, nullptr, nullptr);
    KVDSVoice voice (&instrument, nullptr, 1, bufferFrames);
    auto& skip = voice.getSkip();
    EXPECT_EQ (skip.crossfadeFrames, 2205);
    skip.setSampleRate (48000);
    EXPECT_EQ (skip.crossfadeFrames, 2400);
    EXPECT_FLOAT_EQ (skip.fadeCurve.front(), 0.0f);
    EXPECT_FLOAT_EQ (skip.fadeCurve.back(), 1.0f);

    KVSample take;
    skip.setUp (&take, 1000, 1000);
    EXPECT_FALSE (skip.active) << "an empty range";
    skip.setUp (&take, 1000, 1000 + 2400);
    EXPECT_FALSE (skip.active) << "a range no longer than the crossfade";
    skip.setUp (&take, 1000, 1000 + 5000);
    EXPECT_TRUE (skip.active);
    EXPECT_EQ (skip.resumeFrame, 3600u);
}

TEST (DiskStreaming, ATakeWithNothingPreloadedStreamsAndKeepsItsFirstRead)
{
    LoadedDatabase memoryDb ("PurgeMem", false);
    KVSamplePool::purgeAtStart_ = true;
    LoadedDatabase diskDb ("PurgeDsk", true);
    KVSamplePool::purgeAtStart_ = false;
    auto* take = samplepool_test::find (diskDb.name, group, note, 127);
    ASSERT_NE (take, nullptr);
    ASSERT_EQ (take->headState, 1);

    FakeHost offline (true);
    TestInstrument memory (false, bufferFrames, 8, &offline);
    const auto expected = playNote (memory, memoryDb.name, 20000, 512, 1);

    TestInstrument disk (true, bufferFrames, 8, &offline);
    for (int run = 0; run < 2; ++run)
    {
        disk->audioModule.resetAllVoices();
        const auto actual = playNote (disk, diskDb.name, 20000, 512, 1);
        int differences = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            differences += expected[i] != actual[i] ? 1 : 0;
        EXPECT_EQ (differences, 0) << "run " << run;
        EXPECT_GE (take->headState, 2) << "the first read became the take's head";
    }
}

namespace
{
/** A configurator that only sets a skip range on every note. */
class SkipConfigurator final : public KVConfigurator
{
public:
    SkipConfigurator (uint64_t start, uint64_t end) : skipStart (start), skipEnd (end) {}
    void configuratorInitOrReset() override {}
    void configVoiceSamples1 (float&, float&, KVSample*, KVVoice*) const override {}
    void configInstSamples1 (float&, float&) const override {}
    void configInstAmp (float**, int, int, SwitchableAmpProcessor*) override {}
    void configInstFX1 (float**, int, int, KVFxModuleV1*) const override {}
    void configVoicePreparation (KVVoice::VoiceConfig& config, KVSample*, KVEnvelopeConfig&, KVCtrlExt&, KVVoice*,
                                 int) const override
    {
        config.skipStart = skipStart;
        config.skipEnd = skipEnd;
    }
    void configLiveVoiceEnvelope (KVVoice*, KVEnvelopeConfig::EnvType, float, int, int) override {}
    void configSoundMode (std::vector<std::vector<std::vector<float>>>&, int, KVFxModuleV1*, int) override {}
    void onVoiceReset (KVVoice*) override {}
    void onVoiceStartRelease (KVVoice*) override {}
    void processBend (float&, float&, int) override {}
    bool loadSampleHelper1 (std::string) override { return true; }

    uint64_t skipStart, skipEnd;
};
} // namespace

TEST (DiskStreaming, ASkipCrossfadesOverARangeOfTheHead)
{
    LoadedDatabase memoryDb ("SkipMem", false);
    LoadedDatabase diskDb ("SkipDsk", true);
    FakeHost offline (true);

    TestInstrument memory (false, bufferFrames, 8, &offline);
    const auto reference = playNote (memory, memoryDb.name, 12000, 512, 0);

    // Head frames 0..3071 are in memory: skip from 500 to 2900 with a
    // 2205-frame crossfade, resuming at 695.
    SkipConfigurator skip (500, 2900);
    TestInstrument disk (true, bufferFrames, 8, &offline);
    disk->configurator = &skip;
    const auto out = playNote (disk, diskDb.name, 9000, 512, 0);
    const int jump = 2900 - 2205 - 500;

    for (int f = 100; f < 500; ++f)
        ASSERT_EQ (out[(size_t) f], reference[(size_t) f]) << "before the skip, frame " << f;
    for (int f = 500 + 2205; f < 9000; ++f)
        ASSERT_EQ (out[(size_t) f], reference[(size_t) (f + jump)]) << "after the skip, frame " << f;
    // Half way through the crossfade both sides count about equally.
    const float mid = out[500 + 1102], a = reference[500 + 1102], b = reference[695 + 1102];
    EXPECT_NEAR (mid, 0.5f * (a + b), 2e-3f);
}
