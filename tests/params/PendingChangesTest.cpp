// The record of side effects waiting for the audio thread: they run in the
// order of each key's latest change with its newest value, the record never
// overflows, and the last change made wins over an effect that writes it.

#include "params/KVPendingChanges.h"
#include "support/ProcessorFixture.h"

#include "support/AudioThreadSleeps.h"
#include "support/ThreadFreezer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

namespace
{
struct Change
{
    int key;
    float value;
    bool loading;
    bool operator== (const Change& o) const { return std::tie (key, value, loading) == std::tie (o.key, o.value, o.loading); }
};

std::ostream& operator<< (std::ostream& os, const Change& c)
{
    return os << "(" << c.key << ", " << c.value << (c.loading ? ", loading)" : ")");
}

std::vector<Change> takeAll (KVPendingChanges& pending)
{
    std::vector<Change> out;
    Change c {};
    while (pending.take (c.key, c.value, c.loading))
        out.push_back (c);
    return out;
}

constexpr bool user = false;
constexpr bool load = true;

/** A change's value that says which thread made it and how many it had made before. */
float madeBy (int thread, int index) { return (float) (thread * 1000000 + index); }
int threadOf (float value) { return (int) value / 1000000; }
int indexOf (float value) { return (int) value % 1000000; }
} // namespace

TEST (PendingChanges, RunInTheOrderOfEachKeysLatestChange)
{
    // Each step posts a change, or takes one change and expects it; what is
    // left is then taken in order.
    struct Step { bool takes; Change change; };
    auto post = [] (int key, float value, bool loading) { return Step { false, { key, value, loading } }; };
    auto took = [] (int key, float value, bool loading) { return Step { true, { key, value, loading } }; };
    struct Case { const char* what; std::vector<Step> steps; std::vector<Change> rest; };
    const Case cases[] = {
        { "one change", { post (5, 1.0f, user) }, { { 5, 1.0f, user } } },
        { "in the order made", { post (7, 1.0f, user), post (3, 2.0f, user), post (9, 3.0f, user) },
          { { 7, 1.0f, user }, { 3, 2.0f, user }, { 9, 3.0f, user } } },
        { "a key changed again moves behind the others with its newest value",
          { post (1, 1.0f, user), post (2, 2.0f, user), post (1, 5.0f, user) }, { { 2, 2.0f, user }, { 1, 5.0f, user } } },
        { "a key changed many times runs once", { post (4, 1.0f, user), post (4, 2.0f, user), post (4, 3.0f, user) }, { { 4, 3.0f, user } } },
        { "a user change and a loading change of a key wait apart",
          { post (4, 1.0f, user), post (6, 0.0f, user), post (4, 2.0f, load) }, { { 4, 1.0f, user }, { 6, 0.0f, user }, { 4, 2.0f, load } } },
        { "changing the user slot again moves only that slot",
          { post (4, 1.0f, user), post (4, 2.0f, load), post (4, 3.0f, user) }, { { 4, 2.0f, load }, { 4, 3.0f, user } } },
        { "changed again while the others wait to be taken: behind them",
          { post (1, 1.0f, user), post (2, 2.0f, user), post (3, 3.0f, user), took (1, 1.0f, user), post (2, 9.0f, user), post (4, 4.0f, user) },
          { { 3, 3.0f, user }, { 2, 9.0f, user }, { 4, 4.0f, user } } },
        { "changed again after its effect was taken: waits again",
          { post (8, 1.0f, user), took (8, 1.0f, user), post (8, 2.0f, user) }, { { 8, 2.0f, user } } },
        { "keys out of range are ignored",
          { post (-1, 1.0f, user), post (KVPendingChanges::maxKeys, 1.0f, load), post (0, 1.0f, user), post (KVPendingChanges::maxKeys - 1, 2.0f, load) },
          { { 0, 1.0f, user }, { KVPendingChanges::maxKeys - 1, 2.0f, load } } },
    };
    for (const auto& c : cases)
    {
        auto pending = std::make_unique<KVPendingChanges>();
        for (const auto& s : c.steps)
        {
            if (! s.takes)
            {
                pending->post (s.change.key, s.change.value, s.change.loading);
                continue;
            }
            Change taken {};
            ASSERT_TRUE (pending->take (taken.key, taken.value, taken.loading)) << c.what;
            EXPECT_EQ (taken, s.change) << c.what;
        }
        EXPECT_EQ (takeAll (*pending), c.rest) << c.what;
        EXPECT_TRUE (pending->isEmpty()) << c.what;
    }
}

TEST (PendingChanges, WaitingKeysShowTheirNewestValue)
{
    auto pending = std::make_unique<KVPendingChanges>();
    EXPECT_TRUE (pending->isEmpty());
    EXPECT_FALSE (pending->isPending (4));

    pending->post (4, 1.0f, user);
    pending->post (4, 2.0f, load);
    EXPECT_FALSE (pending->isEmpty());
    EXPECT_TRUE (pending->isPending (4));
    EXPECT_FALSE (pending->isPending (5));
    EXPECT_FLOAT_EQ (pending->getValue (4), 2.0f) << "the newest of both slots";

    Change c {};
    ASSERT_TRUE (pending->take (c.key, c.value, c.loading));
    EXPECT_TRUE (pending->isPending (4)) << "its loading change still waits";
    ASSERT_TRUE (pending->take (c.key, c.value, c.loading));
    EXPECT_FALSE (pending->isPending (4));
    EXPECT_FALSE (pending->take (c.key, c.value, c.loading));
    EXPECT_TRUE (pending->isEmpty());
    EXPECT_FALSE (pending->isPending (-1));
    EXPECT_FALSE (pending->isPending (KVPendingChanges::maxKeys));
}

TEST (PendingChanges, AFloodOfChangesAndWholeStatesNeverOverflows)
{
    // Between two blocks: a hundred whole states (every key, loading), with a
    // user's knob moves in between, then one last state in reverse key order.
    auto pending = std::make_unique<KVPendingChanges>();
    constexpr int n = KVPendingChanges::maxKeys;
    for (int round = 0; round < 100; ++round)
    {
        for (int key = 0; key < n; ++key)
            pending->post (key, (float) round, load);
        for (int key = 0; key < n; key += 3)
            pending->post (key, (float) -round, user);
    }
    for (int key = n - 1; key >= 0; --key)
        pending->post (key, 1000.0f + (float) key, load);
    pending->post (10, 7.0f, user);

    std::vector<Change> expected;
    for (int key = 0; key < n; key += 3)
        expected.push_back ({ key, -99.0f, user });
    for (int key = n - 1; key >= 0; --key)
        expected.push_back ({ key, 1000.0f + (float) key, load });
    expected.push_back ({ 10, 7.0f, user });

    EXPECT_EQ (takeAll (*pending), expected);
    EXPECT_TRUE (pending->isEmpty());

    // And again: nothing of the flood is left behind.
    pending->post (3, 1.0f, user);
    EXPECT_EQ (takeAll (*pending), (std::vector<Change> { { 3, 1.0f, user } }));
}

TEST (PendingChanges, ChangesFromSeveralThreadsWhileTheAudioThreadTakes)
{
    // Each thread moves its own keys up to a last value; whatever ran meanwhile,
    // the last effect each key runs carries its last value, and nothing stays behind.
    auto pending = std::make_unique<KVPendingChanges>();
    constexpr int threads = 3, keysPerThread = 100, moves = 300;
    std::atomic<int> running { threads };
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back ([&, t]
        {
            for (int m = 1; m <= moves; ++m)
                for (int k = 0; k < keysPerThread; ++k)
                    pending->post (t * keysPerThread + k, (float) m, (m % 2) == 0);
            --running;
        });

    std::vector<float> lastTaken ((size_t) KVPendingChanges::maxKeys, 0.0f);
    std::vector<int> lastTakenSlot ((size_t) KVPendingChanges::maxKeys, -1);
    auto drain = [&]
    {
        Change c {};
        while (pending->take (c.key, c.value, c.loading))
        {
            lastTaken[(size_t) c.key] = c.value;
            lastTakenSlot[(size_t) c.key] = c.loading ? 1 : 0;
        }
    };
    while (running.load() > 0)
        drain();
    for (auto& p : posters)
        p.join();
    drain();

    EXPECT_TRUE (pending->isEmpty());
    for (int key = 0; key < threads * keysPerThread; ++key)
    {
        EXPECT_FLOAT_EQ (lastTaken[(size_t) key], (float) moves) << "key " << key;
        EXPECT_EQ (lastTakenSlot[(size_t) key], moves % 2 == 0 ? 1 : 0) << "key " << key;
        EXPECT_FALSE (pending->isPending (key)) << "key " << key;
    }
}

TEST (PendingChanges, TheLastChangeWinsOverAnAmplifierPresetThatWritesTheSameKnob)
{
    // Choosing the Lead 800 head loads its pedal's preset, which sets the
    // 808's drive to 10. The changes come from the editor's thread while
    // the engine runs; the next block runs their effects.
    constexpr int ampType = 206, driveKnob = 451, leadHead = 3;
    struct Case { const char* what; std::vector<std::pair<int, float>> changes; float drive; };
    const Case cases[] = {
        { "knob, then head, then knob again: the knob", { { driveKnob, 3.0f }, { ampType, leadHead }, { driveKnob, 2.0f } }, 2.0f },
        { "head, then knob, then head again: the preset", { { ampType, 1.0f }, { driveKnob, 2.0f }, { ampType, leadHead } }, 10.0f },
        { "head, then knob: the knob", { { ampType, leadHead }, { driveKnob, 2.0f } }, 2.0f },
        { "knob, then head: the preset", { { driveKnob, 2.0f }, { ampType, leadHead } }, 10.0f },
    };
    for (const auto& c : cases)
    {
        ProcessorFixture fixture;
        fixture.prepare (44100.0);
        auto& list = fixture.processor->getParameterList();
        list.setParameter (ampType, 0.0f);
        fixture.process (512);   // this thread is the audio thread from here on

        std::thread editor ([&]
        {
            for (const auto& [id, value] : c.changes)
                list.setParameter (id, value);
        });
        editor.join();
        fixture.process (512);

        EXPECT_FALSE (list.hasPendingChanges()) << c.what;
        EXPECT_FLOAT_EQ (list.getParameter (driveKnob), c.drive) << c.what;
    }
}

TEST (PendingChanges, ThreadsPostingTheSameKeysKeepTheOrderOfLatestChangesAndTheLastValue)
{
    // Threads move the same keys round and round while the audio thread takes.
    // Each thread's changes are taken in the order it made them (a change made
    // after another is never taken before it), and once they stop, the last
    // value of every key is the newest change of one of the threads: never
    // an older change that finished its post after a newer one.
    auto pending = std::make_unique<KVPendingChanges>();
    constexpr int threads = 4, keys = 64, rounds = 4000;
    std::atomic<int> running { threads };
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back ([&, t]
        {
            for (int m = 0; m < rounds; ++m)
                for (int k = 0; k < keys; ++k)
                    pending->post (k, madeBy (t, m * keys + k), user);
            --running;
        });

    std::vector<float> lastTaken ((size_t) keys, -1.0f);
    std::vector<int> lastIndexOf ((size_t) threads, -1);
    int outOfOrder = 0, taken = 0;
    auto drain = [&]
    {
        Change c {};
        while (pending->take (c.key, c.value, c.loading))
        {
            ++taken;
            lastTaken[(size_t) c.key] = c.value;
            const int t = threadOf (c.value), index = indexOf (c.value);
            if (index <= lastIndexOf[(size_t) t])
                ++outOfOrder;
            lastIndexOf[(size_t) t] = index;
        }
    };
    while (running.load() > 0)
        drain();
    for (auto& p : posters)
        p.join();
    drain();

    EXPECT_GT (taken, keys);
    EXPECT_EQ (outOfOrder, 0) << "changes taken before changes their thread made earlier";
    EXPECT_TRUE (pending->isEmpty());
    for (int k = 0; k < keys; ++k)
    {
        EXPECT_EQ (indexOf (lastTaken[(size_t) k]), (rounds - 1) * keys + k) << "key " << k << ": an older change won";
        EXPECT_FLOAT_EQ (pending->getValue (k), lastTaken[(size_t) k]) << "key " << k;
        EXPECT_FALSE (pending->isPending (k)) << "key " << k;
    }
}

TEST (PendingChanges, APostNeverWaitsForAThreadStoppedInsideItsOwnPost)
{
    // Another thread posting is frozen wherever it stands, inside a post or
    // not, as a thread preempted for long; meanwhile the audio thread posts
    // and takes. Its posts never wait (no sleep, a few microseconds of CPU:
    // a spin on a lock held by the frozen thread would take all of the
    // freeze), nothing is taken out of order, and the frozen thread's post
    // is taken once it goes on.
    auto pending = std::make_unique<KVPendingChanges>();
    constexpr int editorKeys = 32, audioKey = 100, freezes = 150;
    ThreadFreezer freezer;
    std::atomic<bool> running { true };
    std::atomic<int> made { 0 };
    constexpr int mostEditorChanges = 1 << 24;   // values stay whole numbers
    std::thread editor ([&]
    {
        for (int i = 0; running.load() && i < mostEditorChanges; ++i)
        {
            pending->post (i % editorKeys, (float) i, user);
            made = i + 1;
            if (i % 4096 == 4095)
                std::this_thread::sleep_for (std::chrono::microseconds (50));   // an editor that lets others run
        }
    });
    while (made.load() < 1000)
        std::this_thread::yield();

    AudioThreadSleeps posts;
    int lastEditorIndex = -1, outOfOrder = 0, froze = 0;
    float lastAudioValue = -1.0f;
    auto drain = [&]
    {
        Change c {};
        while (pending->take (c.key, c.value, c.loading))
            if (c.key != audioKey)
            {
                outOfOrder += (int) c.value <= lastEditorIndex ? 1 : 0;
                lastEditorIndex = (int) c.value;
            }
    };
    for (int round = 0; round < freezes; ++round)
    {
        if (! freezer.freeze (editor.native_handle()))
            continue;
        ++froze;
        for (int i = 0; i < 20; ++i)
        {
            lastAudioValue = (float) (round * 20 + i);
            posts.measure ([&] { pending->post (audioKey, lastAudioValue, user); });
        }
        drain();
        freezer.letGo();
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    running = false;
    editor.join();
    drain();

    ASSERT_GT (froze, 0) << "the posting thread could not be frozen";
    if (AudioThreadSleeps::countsTheProductsSleeps)
        EXPECT_EQ (posts.sleptBlocks, 0) << posts.describe();
    EXPECT_LT (posts.maxCpuMs, 1.0) << posts.describe();
    EXPECT_EQ (outOfOrder, 0);
    EXPECT_EQ (lastEditorIndex, made.load() - 1) << "the editor's last change was taken";
    EXPECT_FLOAT_EQ (pending->getValue (audioKey), lastAudioValue);
    EXPECT_TRUE (pending->isEmpty());
}
