#pragma once

#include <time.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace ending {

// Every wait of an ending, each with its bound. Endings run in signal handlers and on any thread,
// where nothing may wait for ever. (The display's watching thread waits without one: waiting for
// the server's hang-up is all it does.)

// A second caller of EndProcessNow waits this long for the first one's ending, then ends the
// process itself, with the first one's line.
inline constexpr std::chrono::seconds kSecondCallerWait{3};
// The ending's line waits this long for room in stderr: a pipe that nobody reads must not keep the
// process.
inline constexpr std::chrono::milliseconds kLineRoomWait{500};
// The whole of an ending; then its alarm ends the process, whatever the ending still does.
inline constexpr std::chrono::seconds kEndingLimit{2};
// From an ending signal that asks the message loop to close the window to the end of the process,
// when the main thread has not ended it by then (a frame waits for a display that does not answer).
inline constexpr std::chrono::milliseconds kAskedEndingWait{500};
// A failure waits this long for the display server's hang-up to show on the watching connection:
// the connection that broke under it may be closed a moment before (a server closes them one by
// one).
inline constexpr std::chrono::milliseconds kHangUpWait{500};
// The removal of the temporary folder waits this long for a file that another thread makes in it,
// looking again every kMakingFileStep.
inline constexpr std::chrono::seconds kMakingFileWait{1};
inline constexpr std::chrono::milliseconds kMakingFileStep{1};

// An ending waits this long for the child processes it killed to end (EndOwnChildrenNow).
inline constexpr std::chrono::milliseconds kOwnChildrenEndWait{300};
// At its exit, its line written, an ending waits this long for the process's other threads to end
// (EndOtherThreads), so that the memory is freed by the ending thread: a thread nicer than the
// frames (work beside them) gets little of a processor it shares with busy programs, and would
// take long to free it.
inline constexpr std::chrono::milliseconds kOtherThreadsEndWait{1000};
// A thread left after that wait ends with the process, once it gets the processor; the process
// that holds the memory meanwhile (LeaveTheMemoryToAHolder) waits this long at most for it, then
// leaves the memory to that thread.
inline constexpr std::chrono::seconds kMemoryHolderWait{30};

// The waits of an ending before its line fit in its limit, so that the alarm does not cut the line
// short; the alarm may cut the wait for the other threads, which comes after.
static_assert(kMakingFileWait + kLineRoomWait + kOwnChildrenEndWait < kEndingLimit);

// The waits above as their users ask the system for them (a time-out, a timer, a sleep, a time to
// give up at), through Asked.
enum class EndingWait {
  SecondCaller,
  LineRoom,
  Whole,
  AskedEnding,
  HangUp,
  MakingFile,
  MakingFileStep,
  OwnChildrenEnd,
  OtherThreadsEnd,
  MemoryHolder,
};
inline constexpr size_t kEndingWaits = size_t(EndingWait::MemoryHolder) + 1;

// What the waits asked for, each the last time it was asked, in milliseconds; 0 where it was not.
// A test's record, which it may keep in memory shared with the processes it forks: the clock shows
// that an ending waited no less than its wait, and this that it asked for no more.
struct AskedWaits {
  std::atomic<int64_t> milliseconds[kEndingWaits] = {};
};
static_assert(std::atomic<int64_t>::is_always_lock_free);

// From now on the waits write what they ask for into `record`; null (as in the player): nowhere.
void RecordAskedWaitsIn(AskedWaits* record) noexcept;

// `time`, which `wait` asks the system for now, as it is passed on: recorded where
// RecordAskedWaitsIn says. Safe in a signal handler.
std::chrono::milliseconds Asked(EndingWait wait, std::chrono::milliseconds time) noexcept;

// A wait as poll() takes it.
constexpr int PollTimeout(std::chrono::milliseconds wait) {
  return int(wait.count());
}

// A wait as timers take it.
constexpr timespec TimespecOf(std::chrono::nanoseconds wait) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
  return {time_t(seconds.count()), long((wait - seconds).count())};
}

// The monotonic clock, read in a way that is safe in a signal handler.
std::chrono::nanoseconds MonotonicNow() noexcept;

// Sleeps `wait`, also when signals interrupt it. Safe in a signal handler.
void SleepFor(std::chrono::milliseconds wait) noexcept;

}  // namespace ending
