#pragma once

#include <atomic>

/** A plain value that one thread may change while others read it, where no
    order with anything else matters (a take's tune and gain, changed by a
    tuning file or the sample editor while the audio thread starts voices
    with them): a relaxed atomic that copies and reads like the value. */
template <typename T>
class KVRelaxedValue
{
public:
    KVRelaxedValue (T v = T()) noexcept : value (v) {}
    KVRelaxedValue (const KVRelaxedValue& other) noexcept : value (other.load()) {}
    KVRelaxedValue& operator= (const KVRelaxedValue& other) noexcept { value.store (other.load(), std::memory_order_relaxed); return *this; }
    KVRelaxedValue& operator= (T v) noexcept { value.store (v, std::memory_order_relaxed); return *this; }
    operator T() const noexcept { return load(); }
    /** For a pointer: reaches what it points at. */
    T operator->() const noexcept { return load(); }
    T load() const noexcept { return value.load (std::memory_order_relaxed); }

private:
    std::atomic<T> value;
};
