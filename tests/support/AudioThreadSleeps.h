#pragma once

// What a host's audio thread did inside each block besides computing: the
// blocks in which it slept (gave its CPU up: a wait on a lock or a
// semaphore, or for I/O, counted by the kernel as a voluntary context
// switch) and the CPU time each block took. Both hold at any machine load,
// where a block's wall time does not: a block that waits for another thread
// sleeps, and one that builds what another thread should have built spends
// the build's CPU time.

#include "support/ThreadChecked.h"

#include <sys/resource.h>

#include <algorithm>
#include <ctime>
#include <string>


class AudioThreadSleeps
{
public:
    /** False under the thread sanitizer: there every release (an atomic
        store, a semaphore's post) takes a lock of the checker's own, which
        the acquiring thread takes too, so a block can sleep where the
        product never does. Tests check the count only where it is the
        product's. */
#ifdef KGRT_THREAD_CHECKED
    static constexpr bool countsTheProductsSleeps = false;
#else
    static constexpr bool countsTheProductsSleeps = true;
#endif

    /** False under a sanitizer, whose checks multiply every block's CPU
        time: tests hold a block's cost to its budget only in a plain build. */
#ifdef KGRT_SANITIZED
    static constexpr bool costsAreTheProducts = false;
#else
    static constexpr bool costsAreTheProducts = true;
#endif

    /** Runs one block on the calling thread (the audio thread) and keeps its figures. */
    template <typename Block>
    void measure (Block&& block)
    {
        const long switchesBefore = voluntarySwitches();
        const double cpuBefore = threadCpuMs();
        block();
        const double cpu = threadCpuMs() - cpuBefore;
        const bool slept = voluntarySwitches() > switchesBefore;
        if (slept)
        {
            ++sleptBlocks;
            if (firstSleptBlock < 0)
                firstSleptBlock = blocks;
        }
        if (cpu > maxCpuMs)
        {
            maxCpuMs = cpu;
            costliestBlock = blocks;
        }
        ++blocks;
    }

    std::string describe() const
    {
        return std::to_string (sleptBlocks) + " of " + std::to_string (blocks) + " blocks slept (first: block "
             + std::to_string (firstSleptBlock) + "); the costliest block " + std::to_string (costliestBlock) + " took "
             + std::to_string (maxCpuMs) + " ms of CPU";
    }

    int blocks = 0;
    int sleptBlocks = 0;
    int firstSleptBlock = -1;
    double maxCpuMs = 0.0;
    int costliestBlock = -1;

private:
    static long voluntarySwitches()
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return usage.ru_nvcsw;
    }

    static double threadCpuMs()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1.0e3 + (double) t.tv_nsec * 1.0e-6;
    }
};
