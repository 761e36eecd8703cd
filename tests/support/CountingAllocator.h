#pragma once

// Replaces the global operator new and delete of the test executable that
// includes it, counting the allocations and frees the calling thread makes
// while a CountAllocations object lives. Include it in exactly one source
// file of an executable: the replacement operators may be defined only once.
//
// Without a sanitizer (which brings allocation functions of its own) the C
// functions are replaced too: the framework's audio buffers and heap blocks
// allocate with malloc and calloc, not with operator new.
//
// Replace all of new and delete or none: with only some replaced, memory from
// the library's new reaches this delete (and free), which a checked build reports.

#include "support/AllocationGate.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define KGRT_COUNT_C_ALLOCATIONS 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define KGRT_COUNT_C_ALLOCATIONS 0
 #endif
#endif
#if ! defined(KGRT_COUNT_C_ALLOCATIONS) && defined(__GLIBC__)
 #define KGRT_COUNT_C_ALLOCATIONS 1
#endif
#ifndef KGRT_COUNT_C_ALLOCATIONS
 #define KGRT_COUNT_C_ALLOCATIONS 0
#endif

#if KGRT_COUNT_C_ALLOCATIONS
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
}
#endif

namespace
{
thread_local bool countingThisThread = false;
std::atomic<long> allocations { 0 };
std::atomic<long> frees { 0 };

void* rawAllocate (std::size_t size)
{
#if KGRT_COUNT_C_ALLOCATIONS
    return __libc_malloc (size);
#else
    return std::malloc (size);
#endif
}

void rawFree (void* p)
{
#if KGRT_COUNT_C_ALLOCATIONS
    __libc_free (p);
#else
    std::free (p);
#endif
}

void noteAllocation()
{
    if (countingThisThread)
        allocations.fetch_add (1);
}

void noteFree (void* p)
{
    if (p != nullptr && countingThisThread)
        frees.fetch_add (1);
}

void* allocate (std::size_t size)
{
    AllocationGate::pass();
    noteAllocation();
    if (void* p = rawAllocate (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    noteFree (p);
    rawFree (p);
}

struct CountAllocations
{
    CountAllocations() { allocations = 0; frees = 0; countingThisThread = true; }
    ~CountAllocations() { countingThisThread = false; }
};
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
// Every form that frees what the forms above allocate is replaced too: a
// library's own delete would not take memory from malloc.
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }

#if KGRT_COUNT_C_ALLOCATIONS
extern "C"
{
void* malloc (size_t size) noexcept
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size) noexcept
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* p, size_t size) noexcept
{
    noteAllocation();
    return __libc_realloc (p, size);
}

void* aligned_alloc (size_t alignment, size_t size) noexcept
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* memalign (size_t alignment, size_t size) noexcept
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** out, size_t alignment, size_t size) noexcept
{
    noteAllocation();
    void* p = __libc_memalign (alignment, size);
    if (p == nullptr)
        return 12;   // ENOMEM
    *out = p;
    return 0;
}

void free (void* p) noexcept
{
    noteFree (p);
    __libc_free (p);
}
}
#endif
