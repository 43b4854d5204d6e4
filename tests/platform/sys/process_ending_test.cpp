#include "platform/sys/process_ending.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

using Clock = std::chrono::steady_clock;

// Generous: it only keeps an ending that hangs from hanging the test.
constexpr std::chrono::seconds kEndLimit{30};

struct Ended {
  int status = 0;
  std::string stderrText;
};

// Runs `body` in a child process whose stderr is a pipe, full before `body` runs when `fullPipe`
// is set; nothing reads the pipe until the child has ended. Nullopt when the child still runs after
// kEndLimit; it is killed then.
std::optional<Ended> RunInChild(const std::function<void()>& body, bool fullPipe) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  if (fullPipe) {
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    const std::string block(4096, 'x');
    while (write(ends[1], block.data(), block.size()) > 0) {
    }
    fcntl(ends[1], F_SETFL, 0);
  }
  const pid_t child = fork();
  if (child == 0) {
    dup2(ends[1], STDERR_FILENO);
    body();
    _exit(99);
  }
  close(ends[1]);
  std::optional<Ended> ended;
  const auto end = Clock::now() + kEndLimit;
  for (int status = 0; !ended; std::this_thread::sleep_for(std::chrono::milliseconds(5))) {
    if (waitpid(child, &status, WNOHANG) == child) {
      ended = Ended{status, ""};
    } else if (Clock::now() >= end) {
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

// Two threads end the process at the same moment, say a lost display and a signal: it ends once,
// with one line, and the exit code of the ending that wrote it.
TEST(EndProcessNow, TwoAtOnceGiveOneLineAndItsExitCode) {
  for (int round = 0; round < 20; ++round) {
    const std::optional<Ended> ended = RunInChild(
        [] {
          std::atomic<bool> go = false;
          std::thread other([&] {
            while (!go.load()) {
            }
            sys::EndProcessNow(3, "three\n");
          });
          go.store(true);
          sys::EndProcessNow(4, "four\n");
        },
        false);
    ASSERT_TRUE(ended) << "round " << round << ": the ending hangs";
    ASSERT_TRUE(WIFEXITED(ended->status)) << "status " << ended->status;
    const int code = WEXITSTATUS(ended->status);
    ASSERT_TRUE(code == 3 || code == 4) << code;
    EXPECT_EQ(ended->stderrText, code == 3 ? "three\n" : "four\n") << "round " << round;
  }
}

// A stderr pipe that nobody reads and that is full does not keep the ending, one caller or two:
// the line waits for room a bounded time, and the second caller for the first.
TEST(EndProcessNow, AFullStderrPipeDoesNotKeepTheProcess) {
  const std::optional<Ended> alone =
      RunInChild([] { sys::EndProcessNow(5, "the display is gone\n"); }, true);
  ASSERT_TRUE(alone) << "the ending waits for room in stderr";
  EXPECT_TRUE(WIFEXITED(alone->status) && WEXITSTATUS(alone->status) == 5) << alone->status;

  const std::optional<Ended> two = RunInChild(
      [] {
        std::thread other([] { sys::EndProcessNow(6, "six\n"); });
        sys::EndProcessNow(6, "six\n");
      },
      true);
  ASSERT_TRUE(two) << "an ending waits for ever";
  EXPECT_TRUE(WIFEXITED(two->status) && WEXITSTATUS(two->status) == 6) << two->status;
}

}  // namespace
