#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <thread>

#include "platform/ending/ending_waits.h"

namespace ending_test {

// Generous: it only keeps an ending that hangs from hanging the test.
inline constexpr std::chrono::seconds kEndLimit{30};

struct Ended {
  int status = 0;
  std::string stderrText;
  // From the child's start to its end.
  std::chrono::milliseconds took{0};
  // What each wait of the child's endings asked the system for, the last time it did (0: never).
  std::array<std::chrono::milliseconds, ending::kEndingWaits> asked{};

  std::chrono::milliseconds Asked(ending::EndingWait wait) const { return asked[size_t(wait)]; }
};

// Whether an ending that waits `wait` (a bound docs/limits.md states) took that long, and asked
// the system for no more. Those waits are the clock's by nature (a time-out of poll, an alarm, a
// timer): the clock shows that it waited no less, but how much longer it took says nothing, as a
// busy machine makes it longer at will; what the wait asked for bounds it from above.
inline bool TookItsWait(const Ended& ended, ending::EndingWait kind,
                        std::chrono::milliseconds wait) {
  return ended.took >= wait && ended.Asked(kind) == wait;
}

// An AskedWaits in memory that this process shares with the children it forks.
class SharedAskedWaits {
 public:
  SharedAskedWaits()
      : memory_(mmap(nullptr, sizeof(ending::AskedWaits), PROT_READ | PROT_WRITE,
                     MAP_SHARED | MAP_ANONYMOUS, -1, 0)) {
    if (memory_ != MAP_FAILED) record_ = new (memory_) ending::AskedWaits;
  }
  ~SharedAskedWaits() {
    if (record_ != nullptr) record_->~AskedWaits();
    if (memory_ != MAP_FAILED) munmap(memory_, sizeof(ending::AskedWaits));
  }
  SharedAskedWaits(const SharedAskedWaits&) = delete;
  SharedAskedWaits& operator=(const SharedAskedWaits&) = delete;

  ending::AskedWaits* Record() const { return record_; }
  std::array<std::chrono::milliseconds, ending::kEndingWaits> Values() const {
    std::array<std::chrono::milliseconds, ending::kEndingWaits> values{};
    for (size_t i = 0; record_ != nullptr && i < values.size(); ++i)
      values[i] = std::chrono::milliseconds(record_->milliseconds[i].load());
    return values;
  }

 private:
  void* memory_;
  ending::AskedWaits* record_ = nullptr;
};

// Runs `body` in a child process whose stderr is a pipe, full before `body` runs when `fullPipe`
// is set; nothing reads the pipe until the child has ended. The child's endings record the waits
// they ask for. Nullopt when the child still runs after kEndLimit; it is killed then.
inline std::optional<Ended> RunInChild(const std::function<void()>& body, bool fullPipe) {
  const SharedAskedWaits asked;
  int ends[2];
  if (asked.Record() == nullptr || pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  if (fullPipe) {
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    const std::string block(4096, 'x');
    while (write(ends[1], block.data(), block.size()) > 0) {
    }
    fcntl(ends[1], F_SETFL, 0);
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    dup2(ends[1], STDERR_FILENO);
    ending::RecordAskedWaitsIn(asked.Record());
    body();
    _exit(99);
  }
  close(ends[1]);
  std::optional<Ended> ended;
  const auto end = std::chrono::steady_clock::now() + kEndLimit;
  for (int status = 0; !ended; std::this_thread::sleep_for(std::chrono::milliseconds(1))) {
    if (waitpid(child, &status, WNOHANG) == child) {
      ended = Ended{status, "",
                    std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start),
                    asked.Values()};
    } else if (std::chrono::steady_clock::now() >= end) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      break;
    }
  }
  if (ended) {
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
      ended->stderrText.append(buffer, size_t(n));
  }
  close(ends[0]);
  return ended;
}

}  // namespace ending_test
