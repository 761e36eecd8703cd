#pragma once

// What a live block costs the audio thread and what the system did to the
// thread in it: its CPU time, its elapsed time, whether it slept (gave the
// CPU up: a lock, a wait, a page read from disk) or was switched out.

#include "BenchClock.h"

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace livebench
{
/** What the system did to the calling thread so far, beside running it:
    page faults, the times the scheduler took the CPU from it or it gave the
    CPU up, and the time it stood ready to run but waited for a CPU. */
struct ThreadSchedule
{
    long pageFaults = 0, involuntarySwitches = 0, voluntarySwitches = 0;
    double waitedMicroseconds = 0.0;

    /** schedstatFd: the thread's /proc schedstat, open (or -1). */
    static ThreadSchedule now (int schedstatFd)
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        ThreadSchedule s;
        s.pageFaults = usage.ru_minflt + usage.ru_majflt;
        s.involuntarySwitches = usage.ru_nivcsw;
        s.voluntarySwitches = usage.ru_nvcsw;
        char text[96] = {};
        unsigned long long ran = 0, waited = 0;
        if (schedstatFd >= 0 && pread (schedstatFd, text, sizeof (text) - 1, 0) > 0
            && std::sscanf (text, "%llu %llu", &ran, &waited) == 2)
            s.waitedMicroseconds = (double) waited * 1.0e-3;
        return s;
    }
};

/** One block as the audio thread lived it. */
struct LiveBlockRecord
{
    double cpu = 0.0, wall = 0.0;   // thread CPU time and elapsed time, microseconds
    ThreadSchedule during;          // what happened to the thread in it
    int voices = -1;                // the instrument's voices sounding after it (-1: no instrument)

    /** The thread gave the CPU up inside the block: it slept on a lock, a
        condition or a read. A block's wall time says that only on a quiet
        machine; this says it at any load. */
    bool slept() const { return during.voluntarySwitches > 0; }
};

/** Measures blocks of work on the calling thread, keeping a record of each
    since the last call of recordBlocks. */
class BlockMeter
{
public:
    BlockMeter() : schedstat (open ("/proc/thread-self/schedstat", O_RDONLY)) {}
    ~BlockMeter()
    {
        if (schedstat >= 0)
            close (schedstat);
    }
    BlockMeter (const BlockMeter&) = delete;
    BlockMeter& operator= (const BlockMeter&) = delete;

    /** Keeps a record of each of the next blocks (up to count). */
    void recordBlocks (size_t count)
    {
        records.clear();
        records.reserve (count);
    }

    /** Runs one block of work; returns its thread CPU time in microseconds. */
    template <typename Work>
    double measure (Work&& work)
    {
        const auto before = ThreadSchedule::now (schedstat);
        const double wallStart = cpuMicroseconds (CLOCK_MONOTONIC);
        const double start = cpuMicroseconds (CLOCK_THREAD_CPUTIME_ID);
        work();
        const double spent = cpuMicroseconds (CLOCK_THREAD_CPUTIME_ID) - start;
        const double wall = cpuMicroseconds (CLOCK_MONOTONIC) - wallStart;
        const auto after = ThreadSchedule::now (schedstat);
        if (records.size() < records.capacity())
        {
            LiveBlockRecord r { spent, wall, {} };
            r.during.pageFaults = after.pageFaults - before.pageFaults;
            r.during.involuntarySwitches = after.involuntarySwitches - before.involuntarySwitches;
            r.during.voluntarySwitches = after.voluntarySwitches - before.voluntarySwitches;
            r.during.waitedMicroseconds = after.waitedMicroseconds - before.waitedMicroseconds;
            records.push_back (r);
        }
        return spent;
    }

    std::vector<LiveBlockRecord> records;

private:
    int schedstat;
};
} // namespace livebench
