#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace ending_test {

// Generous: it only keeps an ending that hangs from hanging the test.
inline constexpr std::chrono::seconds kEndLimit{30};

struct Ended {
  int status = 0;
  std::string stderrText;
  // From the child's start to its end.
  std::chrono::milliseconds took{0};
};

// Whether an ending that waits `wait` (a bound docs/limits.md states) took that long, no less.
// Those waits are the clock's by nature (a time-out of poll, an alarm, a timer), so only the clock
// shows them; how much longer it took says nothing, as a busy machine makes it longer at will. The
// wait's own number is held by EndingWaits.EachHoldsItsNumber.
inline bool TookItsWait(std::chrono::milliseconds took, std::chrono::milliseconds wait) {
  return took >= wait;
}

// Runs `body` in a child process whose stderr is a pipe, full before `body` runs when `fullPipe`
// is set; nothing reads the pipe until the child has ended. Nullopt when the child still runs after
// kEndLimit; it is killed then.
inline std::optional<Ended> RunInChild(const std::function<void()>& body, bool fullPipe) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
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
                        std::chrono::steady_clock::now() - start)};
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
