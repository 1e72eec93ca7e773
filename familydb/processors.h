#pragma once

// Inside the engine only: how many threads a pass over every record may use.

#include <algorithm>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

// The processors this process may run on, which may be fewer than the machine has (taskset, a
// container's share): more threads than that only take turns on the same processors.
inline unsigned usableProcessors()
{
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}
