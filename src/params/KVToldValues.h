#pragma once

#include <array>
#include <atomic>
#include <cstdint>

/** The last values a parameter told the host, so that the host's echo of
    one of them is known for what it is. A host sends back what it is told
    (it records it, or hands it to its processor with the next block); an
    echo of a value told before the parameter changed again would replace
    the newer value with the older one.

    An echo is recognised only as a value equal to one told, still awaited,
    of a telling older than the parameter's latest change, and at most once:
    a host sends what it was told once, in the order told, and soon. So a
    telling is awaited until it or a later one comes back, until the host
    changes the value of its own, or for echoWindowMs at most; a host value
    equal to nothing awaited, or to a telling of the latest value, is the
    host's own change. Any thread tells and asks. */
class KVToldValues
{
public:
    static constexpr int numSlots = 16;
    static constexpr uint32_t echoWindowMs = 250;

    /** Before the host is told: the normalised value told, with the
        parameter's change count read before the value was. */
    void told (float normalised, uint32_t changeCount, uint32_t nowMs);

    /** A value from the host that differs from the parameter's: whether it
        is the echo of a value told before the parameter's change count
        moved on. If so, it and every earlier telling are no longer awaited. */
    bool takeStaleEcho (float normalised, uint32_t changeCount, uint32_t nowMs);

    /** A value from the host equal to the parameter's: the echo of the
        newest telling of it, if one is awaited; the tellings up to it are
        no longer awaited. */
    void takeCurrentEcho (float normalised, uint32_t nowMs);

    /** The host changed the value of its own: an echo sent before it has
        come already (or been replaced by it, as hosts keep only the latest
        value of a parameter for the next block), so no telling so far is
        awaited any longer. */
    void hostChanged() { awaitOnlyAfter (tellings.load()); }

    static uint32_t nowMs();

private:
    struct Slot
    {
        std::atomic<uint32_t> number { 0 };   // the telling's number, 0 while written
        std::atomic<float> value { 0.0f };
        std::atomic<uint32_t> changeCount { 0 };
        std::atomic<uint32_t> toldAtMs { 0 };
    };

    /** The newest awaited telling of a value (0: none), and its change count. */
    uint32_t findAwaited (float normalised, uint32_t nowMs, uint32_t& changeCount) const;
    void awaitOnlyAfter (uint32_t number);
    static bool same (float a, float b);

    std::array<Slot, numSlots> slots;
    std::atomic<uint32_t> tellings { 0 };
    std::atomic<uint32_t> echoedUpTo { 0 };   // tellings up to this one are no longer awaited
};
