#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>

/** Changes made off the audio thread whose engine side effects wait for the
    audio thread. The changed value itself is stored where every reader sees
    it at once; this only records which keys still owe their side effect, in
    the order of their first change, with the newest value of each.

    A key waits at most once: a key changed again before its effect ran keeps
    its place and takes the newer value. The queue can therefore hold every
    key at the same time and never overflows, however many changes (whole
    states included) arrive between two blocks. */
class KVPendingChanges
{
public:
    static constexpr int maxKeys = 512;

    /** Any thread: key owes its effect with this value. */
    void post (int key, float value, bool loading);

    /** Any thread: whether key still owes its effect, and with which value. */
    bool isPending (int key) const;
    float getValue (int key) const;

    /** The audio thread, or a thread that runs while the audio thread cannot:
        the next key in order with its newest value; false when none waits. */
    bool take (int& key, float& value, bool& loading);

    bool isEmpty() const { return fifo.getNumReady() == 0; }

private:
    static bool valid (int key) { return (unsigned) key < (unsigned) maxKeys; }

    std::array<std::atomic<bool>, maxKeys> pending {};
    std::array<std::atomic<float>, maxKeys> values {};
    std::array<std::atomic<bool>, maxKeys> loadingFlags {};
    juce::AbstractFifo fifo { maxKeys + 1 };   // one slot stays free in an AbstractFifo
    std::array<int, maxKeys + 1> order {};
    juce::SpinLock producerLock;                // held only for the write of one key
};
