#include "platform/ending/end_process_now.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "platform/ending/ended_threads.h"
#include "platform/ending/ending_waits.h"
#include "platform/ending/memory_holder.h"
#include "platform/ending/own_children.h"
#include "platform/ending/temporary_folder_removal.h"

namespace ending {
namespace {

// The ending's one line. The first to tell one claims it: TellEnding, or the caller of
// EndProcessNow that ends the process. It is written once, by its teller or by whichever caller
// ends the process, whichever comes first: so neither the teller nor an ending caller goes before
// it was written. The text lies with its teller, which does not return before then.
struct Line {
  const char* data;
  size_t size;
};
// No line was claimed when the process ended: none can be any more.
constexpr Line kNoLine{nullptr, 0};
std::atomic<const Line*> claimedLine = nullptr;
enum class Writing { NotYet, UnderWay, Done };
std::atomic<Writing> lineWriting = Writing::NotYet;

// The ending under way: 0 before; then the id of the thread that ends the process, whether its
// line was claimed (or it has none) and the exit code, as (thread << 9) | (settled << 8) | code.
constexpr uint64_t kLineSettled = uint64_t(1) << 8;
std::atomic<uint64_t> endingUnderWay = 0;
static_assert(std::atomic<uint64_t>::is_always_lock_free &&
              std::atomic<const Line*>::is_always_lock_free &&
              std::atomic<Writing>::is_always_lock_free);

int CodeOf(uint64_t value) {
  return int(value & 0xFF);
}

pid_t ThreadOf(uint64_t value) {
  return pid_t(value >> 9);
}

constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// Holds every signal but faults off this thread while it lives: a handler run on this thread in
// between could only wait for what the thread does.
class SignalsHeld {
 public:
  SignalsHeld() noexcept {
    sigset_t held;
    sigfillset(&held);
    for (const int fault : kFaults)
      sigdelset(&held, fault);
    pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// Waits for a step that another thread takes with its signals held, so never this one: that
// thread runs on however busy the machine is, and its step waits for nothing unbounded.
void AwaitOtherThread() {
  SleepFor(std::chrono::milliseconds(1));
}

// One write, once there is room: a pipe that nobody reads must not keep the process.
void WriteWhenThereIsRoom(const Line& line) {
  pollfd out{STDERR_FILENO, POLLOUT, 0};
  if (poll(&out, 1, PollTimeout(Asked(EndingWait::LineRoom, kLineRoomWait))) == 1 &&
      (out.revents & POLLOUT) != 0) {
    if (write(STDERR_FILENO, line.data, line.size) < 0) return;
  }
}

// Writes the claimed line, unless another caller writes it: then waits until it has. Without a
// claimed line, none can be claimed any more.
void FinishTheLine() {
  const SignalsHeld held;
  for (;;) {
    const Line* line = claimedLine.load(std::memory_order_acquire);
    if (line == nullptr) {
      if (claimedLine.compare_exchange_strong(line, &kNoLine, std::memory_order_acq_rel)) return;
      continue;
    }
    if (line == &kNoLine) return;
    Writing state = Writing::NotYet;
    if (lineWriting.compare_exchange_strong(state, Writing::UnderWay, std::memory_order_acq_rel)) {
      WriteWhenThereIsRoom(*line);
      lineWriting.store(Writing::Done, std::memory_order_release);
      return;
    }
    if (state == Writing::Done) return;
    AwaitOtherThread();
  }
}

// Waits `wait` at most for the other threads to end. A thread left then (nicer, beside busy
// programs, it has not had the processor since, or it held every signal a moment as it started a
// thread or a reader) leaves the memory to a holder at this thread's priority: the process's memory
// is freed by the last user that ends.
void LeaveTheMemoryToTheLastAtThisPriority(std::chrono::milliseconds wait) {
  if (!AwaitOtherThreadsEnded(wait) || NicerThreadsLeft()) LeaveTheMemoryToAHolder();
}

// Ends the process from this thread, the other threads ended first; this one runs at the drawing
// thread's priority.
[[noreturn]] void ExitLast(int exitCode) {
  EndOtherThreads();
  LeaveTheMemoryToTheLastAtThisPriority(Asked(EndingWait::OtherThreadsEnd, kOtherThreadsEndWait));
  _exit(exitCode);
}

// The first caller may have been stopped before it ended the process: after a bounded wait the
// process ends with its exit code and the line it claimed.
[[noreturn]] void AwaitTheFirstEnding(uint64_t first) {
  // On the first caller's own thread (a signal handler that interrupted it) the wait would be for
  // itself.
  if (ThreadOf(first) != gettid()) SleepFor(Asked(EndingWait::SecondCaller, kSecondCallerWait));
  EndOwnChildrenNow();
  RemovePlayersFolderNow();
  while ((endingUnderWay.load(std::memory_order_acquire) & kLineSettled) == 0)
    AwaitOtherThread();
  FinishTheLine();
  ExitLast(CodeOf(first));
}

// Makes this the process's one ending, with `line` (when given) as its line unless one was
// claimed before; a later caller waits for the first one's ending instead.
void TakeTheEnding(int exitCode, const Line* line) {
  // Between taking the ending and claiming its line nothing on this thread waits for either.
  const SignalsHeld held;
  uint64_t first = 0;
  const uint64_t mine = uint64_t(uint32_t(gettid())) << 9 | uint8_t(exitCode);
  if (!endingUnderWay.compare_exchange_strong(first, mine, std::memory_order_acq_rel))
    AwaitTheFirstEnding(first);
  if (line != nullptr) {
    const Line* none = nullptr;
    claimedLine.compare_exchange_strong(none, line, std::memory_order_acq_rel);
  }
  endingUnderWay.fetch_or(kLineSettled, std::memory_order_acq_rel);
}

extern "C" void EndOnAlarm(int) {
  FinishTheLine();
  LeaveTheMemoryToTheLastAtThisPriority(std::chrono::milliseconds(0));
  _exit(CodeOf(endingUnderWay.load(std::memory_order_acquire)));
}

// The ending thread takes no signal but the alarm and its own faults, also when it blocked them
// all before (the display's watching thread does): a handler run on it could only wait for it. The
// alarm ends the process if anything of the ending hangs, with the ending's line.
void BoundTheEnding() {
  sigset_t others;
  sigfillset(&others);
  sigdelset(&others, SIGALRM);
  for (const int fault : kFaults)
    sigdelset(&others, fault);
  pthread_sigmask(SIG_SETMASK, &others, nullptr);
  struct sigaction action {};
  action.sa_handler = EndOnAlarm;
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, nullptr);
  alarm(unsigned(
      std::chrono::duration_cast<std::chrono::seconds>(Asked(EndingWait::Whole, kEndingLimit))
          .count()));
}

}  // namespace

void ClaimTheEnding(int exitCode) noexcept {
  TakeTheEnding(exitCode, nullptr);
  FinishTheLine();
}

void TellEnding(std::string_view text) noexcept {
  if (text.empty()) return;
  const Line mine{text.data(), text.size()};
  const Line* none = nullptr;
  claimedLine.compare_exchange_strong(none, &mine, std::memory_order_acq_rel);
  FinishTheLine();
}

void EndProcessNow(int exitCode, std::string_view text) noexcept {
  const Line mine{text.data(), text.size()};
  TakeTheEnding(exitCode, text.empty() ? nullptr : &mine);
  BoundTheEnding();
  EndOwnChildrenNow();
  RemovePlayersFolderNow();
  FinishTheLine();
  ExitLast(exitCode);
}

}  // namespace ending
