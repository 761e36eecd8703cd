#pragma once

#include <array>
#include <atomic>

/** Hands the newest of a run of values from one producing thread to one
    consuming thread without locks or waits: three slots, one being written,
    one being read and one in the middle that the two exchange. A value the
    consumer did not take before the next was published is dropped: the
    latest wins. */
template <class Value>
class LatestValueSlot
{
public:
    /** Producer: the slot to fill before publish(). */
    Value& toWrite() { return slots[(size_t) writing]; }

    /** Producer: makes the filled slot the newest. */
    void publish() { writing = middle.exchange (writing | fresh, std::memory_order_acq_rel) & slotMask; }

    /** Consumer: the newest value if one came since the last take, else null. */
    const Value* takeLatest()
    {
        if ((middle.load (std::memory_order_acquire) & fresh) == 0)
            return nullptr;
        reading = middle.exchange (reading, std::memory_order_acq_rel) & slotMask;
        return &slots[(size_t) reading];
    }

private:
    static constexpr int fresh = 4, slotMask = 3;
    std::array<Value, 3> slots {};
    int writing = 0;   // producer
    int reading = 1;   // consumer
    std::atomic<int> middle { 2 };
};
