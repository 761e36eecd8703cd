#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/** Changes made off the audio thread whose engine side effects wait for the
    audio thread. The changed value itself is stored where every reader sees
    it at once; this only records which keys still owe their side effect, in
    the order of their first change, with the newest value of each.

    A key waits at most twice: once for changes a user made and once for
    changes a state or preset load made (these hold back some side effects).
    Changed again before its effect ran, a key keeps its place and takes the
    newer value. The queue can therefore hold every key at the same time and
    never overflows, however many changes (whole states included) arrive
    between two blocks. */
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
        the next change in order with its newest value; false when none waits. */
    bool take (int& key, float& value, bool& loading);

    bool isEmpty() const { return fifo.getNumReady() == 0; }

private:
    static constexpr int numSlots = 2 * maxKeys;   // slot = key * 2 + loading
    static bool valid (int key) { return (unsigned) key < (unsigned) maxKeys; }

    std::array<std::atomic<bool>, numSlots> pending {};
    std::array<std::atomic<float>, numSlots> values {};
    std::array<std::atomic<float>, maxKeys> newest {};
    juce::AbstractFifo fifo { numSlots + 1 };      // one slot stays free in an AbstractFifo
    std::array<int, numSlots + 1> order {};
    juce::SpinLock producerLock;                    // held only for the write of one slot
};
