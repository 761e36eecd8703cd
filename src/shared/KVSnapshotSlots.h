#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

/** The latest copy of each of a few documents (the strum pattern slots),
    published by the threads that edit or load them and shared by the audio
    thread without a lock. The standard library's atomic shared-pointer
    functions take a mutex from a process-wide pool that every thread of the
    host can hold: the audio thread must never wait there.

    Each slot points at a holder (a shared pointer on the heap) that the
    publisher swaps. The reader marks itself reading, loads the holder and
    copies it (an atomic count increment: no lock, no allocation). Replaced
    holders are kept until no reader can still be copying them and nobody
    else shares their copy, so a copy is never freed on the audio thread.

    Publishers are serialised by their callers (one thread at a time); the
    reader is the audio thread. The reading mark and the swap are in one total
    order (sequentially consistent): a publisher that finds no reader at work
    after its swap knows every later reader sees only the new holder. */
template <typename T, size_t numSlots>
class KVSnapshotSlots
{
public:
    KVSnapshotSlots() = default;
    KVSnapshotSlots (const KVSnapshotSlots&) = delete;
    KVSnapshotSlots& operator= (const KVSnapshotSlots&) = delete;

    ~KVSnapshotSlots()
    {
        for (auto& slot : holders)
            delete slot.load();
        for (auto* holder : replaced)
            delete holder;
    }

    /** A publishing thread: slot's copy from now on. */
    void publish (size_t slot, std::shared_ptr<T> copy)
    {
        if (slot >= numSlots)
            return;
        auto* holder = new std::shared_ptr<T> (std::move (copy));
        if (auto* old = holders[slot].exchange (holder))
            replaced.push_back (old);
        releaseUnshared();
    }

    /** The audio thread: a share of slot's latest copy, empty when none was
        published. Never blocks, allocates or frees. */
    std::shared_ptr<T> read (size_t slot) const
    {
        if (slot >= numSlots)
            return {};
        reading.store (true);
        std::shared_ptr<T> share;
        if (const auto* holder = holders[slot].load())
            share = *holder;
        reading.store (false);
        return share;
    }

private:
    /** Frees the replaced holders whose copy nobody else shares, unless a
        reader may be copying one of them right now (then the next publish
        tries again). */
    void releaseUnshared()
    {
        if (reading.load())
            return;
        for (auto it = replaced.begin(); it != replaced.end();)
        {
            if ((*it)->use_count() <= 1)
            {
                delete *it;
                it = replaced.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }

    std::array<std::atomic<std::shared_ptr<T>*>, numSlots> holders {};
    mutable std::atomic<bool> reading { false };
    std::vector<std::shared_ptr<T>*> replaced;   // publishers only
};
