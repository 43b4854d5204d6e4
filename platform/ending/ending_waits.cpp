/*
 * Times the waits of endings using only lock-free atomics, clock_gettime and poll, and notes what
 * each wait asked for when a record is set.
 */
#include "platform/ending/ending_waits.h"

#include <poll.h>

namespace ending {
namespace {

std::atomic<AskedWaits*> askedRecord = nullptr;
static_assert(std::atomic<AskedWaits*>::is_always_lock_free);

}  // namespace

void RecordAskedWaitsIn(AskedWaits* record) noexcept {
  askedRecord.store(record, std::memory_order_release);
}

std::chrono::milliseconds Asked(EndingWait wait, std::chrono::milliseconds time) noexcept {
  if (AskedWaits* record = askedRecord.load(std::memory_order_acquire))
    record->milliseconds[size_t(wait)].store(time.count(), std::memory_order_release);
  return time;
}

std::chrono::nanoseconds MonotonicNow() noexcept {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

void SleepFor(std::chrono::milliseconds wait) noexcept {
  // poll() without descriptors: a sleep that signal handlers may call.
  const std::chrono::nanoseconds until = MonotonicNow() + wait;
  // An interrupted poll() returns early, so the time left is taken anew from the fixed deadline.
  for (std::chrono::nanoseconds left = wait; left > std::chrono::nanoseconds::zero();
       left = until - MonotonicNow()) {
    // Rounded up: 0.4 ms left asks for 1 ms, where 0 would return at once and keep the loop
    // spinning.
    poll(nullptr, 0, PollTimeout(std::chrono::ceil<std::chrono::milliseconds>(left)));
  }
}

}  // namespace ending
