#include "platform/ending/end_process_now.h"

#include <unistd.h>

#include <atomic>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/ending/run_in_child.h"

namespace {

using ending_test::Ended;
using ending_test::RunInChild;

// Runs `mine` on a child's main thread and `other` on a second thread of it at the same moment.
std::optional<Ended> RunTwoAtOnce(void (*mine)(), void (*other)()) {
  return RunInChild(
      [&] {
        std::atomic<bool> go = false;
        std::thread second([&] {
          while (!go.load()) {
          }
          other();
        });
        go.store(true);
        mine();
        second.join();
      },
      false);
}

// Two threads end the process at the same moment, say a lost display and a signal: it ends once,
// with one line, and the exit code of the ending that wrote it.
TEST(EndProcessNow, TwoAtOnceGiveOneLineAndItsExitCode) {
  for (int round = 0; round < 20; ++round) {
    const std::optional<Ended> ended = RunTwoAtOnce([] { ending::EndProcessNow(4, "four\n"); },
                                                    [] { ending::EndProcessNow(3, "three\n"); });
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
      RunInChild([] { ending::EndProcessNow(5, "the display is gone\n"); }, true);
  ASSERT_TRUE(alone) << "the ending waits for room in stderr";
  EXPECT_TRUE(WIFEXITED(alone->status) && WEXITSTATUS(alone->status) == 5) << alone->status;

  const std::optional<Ended> two = RunInChild(
      [] {
        std::thread other([] { ending::EndProcessNow(6, "six\n"); });
        ending::EndProcessNow(6, "six\n");
      },
      true);
  ASSERT_TRUE(two) << "an ending waits for ever";
  EXPECT_TRUE(WIFEXITED(two->status) && WEXITSTATUS(two->status) == 6) << two->status;
}

// An ending that stops before it ends the process (its thread waits for ever) does not keep the
// process: a second caller ends it itself after its bounded wait, with the first one's exit code
// and no line of its own.
TEST(EndProcessNow, ASecondCallerEndsWhatTheFirstDoesNotFinish) {
  const std::optional<Ended> ended = RunInChild(
      [] {
        std::atomic<bool> claimed = false;
        std::thread first([&] {
          ending::ClaimTheEnding(5);
          claimed.store(true);
          for (;;)
            pause();
        });
        while (!claimed.load())
          std::this_thread::yield();
        ending::EndProcessNow(6, "six\n");
      },
      false);
  ASSERT_TRUE(ended) << "the second caller waits for ever";
  EXPECT_TRUE(WIFEXITED(ended->status) && WEXITSTATUS(ended->status) == 5) << ended->status;
  EXPECT_EQ(ended->stderrText, "");
}

// The program tells its own ending (a start that failed) while another thread ends the process
// (its display went): the ending has one line, whichever comes first.
TEST(EndProcessNow, AnEndingTheProgramTellsItselfHasOneLineToo) {
  for (int round = 0; round < 20; ++round) {
    const std::optional<Ended> ended =
        RunTwoAtOnce([] { ending::TellEnding("there is no display\n"); },
                     [] { ending::EndProcessNow(1, "the display is gone\n"); });
    ASSERT_TRUE(ended) << "round " << round << ": the ending hangs";
    EXPECT_TRUE(WIFEXITED(ended->status) && WEXITSTATUS(ended->status) == 1) << ended->status;
    EXPECT_TRUE(ended->stderrText == "the display is gone\n" ||
                ended->stderrText == "there is no display\n")
        << "round " << round << ": " << ended->stderrText;
  }
}

}  // namespace
