#include "platform/ending/end_process_now.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "platform/ending/ending_waits.h"
#include "platform/ending/temporary_folder_removal.h"

namespace ending {
namespace {

// An ending's one line is told: by EndProcessNow or TellEnding, whichever comes first.
std::atomic<bool> lineTold = false;

// The ending under way: 0 before; then the id of the thread that ends the process and the exit
// code, as (thread << 8) | code.
std::atomic<uint64_t> endingUnderWay = 0;
static_assert(std::atomic<uint64_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

int CodeOf(uint64_t value) {
  return int(value & 0xFF);
}

// Answers false, with the first caller's value, when another call ends the process already.
bool TakeEnding(int exitCode, uint64_t& first) {
  first = 0;
  const uint64_t mine = uint64_t(uint32_t(gettid())) << 8 | uint8_t(exitCode);
  return endingUnderWay.compare_exchange_strong(first, mine, std::memory_order_acq_rel);
}

[[noreturn]] void AwaitTheFirstEnding(uint64_t first) {
  // On the first caller's own thread (a signal handler that interrupted it) the wait would be for
  // itself.
  if (pid_t(first >> 8) != gettid()) SleepFor(kSecondCallerWait);
  // The first may have been stopped before it removed it.
  RemovePlayersFolderNow();
  _exit(CodeOf(first));
}

extern "C" void EndOnAlarm(int) {
  _exit(CodeOf(endingUnderWay.load(std::memory_order_acquire)));
}

// The ending thread takes no signal but the alarm and its own faults, also when it blocked them
// all before (the display's watching thread does): a handler run on it could only wait for it. The
// alarm ends the process if anything of the ending hangs.
void BoundTheEnding() {
  sigset_t others;
  sigfillset(&others);
  for (const int kept : {SIGALRM, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
    sigdelset(&others, kept);
  pthread_sigmask(SIG_SETMASK, &others, nullptr);
  struct sigaction action {};
  action.sa_handler = EndOnAlarm;
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, nullptr);
  alarm(unsigned(kEndingLimit.count()));
}

// One write, once there is room: a pipe that nobody reads must not keep the process.
void WriteLine(std::string_view line) {
  if (line.empty() || lineTold.exchange(true, std::memory_order_acq_rel)) return;
  pollfd out{STDERR_FILENO, POLLOUT, 0};
  if (poll(&out, 1, PollTimeout(kLineRoomWait)) == 1 && (out.revents & POLLOUT) != 0) {
    if (write(STDERR_FILENO, line.data(), line.size()) < 0) return;
  }
}

}  // namespace

void ClaimTheEnding(int exitCode) noexcept {
  uint64_t first = 0;
  if (!TakeEnding(exitCode, first)) AwaitTheFirstEnding(first);
}

void TellEnding(std::string_view line) noexcept {
  WriteLine(line);
}

void EndProcessNow(int exitCode, std::string_view line) noexcept {
  ClaimTheEnding(exitCode);
  BoundTheEnding();
  RemovePlayersFolderNow();
  WriteLine(line);
  _exit(exitCode);
}

}  // namespace ending
