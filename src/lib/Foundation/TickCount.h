#pragma once

// The 64-bit millisecond tick counter: milliseconds since the system started.
// It never goes back and never wraps, and it counts time spent suspended, so
// a delay or an age measured across a suspend is its real length. Reading it
// is one vDSO call (no system call, no lock): every message is stamped with it.

#include <cstdint>
#include <ctime>

// render path
inline std::uint64_t TickCount64() noexcept
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}
