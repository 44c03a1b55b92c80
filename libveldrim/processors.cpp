#include "libveldrim/processors.hpp"

#include <thread>

#if defined(__linux__)
#include <sched.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

namespace veldrim {

std::int32_t processorsOfThisProcess() {
    std::int32_t count = 0;
#if defined(__linux__)
    // The mask of the processors this process may be scheduled on, which taskset,
    // cgroups' cpusets and a container's limits all narrow.
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) == 0) count = CPU_COUNT(&mask);
#elif defined(_WIN32)
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0) {
        for (; process != 0; process &= process - 1) ++count;
    }
#endif
    if (count < 1) count = static_cast<std::int32_t>(std::thread::hardware_concurrency());
    return count < 1 ? 1 : count;
}

}  // namespace veldrim
