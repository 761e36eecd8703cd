// Records every call through which a thread can wait for another (a mutex or
// a read-write lock taken outright, a semaphore or a condition waited on, a
// yield, a sleep, a join) or for the disk (a file opened or read), each with
// the stack that made it, and writes them out when the process ends. Loaded
// with LD_PRELOAD into a test or benchmark program; tools/lock-trace/
// lock_report.py turns the records into the list of waits met inside
// processBlock and of the other stacks that take the same locks.
//
// It allocates nothing itself: the records live in a fixed table, filled
// without locks, so it can stand between any thread and any lock.

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>

namespace
{
enum Kind
{
    mutexLock,
    readLock,
    writeLock,
    semaphoreWait,
    conditionWait,
    yieldCpu,
    timedSleep,
    threadJoin,
    fileOpen,
    fileRead,
    numKinds
};

const char* const kindNames[numKinds] = { "mutex", "rwlock-read", "rwlock-write", "semaphore-wait", "condition-wait",
                                          "yield", "sleep", "join", "file-open", "file-read" };

constexpr int maxFrames = 40;
constexpr uint64_t tableSize = uint64_t { 1 } << 16;

struct Record
{
    std::atomic<uint64_t> key { 0 };   // 0: free
    std::atomic<bool> filled { false };
    std::atomic<uint64_t> calls { 0 };
    const void* object = nullptr;
    int kind = 0;
    int depth = 0;
    long firstThread = 0;
    void* frames[maxFrames] {};
};

Record records[tableSize];
std::atomic<uint64_t> dropped { 0 };
thread_local bool tracing = false;

uint64_t keyOf (Kind kind, const void* object, void* const* frames, int depth)
{
    uint64_t h = 1469598103934665603ull ^ (uint64_t) kind;
    auto mix = [&h] (uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    mix ((uint64_t) (uintptr_t) object);
    for (int i = 0; i < depth; ++i)
        mix ((uint64_t) (uintptr_t) frames[i]);
    return h | 1;
}

void store (Kind kind, const void* object)
{
    if (tracing)
        return;
    tracing = true;
    void* frames[maxFrames];
    const int depth = backtrace (frames, maxFrames);
    const uint64_t key = keyOf (kind, object, frames, depth);
    for (uint64_t probe = 0; probe < tableSize; ++probe)
    {
        Record& r = records[(key + probe) & (tableSize - 1)];
        uint64_t seen = r.key.load (std::memory_order_acquire);
        if (seen == 0 && r.key.compare_exchange_strong (seen, key, std::memory_order_acq_rel))
        {
            r.object = object;
            r.kind = kind;
            r.depth = depth;
            r.firstThread = (long) syscall (SYS_gettid);
            std::memcpy (r.frames, frames, sizeof (void*) * (size_t) depth);
            r.filled.store (true, std::memory_order_release);
            seen = key;
        }
        if (seen == key)
        {
            r.calls.fetch_add (1, std::memory_order_relaxed);
            tracing = false;
            return;
        }
    }
    dropped.fetch_add (1, std::memory_order_relaxed);
    tracing = false;
}

// The next definition of a wrapped function, looked up once. No function
// static with a guard: the guard's own wait could come back here.
void* nextDefinition (std::atomic<void*>& slot, const char* name)
{
    void* found = slot.load (std::memory_order_acquire);
    if (found == nullptr)
    {
        found = dlsym (RTLD_NEXT, name);
        slot.store (found, std::memory_order_release);
    }
    return found;
}

#define KGRT_REAL(name)                      \
    static std::atomic<void*> next_##name {}; \
    auto const real_##name = reinterpret_cast<decltype (&::name)> (nextDefinition (next_##name, #name))

void writeAll (int fd, const char* text, size_t size)
{
    while (size > 0)
    {
        const ssize_t n = ::write (fd, text, size);
        if (n <= 0)
            return;
        text += n;
        size -= (size_t) n;
    }
}

void writeLine (int fd, const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start (args, format);
    const int n = vsnprintf (line, sizeof line, format, args);
    va_end (args);
    if (n > 0)
        writeAll (fd, line, (size_t) std::min (n, (int) sizeof line - 1));
}

void copyMaps (int fd)
{
    const int maps = ::open ("/proc/self/maps", O_RDONLY);
    if (maps < 0)
        return;
    char buffer[4096];
    for (ssize_t n; (n = ::read (maps, buffer, sizeof buffer)) > 0;)
        writeAll (fd, buffer, (size_t) n);
    ::close (maps);
}

// Written when the process ends: one line a distinct call (its kind, the
// object waited on, how often, the first thread, the return addresses),
// then the process's memory map for the report's symbols.
__attribute__ ((destructor)) void writeRecords()
{
    tracing = true;
    const char* folder = std::getenv ("KGRT_LOCK_TRACE_DIR");
    if (folder == nullptr)
        return;
    char path[4096];
    std::snprintf (path, sizeof path, "%s/trace.%d", folder, (int) getpid());
    const int fd = ::open (path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    char exe[4096] = {};
    const ssize_t n = readlink ("/proc/self/exe", exe, sizeof exe - 1);
    writeLine (fd, "program %s\n", n > 0 ? exe : "?");
    writeLine (fd, "dropped %llu\n", (unsigned long long) dropped.load());
    for (auto& r : records)
    {
        if (! r.filled.load (std::memory_order_acquire))
            continue;
        writeLine (fd, "call %s %p %llu %ld", kindNames[r.kind], r.object, (unsigned long long) r.calls.load(), r.firstThread);
        for (int i = 0; i < r.depth; ++i)
            writeLine (fd, " %p", r.frames[i]);
        writeLine (fd, "\n");
    }
    writeLine (fd, "maps\n");
    copyMaps (fd);
    ::close (fd);
}
} // namespace

extern "C"
{
int pthread_mutex_lock (pthread_mutex_t* m)
{
    KGRT_REAL (pthread_mutex_lock);
    store (mutexLock, m);
    return real_pthread_mutex_lock (m);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* l)
{
    KGRT_REAL (pthread_rwlock_rdlock);
    store (readLock, l);
    return real_pthread_rwlock_rdlock (l);
}

int pthread_rwlock_wrlock (pthread_rwlock_t* l)
{
    KGRT_REAL (pthread_rwlock_wrlock);
    store (writeLock, l);
    return real_pthread_rwlock_wrlock (l);
}

int sem_wait (sem_t* s)
{
    KGRT_REAL (sem_wait);
    store (semaphoreWait, s);
    return real_sem_wait (s);
}

int sem_timedwait (sem_t* s, const timespec* t)
{
    KGRT_REAL (sem_timedwait);
    store (semaphoreWait, s);
    return real_sem_timedwait (s, t);
}

int pthread_cond_wait (pthread_cond_t* c, pthread_mutex_t* m)
{
    static std::atomic<void*> slot {};
    if (slot.load() == nullptr)
        slot.store (dlvsym (RTLD_NEXT, "pthread_cond_wait", "GLIBC_2.3.2"));
    auto const next = reinterpret_cast<int (*) (pthread_cond_t*, pthread_mutex_t*)> (slot.load());
    store (conditionWait, c);
    return next (c, m);
}

int pthread_cond_timedwait (pthread_cond_t* c, pthread_mutex_t* m, const timespec* t)
{
    static std::atomic<void*> slot {};
    if (slot.load() == nullptr)
        slot.store (dlvsym (RTLD_NEXT, "pthread_cond_timedwait", "GLIBC_2.3.2"));
    auto const next = reinterpret_cast<int (*) (pthread_cond_t*, pthread_mutex_t*, const timespec*)> (slot.load());
    store (conditionWait, c);
    return next (c, m, t);
}

int sched_yield()
{
    KGRT_REAL (sched_yield);
    store (yieldCpu, nullptr);
    return real_sched_yield();
}

int nanosleep (const timespec* t, timespec* rest)
{
    KGRT_REAL (nanosleep);
    store (timedSleep, nullptr);
    return real_nanosleep (t, rest);
}

int clock_nanosleep (clockid_t clock, int flags, const timespec* t, timespec* rest)
{
    KGRT_REAL (clock_nanosleep);
    store (timedSleep, nullptr);
    return real_clock_nanosleep (clock, flags, t, rest);
}

int usleep (useconds_t us)
{
    KGRT_REAL (usleep);
    store (timedSleep, nullptr);
    return real_usleep (us);
}

int pthread_join (pthread_t t, void** result)
{
    KGRT_REAL (pthread_join);
    store (threadJoin, nullptr);
    return real_pthread_join (t, result);
}

int open (const char* path, int flags, ...)
{
    KGRT_REAL (open);
    va_list args;
    va_start (args, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? (mode_t) va_arg (args, int) : 0;
    va_end (args);
    store (fileOpen, nullptr);
    return real_open (path, flags, mode);
}

int openat (int dir, const char* path, int flags, ...)
{
    KGRT_REAL (openat);
    va_list args;
    va_start (args, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? (mode_t) va_arg (args, int) : 0;
    va_end (args);
    store (fileOpen, nullptr);
    return real_openat (dir, path, flags, mode);
}

ssize_t read (int fd, void* buffer, size_t size)
{
    KGRT_REAL (read);
    store (fileRead, nullptr);
    return real_read (fd, buffer, size);
}

ssize_t pread (int fd, void* buffer, size_t size, off_t offset)
{
    KGRT_REAL (pread);
    store (fileRead, nullptr);
    return real_pread (fd, buffer, size, offset);
}
}
