#pragma once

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
    its memory is fixed.

    Posting takes no lock, so the audio thread posts beside the editor's and
    the host's threads without waiting for any of them. A post reserves its
    stamp (one atomic increment), stores its slot's stamp and value, and is
    complete; posts complete in any order. A post announces itself before it
    reserves its stamp, with a bound its stamp cannot fall below, so a taker
    gathers only the stamps below every post still on its way: a post whose
    thread was preempted between its reservation and its stores is neither
    missed nor overtaken by a later one, and the record is not empty until
    it is taken. Of two posts to one slot the newer stamp's value stays,
    whichever finishes last. */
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

    /** Any thread: whether no change waits (a post on its way waits). */
    bool isEmpty() const { return reserved.load() == drainedUpTo.load(); }

private:
    static constexpr int numSlots = 2 * maxKeys;   // slot = key * 2 + loading
    static constexpr int numAnnouncements = 32;    // posts on their way at once that do not hold the taker back
    static_assert (std::atomic<uint64_t>::is_always_lock_free, "posts and takes use no lock");
    static bool valid (int key) { return (unsigned) key < (unsigned) maxKeys; }
    bool slotWaits (int slot) const;
    /** The newest stamp below every post still on its way. */
    uint64_t completeUpTo() const;
    /** Gathers the waiting slots stamped up to completeUpTo, oldest first. */
    void gatherWaiting();

    /** A stamp and the value of its post, the newer stamp's value kept. */
    struct Latest
    {
        std::atomic<uint64_t> stamp { 0 };
        std::atomic<uint64_t> word { 0 };   // the value's bits and the low half of its stamp
        void offer (uint64_t newStamp, float value);
        float value() const;
        /** The value of the post stamped ofStamp; false when that post is no longer the slot's latest. */
        bool valueOf (uint64_t ofStamp, float& value) const;
    };

    /** A post on its way: claims a free announcement (or, with none free,
        counts itself among the unannounced) for as long as it lasts. */
    class Announcement
    {
    public:
        explicit Announcement (KVPendingChanges& owner);
        ~Announcement();
    private:
        KVPendingChanges& owner;
        int index = -1;
    };

    struct Waiting
    {
        int slot;
        uint64_t stamp;
    };

    // Stamps count the posts from 1; a slot waits while its latest stamp is
    // not the one whose effect was taken. 64 bits never wrap.
    std::array<Latest, numSlots> slots {};
    std::array<std::atomic<uint64_t>, numSlots> takenStamps {};
    std::array<Latest, maxKeys> newest {};
    std::atomic<uint64_t> reserved { 0 };           // the newest stamp given to a post
    std::atomic<uint64_t> drainedUpTo { 0 };        // every post up to this stamp was taken
    // A post on its way holds a bound at or below its stamp here (0: free).
    std::array<std::atomic<uint64_t>, numAnnouncements> announcements {};
    std::atomic<int> unannounced { 0 };             // posts on their way that found no free announcement

    // The taker's own: the batch it works through, in stamp order.
    std::array<Waiting, numSlots> batch {};
    int batchSize = 0;
    int batchNext = 0;
    uint64_t batchLimit = 0;
};
