#include "platform/ending/end_process_now.h"

#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ending/ending_waits.h"
#include "platform/ending/run_in_child.h"
#include "platform/ending/temporary_folder_removal.h"

namespace {

using ending::EndingWait;
using ending_test::Ended;
using ending_test::RunInChild;
using ending_test::TookItsWait;
using namespace std::chrono_literals;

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
// the line waits for room 0.5 s, and the second caller for the first.
TEST(EndProcessNow, AFullStderrPipeDoesNotKeepTheProcess) {
  const std::optional<Ended> alone =
      RunInChild([] { ending::EndProcessNow(5, "the display is gone\n"); }, true);
  ASSERT_TRUE(alone) << "the ending waits for room in stderr";
  EXPECT_TRUE(WIFEXITED(alone->status) && WEXITSTATUS(alone->status) == 5) << alone->status;
  EXPECT_TRUE(TookItsWait(*alone, EndingWait::LineRoom, 500ms)) << alone->took.count() << " ms";

  const std::optional<Ended> two = RunInChild(
      [] {
        std::thread other([] { ending::EndProcessNow(6, "six\n"); });
        ending::EndProcessNow(6, "six\n");
      },
      true);
  ASSERT_TRUE(two) << "an ending waits for ever";
  EXPECT_TRUE(WIFEXITED(two->status) && WEXITSTATUS(two->status) == 6) << two->status;
  EXPECT_TRUE(TookItsWait(*two, EndingWait::LineRoom, 500ms)) << two->took.count() << " ms";
}

// An ending that stops before it ends the process (its thread waits for ever) does not keep the
// process: a second caller ends it itself after its wait of 3 s, with the first one's exit code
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
  EXPECT_TRUE(TookItsWait(*ended, EndingWait::SecondCaller, 3s)) << ended->took.count() << " ms";
}

// The program tells its own ending (a start that failed) while other threads end the process (its
// display went, a signal came), beside threads that keep every processor of the process busy, so
// that any of them may stop for long at any point: whichever caller ends the process, it ends
// with the line that was claimed first and the exit code that goes with it.
TEST(EndProcessNow, UnderLoadTheClaimedLineIsWrittenByWhicheverCallerEnds) {
  constexpr int kEnders = 3;
  static constexpr const char* kLines[kEnders] = {"ten\n", "eleven\n", "twelve\n"};
  static constexpr char kTold[] = "there is no display\n";
  for (int round = 0; round < 20; ++round) {
    const std::optional<Ended> ended = RunInChild(
        [] {
          std::atomic<bool> go = false;
          for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
            std::thread([&] {
              while (true)
                go.load();
            }).detach();
          std::vector<std::thread> enders;
          for (int i = 0; i < kEnders; ++i)
            enders.emplace_back([&go, i] {
              while (!go.load()) {
              }
              ending::EndProcessNow(10 + i, kLines[i]);
            });
          go.store(true);
          ending::TellEnding(kTold);
          for (std::thread& ender : enders)
            ender.join();
        },
        false);
    ASSERT_TRUE(ended) << "round " << round << ": the ending hangs";
    ASSERT_TRUE(WIFEXITED(ended->status)) << "status " << ended->status;
    const int code = WEXITSTATUS(ended->status);
    ASSERT_TRUE(code >= 10 && code < 10 + kEnders) << code;
    if (ended->stderrText != kTold) {
      EXPECT_EQ(ended->stderrText, kLines[code - 10]) << "round " << round;
    }
  }
}

// The first ending that removes the player's folder stops there for good, after it took the
// process and claimed its line, its alarm held off when `holdAlarm` says so.
std::atomic<bool> firstEndingStopped = false;

template <bool holdAlarm>
bool StopTheFirstEnding(const char*) {
  if (firstEndingStopped.load()) return false;
  if (holdAlarm) {
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
  }
  firstEndingStopped.store(true);
  for (;;)
    pause();
}

// An ending that stops after it claimed its line (a stalled file system, a thread that gets no
// processor) still ends the process with that line and its exit code: by its alarm, 2 s after it
// began, or, with the alarm held off everywhere, by a second caller once its wait of 3 s has run
// out.
TEST(EndProcessNow, AnEndingStoppedBeforeItsLineStillEndsWithIt) {
  struct Case {
    const char* what;
    bool holdAlarm;
    EndingWait kind;
    std::chrono::milliseconds wait;
  };
  for (const Case& c : {Case{"by its alarm", false, EndingWait::Whole, 2s},
                        Case{"by a second caller", true, EndingWait::SecondCaller, 3s}}) {
    SCOPED_TRACE(c.what);
    char folder[] = "/tmp/end-process-now-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const bool holdAlarm = c.holdAlarm;
    const std::optional<Ended> ended = RunInChild(
        [&folder, holdAlarm] {
          static ending::RemovableFolder removable(holdAlarm ? StopTheFirstEnding<true>
                                                             : StopTheFirstEnding<false>);
          removable.Publish(folder);
          removable.MarkAsThePlayers();
          sigset_t alarm;
          sigemptyset(&alarm);
          sigaddset(&alarm, SIGALRM);
          if (holdAlarm) pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
          std::thread([] { ending::EndProcessNow(7, "seven\n"); }).detach();
          while (!firstEndingStopped.load())
            std::this_thread::yield();
          if (holdAlarm) ending::EndProcessNow(8, "eight\n");
          for (;;)
            pause();
        },
        false);
    rmdir(folder);
    ASSERT_TRUE(ended) << "the ending hangs";
    EXPECT_TRUE(WIFEXITED(ended->status) && WEXITSTATUS(ended->status) == 7) << ended->status;
    EXPECT_EQ(ended->stderrText, "seven\n");
    EXPECT_TRUE(TookItsWait(*ended, c.kind, c.wait)) << ended->took.count() << " ms";
  }
}

// An ending ends the process's other threads before its exit, waiting for them its bound at most
// (a busy nicer thread would otherwise free the process's memory as the last to end).
TEST(EndProcessNow, ItsExitWaitsForTheOtherThreadsToEnd) {
  const std::optional<Ended> ended = RunInChild(
      [] {
        std::atomic<bool> started = false;
        std::thread([&started] {
          for (;;)
            started.store(true);
        }).detach();
        while (!started.load())
          std::this_thread::yield();
        ending::EndProcessNow(6);
      },
      false);
  ASSERT_TRUE(ended) << "the ending hangs";
  EXPECT_TRUE(WIFEXITED(ended->status) && WEXITSTATUS(ended->status) == 6) << ended->status;
  EXPECT_EQ(ended->Asked(EndingWait::OtherThreadsEnd), ending::kOtherThreadsEndWait);
  EXPECT_EQ(ended->Asked(EndingWait::MemoryHolder), 0ms) << "threads that ended left a holder";
}

// A thread that has not ended when that wait is over (here one the kernel holds until the child
// it vforked goes on) leaves the process's memory to a holder at the ending thread's priority.
TEST(EndProcessNow, AThreadLeftAfterItsWaitLeavesTheMemoryToAHolder) {
  int release[2], ready[2];
  ASSERT_EQ(pipe(release), 0);
  ASSERT_EQ(pipe(ready), 0);
  const std::optional<Ended> ended = RunInChild(
      [&] {
        close(release[1]);
        std::thread([&] {
          if (vfork() == 0) {
            char byte = 1;
            if (write(ready[1], &byte, 1) != 1) _exit(1);
            while (read(release[0], &byte, 1) > 0) {
            }
            _exit(0);
          }
        }).detach();
        char byte = 0;
        if (read(ready[0], &byte, 1) != 1) _exit(10);
        ending::EndProcessNow(6);
      },
      false);
  close(release[1]);
  for (const int end : {release[0], ready[0], ready[1]})
    close(end);
  ASSERT_TRUE(ended) << "the ending hangs";
  EXPECT_TRUE(WIFEXITED(ended->status) && WEXITSTATUS(ended->status) == 6) << ended->status;
  EXPECT_EQ(ended->Asked(EndingWait::OtherThreadsEnd), ending::kOtherThreadsEndWait);
  EXPECT_EQ(ended->Asked(EndingWait::MemoryHolder), ending::kMemoryHolderWait)
      << "no holder was made";
}

// A thread that holds the end signal (the GL driver's threads always do, glibc's posix_spawn and
// pthread_create a moment) is not waited for: left nicer than the ending thread, it leaves the
// memory to a holder; at the ending thread's niceness it frees it as fast, and none is made.
TEST(EndProcessNow, AThreadLeftNicerThanTheEndingLeavesTheMemoryToAHolder) {
  errno = 0;
  const int own = getpriority(PRIO_PROCESS, id_t(gettid()));
  if (errno != 0 || own >= 19) GTEST_SKIP() << "this process cannot have a nicer thread";
  for (const int nicer : {0, 1}) {
    const std::optional<Ended> ended = RunInChild(
        [nicer] {
          std::atomic<bool> ready = false;
          std::thread([&ready, nicer] {
            sigset_t all;
            sigfillset(&all);
            pthread_sigmask(SIG_BLOCK, &all, nullptr);
            const id_t self = id_t(gettid());
            if (setpriority(PRIO_PROCESS, self, getpriority(PRIO_PROCESS, self) + nicer) != 0)
              _exit(10);
            ready.store(true);
            for (;;)
              pause();
          }).detach();
          while (!ready.load())
            std::this_thread::yield();
          ending::EndProcessNow(6);
        },
        false);
    ASSERT_TRUE(ended) << "the ending hangs";
    EXPECT_TRUE(WIFEXITED(ended->status) && WEXITSTATUS(ended->status) == 6) << ended->status;
    EXPECT_EQ(ended->Asked(EndingWait::MemoryHolder),
              nicer > 0 ? std::chrono::milliseconds(ending::kMemoryHolderWait) : 0ms)
        << "nicer by " << nicer;
  }
}

// A process forked from the one that named the folder (a test's child) ends without removing it:
// the folder and its files are the other process's; the process that named it removes it.
TEST(EndProcessNow, AForkedProcessLeavesTheFolderItsParentNamed) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("named-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "kept") << "kept";
  static ending::RemovableFolder removable([](const char*) { return true; });
  removable.Publish(folder.string());
  removable.MarkAsThePlayers();
  const std::optional<Ended> ended = RunInChild([] { ending::EndProcessNow(0); }, false);
  ASSERT_TRUE(ended) << "the child did not end";
  EXPECT_TRUE(std::filesystem::exists(folder / "kept")) << "the child removed the folder";
  removable.RemoveNow();
  EXPECT_FALSE(std::filesystem::exists(folder)) << "its own process left the folder";
  std::filesystem::remove_all(folder);
}

}  // namespace
