// The audio thread wakes the disk thread whenever a streamed voice moves on
// to its other buffer. That wake must never put the audio thread to sleep,
// however busy the disk thread is with waking and waiting again: a wake
// guarded by a lock the disk thread also takes made a block wait for the
// disk thread whenever it was preempted holding that lock.

#include "EngineTestSupport.h"

#include "shared/KVSemaphore.h"
#include "support/AudioThreadSleeps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

TEST (DiskThreadWake, AWakeNeverSleepsAndEveryWakeIsServed)
{
    constexpr int blocks = 2000, wakesPerBlock = 500;
    KVSemaphore wake;
    std::atomic<int> served { 0 };
    std::thread diskThread ([&] {
        for (int i = 0; i < blocks * wakesPerBlock; ++i)
        {
            wake.wait();
            served.fetch_add (1);
        }
    });

    AudioThreadSleeps audioThread;
    for (int b = 0; b < blocks; ++b)
        audioThread.measure ([&] {
            for (int i = 0; i < wakesPerBlock; ++i)
                wake.signal();
        });
    diskThread.join();

    if (AudioThreadSleeps::countsTheProductsSleeps)
        EXPECT_EQ (audioThread.sleptBlocks, 0) << audioThread.describe();
    EXPECT_EQ (served.load(), blocks * wakesPerBlock);
}

// The same wake as streamed voices make it: eight notes streamed from disk
// in blocks paced as a sound card asks for them, while other threads keep
// the disk thread busy waking it. No block sleeps in the voices' wakes, and
// every wake is served: each streamed frame is the one the same notes play
// from memory.
namespace
{
constexpr int wakeGroup = 80, firstNote = 60, numNotes = 8;
// Buffers of 4096 frames give the disk thread 93 ms to refill one, time
// enough on a loaded machine; each voice still wakes it 14 times.
constexpr int wakeBufferFrames = 4096, wakeBlock = 512;
constexpr int64_t wakeTakeFrames = 60000;

void writeEightNotes (const std::string& name)
{
    samplepool_test::FixtureDB db (name);
    db.addGroup (wakeGroup, "G", 0.001, 10.0, 0.0, 0.1);
    for (int n = 0; n < numNotes; ++n)
    {
        db.addCycle (n + 1, wakeGroup, firstNote + n, 0);
        auto& s = db.addSample ("G", n + 1, 1, db.addRecord (wakeTakeFrames), firstNote + n, 0);
        s.cueStartPos = 3000;
    }
    db.write();
}

struct EightNotes
{
    EightNotes (const std::string& dbName, bool streamed) : name (dbName)
    {
        writeEightNotes (name);
        KVInstrument loader (1, streamed, wakeBufferFrames, 2, nullptr, nullptr);
        const auto config = samplepool_test::instrumentFolder().getChildFile (juce::String (name) + "_DBConfig.cf");
        EXPECT_EQ (KVSamplePool::getInstance()->addDB (config.getFullPathName().toStdString(), name, wakeBufferFrames, &loader), 0);
    }
    ~EightNotes() { KVSamplePool::getInstance()->removeDB (name); }
    std::string name;
};

void startEightNotes (enginetest::TestInstrument& inst, const std::string& db)
{
    inst->dbName = db;
    for (int n = 0; n < numNotes; ++n)
        inst.play (enginetest::noteMessage (KVCtrlMsg::NoteOn, wakeGroup, firstNote + n, 127));
}
} // namespace

TEST (DiskThreadWake, StreamedVoicesWakeABusyDiskThreadWithoutSleepingAndEveryWakeIsServed)
{
    EightNotes memoryDb ("WakeMem", false);
    EightNotes diskDb ("WakeDsk", true);
    const int frames = (int) wakeTakeFrames - 3000 - 8;

    enginetest::FakeHost offline (true);
    enginetest::TestInstrument memory (false, wakeBufferFrames, numNotes, &offline);
    startEightNotes (memory, memoryDb.name);
    const auto expected = memory.render (frames, wakeBlock);

    // Other instances' voices wake the disk thread over and over meanwhile.
    std::atomic<bool> othersRun { true };
    std::vector<std::thread> others;
    for (int t = 0; t < 2; ++t)
        others.emplace_back ([&] {
            while (othersRun.load())
                KVDSHelper::signal();
        });

    enginetest::FakeHost live (false);
    enginetest::TestInstrument disk (true, wakeBufferFrames, numNotes, &live);
    startEightNotes (disk, diskDb.name);
    std::vector<float> actual ((size_t) frames), right ((size_t) frames);
    AudioThreadSleeps audioThread;
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration> (
        std::chrono::duration<double> (wakeBlock / 44100.0));
    auto due = std::chrono::steady_clock::now();
    for (int start = 0; start < frames; start += wakeBlock)
    {
        const int n = std::min (wakeBlock, frames - start);
        float* channels[2] = { actual.data() + start, right.data() + start };
        audioThread.measure ([&] {
            disk->beginHostBlock();
            disk->processAudio (channels, 2, n);
        });
        due += period;
        std::this_thread::sleep_until (due);
    }
    othersRun = false;
    for (auto& t : others)
        t.join();

    if (AudioThreadSleeps::countsTheProductsSleeps)
        EXPECT_EQ (audioThread.sleptBlocks, 0) << audioThread.describe();
    int differences = 0, first = -1;
    for (int i = 0; i < frames; ++i)
        if (expected[(size_t) i] != actual[(size_t) i] && differences++ == 0)
            first = i;
    EXPECT_EQ (differences, 0) << "first at frame " << first;
    float late = 0.0f;
    for (int i = frames - 2000; i < frames; ++i)
        late = std::max (late, std::abs (actual[(size_t) i]));
    EXPECT_GT (late, 0.01f) << "the streamed part sounds";
}
