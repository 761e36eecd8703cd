#pragma once

// CPU time as the benchmarks read it: of the calling thread or of the whole
// process, in microseconds.

#include <ctime>

inline double cpuMicroseconds (clockid_t clock)
{
    timespec t {};
    clock_gettime (clock, &t);
    return (double) t.tv_sec * 1.0e6 + (double) t.tv_nsec * 1.0e-3;
}
