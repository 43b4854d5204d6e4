#include "platform/gfx/mesh/child_reply.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/ending/ending_waits.h"

namespace gfx::xfile {

namespace {

// How often a reading that waits for its child looks whether the child stands still.
constexpr auto kLook = std::chrono::milliseconds(250);

// Whether the process `pid` runs or waits for a processor (state R of /proc/<pid>/stat); false
// when that cannot be read. The reader is one thread, so its first thread's state is its own.
bool Runnable(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const UniqueFd stat(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  char buffer[512];
  const ssize_t n = stat ? read(stat.Get(), buffer, sizeof buffer) : -1;
  if (n <= 0) return false;
  // The name in parentheses may hold any character; the state follows its last ")".
  const std::string_view line(buffer, size_t(n));
  const size_t close = line.rfind(')');
  return close != std::string_view::npos && close + 2 < line.size() && line[close + 2] == 'R';
}

// Whether a child stands still: neither its processor time nor its reply grew for the window, and
// it did not wait for a processor when looked at. A busy machine may give a working child no
// slice for longer than a short window; it waits runnable meanwhile, and is not ended for it.
class StillWatch {
 public:
  StillWatch(pid_t child, std::chrono::milliseconds window)
      : child_(child), hasClock_(clock_getcpuclockid(child, &clock_) == 0), window_(window) {
    used_ = Used();
  }

  // Whether it has stood still for the window, its reply holding `replied` bytes now.
  bool StoodStill(size_t replied) {
    const std::chrono::nanoseconds used = Used();
    const Clock::time_point now = Clock::now();
    if (used != used_ || replied != replied_ || Runnable(child_)) {
      used_ = used;
      replied_ = replied;
      since_ = now;
    }
    return now - since_ >= window_;
  }

 private:
  // Its processor time; once it has ended (its clock gone with it), the last one seen.
  std::chrono::nanoseconds Used() const {
    timespec t{};
    if (!hasClock_ || clock_gettime(clock_, &t) != 0) return used_;
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
  }

  pid_t child_;
  clockid_t clock_{};
  bool hasClock_;
  std::chrono::milliseconds window_;
  std::chrono::nanoseconds used_{0};
  size_t replied_ = 0;
  Clock::time_point since_ = Clock::now();
};

// A time as a person reads it: "30 s", "0.3 s", "10.5 s".
std::string Seconds(std::chrono::milliseconds time) {
  std::string text = std::to_string(time.count() / 1000);
  if (const auto rest = time.count() % 1000; rest != 0) {
    std::string fraction = std::to_string(1000 + rest).substr(1);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    text += "." + fraction;
  }
  return text + " s";
}

// Whether a child that the kernel ended ran into its bound of processor time: the kernel kills it
// there (SIGKILL from its reading's timer, or at its process's hard limit, which the bound sets
// equal to the soft one's SIGXCPU).
bool RanPastProcessorTime(const ending::OwnChild::End& end, std::chrono::milliseconds limit) {
  if (!WIFSIGNALED(end.status)) return false;
  const int signal = WTERMSIG(end.status);
  // What the kernel counts and what the child's usage reports may differ by more than a tick on
  // a busy machine; nothing else kills a reader that has used nine tenths of its bound.
  return (signal == SIGKILL || signal == SIGXCPU) && end.processorTime * 10 >= limit * 9;
}

}  // namespace

std::string StoodStill(std::chrono::milliseconds window) {
  return "the .x reader stood still for " + Seconds(window) + ", using no processor time";
}

std::string PastProcessorTime(std::chrono::milliseconds limit) {
  return "the .x reader ran past its bound of " + Seconds(limit) + " of processor time";
}

bool BoundProcessorTime(pid_t process, std::chrono::milliseconds limit) {
  // Soft and hard alike: the kernel kills the process there, with no core to write.
  const auto seconds = rlim_t(std::chrono::ceil<std::chrono::seconds>(
                                  std::max(limit, decltype(limit)(0)) + kReaderStartTime)
                                  .count());
  const rlimit cap{seconds, seconds};
  return prlimit(process, RLIMIT_CPU, &cap, nullptr) == 0;
}

bool BoundThisReading(std::chrono::milliseconds limit) {
  sigevent kill{};
  kill.sigev_notify = SIGEV_SIGNAL;
  kill.sigev_signo = SIGKILL;
  timer_t timer{};
  if (timer_create(CLOCK_PROCESS_CPUTIME_ID, &kill, &timer) != 0) return false;
  // A time of zero would disarm the timer.
  const auto time = std::max<std::chrono::nanoseconds>(limit, std::chrono::nanoseconds(1));
  const itimerspec once{{0, 0}, ending::TimespecOf(time)};
  return timer_settime(timer, 0, &once, nullptr) == 0;
}

std::optional<std::vector<uint8_t>> CollectReply(ending::OwnChild& child, int reply,
                                                 const ReaderLimits& limits, std::string* error) {
  std::vector<uint8_t> bytes;
  StillWatch watch(child.Id(), limits.stillWindow);
  bool stoodStill = false;
  // One byte past the limit tells a reply that is too long.
  const size_t want = limits.replyBytes < SIZE_MAX ? limits.replyBytes + 1 : limits.replyBytes;
  ReadEnd end = ReadEnd::kTooLong;
  while ((end = ReadUntil(reply, Clock::now() + kLook, want, &bytes)) == ReadEnd::kTooLong) {
    if ((stoodStill = watch.StoodStill(bytes.size()))) break;
  }
  const bool complete = end == ReadEnd::kDone && bytes.size() <= limits.replyBytes;
  // A reply cut short ends the child now; after a complete one it ends by itself. The child is
  // this thread's to reap, so its id is its own until then.
  if (!complete) kill(child.Id(), SIGKILL);
  while (!child.Ended(kLook)) {
    if (!stoodStill && (stoodStill = watch.StoodStill(bytes.size()))) kill(child.Id(), SIGKILL);
  }
  const ending::OwnChild::End ended = child.Reap();
  if (complete && WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 0) return bytes;
  if (child.Killed()) return NoReply(error, kReaderCut);
  if (stoodStill) return NoReply(error, StoodStill(limits.stillWindow));
  if (end == ReadEnd::kBroken) return NoReply(error, "cannot read the .x reader's reply");
  if (end == ReadEnd::kDone && !complete)
    return NoReply(error, "the .x reader's reply passes its bound of " +
                              std::to_string(limits.replyBytes) + " bytes");
  if (RanPastProcessorTime(ended, limits.processorTime))
    return NoReply(error, PastProcessorTime(limits.processorTime));
  return NoReply(error, "the .x reader failed on damaged data");
}

}  // namespace gfx::xfile
