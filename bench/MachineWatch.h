#pragma once

// What the machine did beside a measured thread over a run: its steal time
// and the device interrupts of the thread's CPU.

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace livebench
{
/** What the machine did beside the measured thread over a run: its steal
    time, and the device interrupts of the CPU the thread started on (the
    CPU it ran on throughout when the bench is pinned with taskset -c N). */
class MachineWatch
{
public:
    void report (benchmark::State& state) const
    {
        state.counters["steal_ms"] = machineStealMilliseconds() - stealAtStart;
        state.counters["cpu"] = cpu;
        state.counters["cpu_device_irqs"] = (double) (deviceInterruptsOn (cpu) - interruptsAtStart);
    }

    /** Device interrupts the given CPU has taken so far. Their handlers run on
        whatever thread that CPU was running and are charged to it as its own CPU
        time, unless the kernel accounts interrupt time apart. */
    static long long deviceInterruptsOn (int cpu)
    {
        std::ifstream in ("/proc/interrupts");
        std::string line;
        if (cpu < 0 || ! std::getline (in, line))
            return 0;
        // The header names the CPUs' columns; the device lines start with a number.
        std::istringstream header (line);
        std::string name;
        int column = -1;
        for (int i = 0; header >> name; ++i)
            if (name == "CPU" + std::to_string (cpu))
                column = i;
        long long total = 0;
        while (column >= 0 && std::getline (in, line))
        {
            std::istringstream fields (line);
            std::string label;
            fields >> label;
            if (label.empty() || ! std::isdigit ((unsigned char) label[0]))
                continue;
            long long count = 0;
            for (int i = 0; i <= column && fields >> count; ++i) {}
            total += count;
        }
        return total;
    }

    /** The machine's steal time so far (all CPUs), in milliseconds: time a
        virtual machine's CPUs were ready but the hypervisor ran something else. */
    static double machineStealMilliseconds()
    {
        std::FILE* f = std::fopen ("/proc/stat", "r");
        if (f == nullptr)
            return 0.0;
        unsigned long long v[8] = {};
        const int read = std::fscanf (f, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", v, v + 1, v + 2, v + 3, v + 4,
                                      v + 5, v + 6, v + 7);
        std::fclose (f);
        return read == 8 ? 1000.0 * (double) v[7] / (double) sysconf (_SC_CLK_TCK) : 0.0;
    }

private:
    int cpu = sched_getcpu();
    double stealAtStart = machineStealMilliseconds();
    long long interruptsAtStart = deviceInterruptsOn (cpu);
};
} // namespace livebench
