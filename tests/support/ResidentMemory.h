#pragma once

#include <fstream>
#include <unistd.h>

/** The test process's resident memory in megabytes: what a structure really
    holds once built, whatever it reserved. */
inline double residentMegabytes()
{
    std::ifstream statm ("/proc/self/statm");
    long total = 0, resident = 0;
    statm >> total >> resident;
    return (double) resident * (double) sysconf (_SC_PAGESIZE) / 1048576.0;
}
