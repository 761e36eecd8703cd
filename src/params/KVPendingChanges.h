#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

/** Changes made off the audio thread whose engine side effects wait for the
    audio thread. The changed value itself is stored where every reader sees
    it at once; this only records which keys still owe their side effect, in
    the order of their latest change, with the newest value of each.

    Some effects write other keys (an amplifier choice loads its pedal's
    knobs), so the order is that of each key's latest change: a key changed
    again before its effect ran moves behind everything changed before, and
    the last change made wins over an effect that would overwrite it.

    A key waits at most twice: once for changes a user made and once for
    changes a state or preset load made (these hold back some side effects).
    Nothing is appended per change: each waiting slot carries the stamp of its
    latest change, and the taker orders the waiting slots by stamp. So the
    record never overflows, however many changes (whole states included,
    every key re-posted any number of times) arrive between two blocks, and
    its memory is fixed. */
class KVPendingChanges
{
public:
    static constexpr int maxKeys = 512;

    /** Any thread: key owes its effect with this value. */
    void post (int key, float value, bool loading);

    /** Any thread: whether key still owes an effect, and its newest value. */
    bool isPending (int key) const;
    float getValue (int key) const;

    /** The audio thread, or a thread that runs while the audio thread cannot:
        the next change in order with its newest value; false when none waits.
        Never blocks or allocates. */
    bool take (int& key, float& value, bool& loading);

    /** Any thread: whether no change waits. */
    bool isEmpty() const { return lastStamp.load (std::memory_order_acquire) == drainedUpTo.load (std::memory_order_acquire); }

private:
    static constexpr int numSlots = 2 * maxKeys;   // slot = key * 2 + loading
    static_assert (std::atomic<uint64_t>::is_always_lock_free, "the audio thread reads the stamps without a lock");
    static bool valid (int key) { return (unsigned) key < (unsigned) maxKeys; }
    bool slotWaits (int slot) const;
    /** Gathers the waiting slots stamped up to the newest published stamp, oldest first. */
    void gatherWaiting();

    struct Waiting
    {
        int slot;
        uint64_t stamp;
    };

    // Stamps count the posts from 1; a slot waits while its latest stamp is
    // not the one whose effect was taken. 64 bits never wrap.
    std::array<std::atomic<uint64_t>, numSlots> stamps {};
    std::array<std::atomic<uint64_t>, numSlots> takenStamps {};
    std::array<std::atomic<float>, numSlots> values {};
    std::array<std::atomic<float>, maxKeys> newest {};
    std::atomic<uint64_t> lastStamp { 0 };          // published after the slot's stamp
    std::atomic<uint64_t> drainedUpTo { 0 };        // every post up to this stamp was taken
    juce::SpinLock producerLock;                    // held only for the stores of one post

    // The taker's own: the batch it works through, in stamp order.
    std::array<Waiting, numSlots> batch {};
    int batchSize = 0;
    int batchNext = 0;
    uint64_t batchLimit = 0;
};
