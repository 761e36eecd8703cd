#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

/** Hands copies of an edited document from one producer thread (the message
    thread) to one consumer thread (the audio thread) without locks.

    Capacity slots, one of which always stays empty; a full ring drops the
    new copy. The consumer adopts the newest waiting copy by copying a shared
    pointer (an atomic count increment, no allocation). The producer keeps
    every copy it published in a retired list and frees a copy only when it
    holds the last reference, so a copy is never freed on the audio thread. */
template <typename T, int Capacity>
class KVSnapshotRing
{
public:
    KVSnapshotRing() { retired.reserve (Capacity + 4); }

    /** Producer: publishes a copy; false when the ring was full (the copy is dropped). */
    bool publish (const T& document)
    {
        collectGarbage();
        const int w = writeIndex.load (std::memory_order_relaxed);
        const int next = (w + 1) % Capacity;
        if (next == readIndex.load (std::memory_order_acquire))
            return false;
        auto snapshot = std::make_shared<T> (document);
        retired.push_back (snapshot);
        slots[(size_t) w] = std::move (snapshot);
        writeIndex.store (next, std::memory_order_release);
        return true;
    }

    /** Consumer: makes the newest waiting copy current; false when none waits. */
    bool adoptNewest (std::shared_ptr<T>& current)
    {
        int r = readIndex.load (std::memory_order_relaxed);
        const int w = writeIndex.load (std::memory_order_acquire);
        if (r == w)
            return false;
        const int newest = (w + Capacity - 1) % Capacity;
        current = slots[(size_t) newest];   // the old current is still held by the retired list
        readIndex.store (w, std::memory_order_release);
        return true;
    }

    /** Producer: frees the copies nobody but the retired list holds. */
    void collectGarbage()
    {
        retired.erase (std::remove_if (retired.begin(), retired.end(),
                                       [] (const std::shared_ptr<T>& p) { return p.use_count() == 1; }),
                       retired.end());
    }

    int waiting() const
    {
        return (writeIndex.load() - readIndex.load() + Capacity) % Capacity;
    }

private:
    std::array<std::shared_ptr<T>, Capacity> slots;
    std::atomic<int> readIndex { 0 };     // written by the consumer
    std::atomic<int> writeIndex { 0 };    // written by the producer
    std::vector<std::shared_ptr<T>> retired;   // producer only
};
