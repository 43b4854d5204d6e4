#pragma once

#include <chrono>

namespace ending {

// Every wait of an ending, each with its bound. Endings run in signal handlers and on any thread,
// where nothing may wait for ever.

// The removal of the temporary folder waits this long for a file that another thread makes in it,
// looking again every kMakingFileStep.
inline constexpr std::chrono::seconds kMakingFileWait{1};
inline constexpr std::chrono::milliseconds kMakingFileStep{1};

// The monotonic clock, read in a way that is safe in a signal handler.
std::chrono::nanoseconds MonotonicNow() noexcept;

// Sleeps `wait`, also when signals interrupt it. Safe in a signal handler.
void SleepFor(std::chrono::milliseconds wait) noexcept;

}  // namespace ending
