#include "platform/ending/own_children.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ending/end_process_now.h"
#include "platform/ending/ending_signals.h"
#include "platform/ending/run_in_child.h"
#include "platform/ending/temporary_folder_removal.h"
#include "platform/gfx/mesh/reader_process.h"
#include "platform/process_state.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// Runs `hold` on a thread of its own and returns once it calls the function it is given, which
// keeps that thread there for good: a thread that holds something (a child being started, a file
// being made) as the process ends.
template <class Hold>
void HoldOnAThread(Hold hold) {
  std::atomic<bool> holding = false;
  std::thread([&holding, hold] {
    hold([&holding] {
      holding.store(true);
      for (;;)
        pause();
    });
  }).detach();
  while (!holding.load())
    std::this_thread::yield();
}

// Generous: only a child that never ends takes it.
constexpr std::chrono::milliseconds kHangLimit = 30s;

// `sleep` for as long as a test runs: nothing but a kill ends it (it does not end with its
// parent, as the .x reader does).
pid_t StartSleeper() {
  pid_t pid = -1;
  char program[] = "/bin/sleep", seconds[] = "1000";
  char* argv[] = {program, seconds, nullptr};
  return posix_spawn(&pid, program, nullptr, nullptr, argv, environ) == 0 ? pid : -1;
}

// The endings a process of the player can meet, each ending the calling process.
struct Ending {
  const char* what;
  void (*end)();
};
constexpr Ending kEndProcessNow{"EndProcessNow", [] { ending::EndProcessNow(3, "ends\n"); }};
// A signal sent to the process as another program sends it; the process waits for its end.
template <int kSignal>
void SignalTheProcess() {
  kill(getpid(), kSignal);
  for (;;)
    pause();
}
constexpr Ending kSigterm{"SIGTERM", SignalTheProcess<SIGTERM>};
constexpr Ending kSighup{"SIGHUP", SignalTheProcess<SIGHUP>};
constexpr Ending kSigquit{"SIGQUIT", SignalTheProcess<SIGQUIT>};
constexpr Ending kFault{"a fault", [] { raise(SIGSEGV); }};

// Runs `body` in a child process that installs the ending signals and writes no core; `body`
// starts a sleeper, reports its id on the descriptor it is given, then ends the process by
// `end`. Holds that the process ended by the ending, not past it, and that no sleeper runs.
void ExpectNoSleeperOutlivesTheEnding(void (*end)(), void (*body)(int report, void (*end)())) {
  int report[2];
  ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
  const std::optional<ending_test::Ended> ended = ending_test::RunInChild(
      [&report, end, body] {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        ending::InstallEndingSignals();
        body(report[1], end);
        _exit(98);
      },
      false);
  close(report[1]);
  pid_t sleeper = -1;
  const bool told = read(report[0], &sleeper, sizeof sleeper) == ssize_t(sizeof sleeper);
  close(report[0]);
  ASSERT_TRUE(ended) << "the ending hangs";
  ASSERT_TRUE(told) << "no child was started: " << ended->status;
  EXPECT_FALSE(WIFEXITED(ended->status) && WEXITSTATUS(ended->status) == 98);
  EXPECT_FALSE(Runs(sleeper)) << "the child outlives the process that ended";
  if (Runs(sleeper)) kill(sleeper, SIGKILL);
}

// Every ending of the player kills its own children and waits for their end: once the player's
// process has ended, none of them runs, whatever ended it.
TEST(OwnChildren, EveryEndingKillsThemBeforeTheProcessEnds) {
  for (const Ending& e : {kEndProcessNow, kSigterm, kSighup, kSigquit, kFault}) {
    SCOPED_TRACE(e.what);
    ExpectNoSleeperOutlivesTheEnding(e.end, [](int report, void (*end)()) {
      ending::OwnChild child;
      const pid_t sleeper = StartSleeper();
      if (sleeper < 0) _exit(97);
      child.Started(sleeper);
      (void)!write(report, &sleeper, sizeof sleeper);
      end();
    });
  }
}

// An ending that comes while another thread is starting a child (after Starting, before Started)
// waits for the child's id and kills it too: no child started as the process ends outlives it.
TEST(OwnChildren, AnEndingWaitsForAChildBeingStarted) {
  for (const Ending& e : {kEndProcessNow, kSigterm, kSigquit}) {
    SCOPED_TRACE(e.what);
    ExpectNoSleeperOutlivesTheEnding(e.end, [](int report, void (*end)()) {
      int ready[2];
      if (pipe(ready) != 0) _exit(96);
      std::thread starter([report, &ready] {
        ending::HoldEndingSignalsOnThisThread();
        static ending::OwnChild child;
        if (!child.Starting()) _exit(95);
        (void)!write(ready[1], "s", 1);
        // The ending begins meanwhile, on the other thread.
        std::this_thread::sleep_for(50ms);
        const pid_t sleeper = StartSleeper();
        if (sleeper < 0) _exit(97);
        (void)!write(report, &sleeper, sizeof sleeper);
        child.Started(sleeper);
        for (;;)
          pause();
      });
      char got = 0;
      (void)!read(ready[0], &got, 1);
      starter.detach();
      end();
    });
  }
}

// A start that never ends (its thread stopped between Starting and Started) keeps an ending 0.3 s
// at the most: the ending waits for the child's id that long, then ends the process.
TEST(OwnChildren, AnEndingWaitsForAChildBeingStarted300msAtTheMost) {
  const std::optional<ending_test::Ended> ended = ending_test::RunInChild(
      [] {
        HoldOnAThread([](const auto& stay) {
          ending::HoldEndingSignalsOnThisThread();
          static ending::OwnChild child;
          if (!child.Starting()) _exit(95);
          stay();
        });
        ending::EndProcessNow(3);
      },
      false);
  ASSERT_TRUE(ended) << "the ending waits for ever";
  EXPECT_TRUE(WIFEXITED(ended->status) && WEXITSTATUS(ended->status) == 3) << ended->status;
  EXPECT_TRUE(ending_test::TookItsWait(*ended, ending::EndingWait::OwnChildrenEnd, 300ms))
      << ended->took.count() << " ms";
}

// Children started and ended at once, many times over: threads start children one after another
// as the process ends, at a moment that moves from round to round, and in some rounds while the
// ending waits for a file being made in the player's folder (1 s). Whatever the ending meets, a
// slot being taken, a child being started or one that runs, and whatever it waits for after it
// killed them, no child outlives the process: each holds a pipe open, which ends once every one
// of them has gone.
TEST(OwnChildren, ChildrenStartedAsTheProcessEndsDoNotOutliveIt) {
  constexpr int kRounds = 20, kStarters = 4, kChildrenEach = 4;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    int held[2], report[2];
    ASSERT_EQ(pipe(held), 0);  // the children inherit its end to write
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    fcntl(held[0], F_SETFD, FD_CLOEXEC);
    const bool fileBeingMade = round % 10 == 0;
    const std::chrono::microseconds before(round % 10 * 100);
    const std::optional<ending_test::Ended> ended = ending_test::RunInChild(
        [&report, before, fileBeingMade] {
          // The children are of this process's group, which the test ends if any stays.
          setpgid(0, 0);
          const pid_t group = getpgrp();
          (void)!write(report[1], &group, sizeof group);
          static ending::RemovableFolder folder([](const char*) { return false; });
          if (fileBeingMade) {
            folder.MarkAsThePlayers();
            HoldOnAThread([](const auto& stay) {
              const ending::RemovableFolder::Making file(folder);
              stay();
            });
          }
          static std::atomic<bool> go = false;
          for (int i = 0; i < kStarters; ++i)
            std::thread([] {
              ending::HoldEndingSignalsOnThisThread();
              std::vector<std::unique_ptr<ending::OwnChild>> children;
              while (!go.load()) {
              }
              for (int c = 0; c < kChildrenEach; ++c) {
                ending::OwnChild& child =
                    *children.emplace_back(std::make_unique<ending::OwnChild>());
                if (!child.Starting()) break;
                const pid_t sleeper = StartSleeper();
                if (sleeper < 0) {
                  child.StartFailed();
                  break;
                }
                child.Started(sleeper);
              }
              for (;;)
                pause();
            }).detach();
          go.store(true);
          std::this_thread::sleep_for(before);
          ending::EndProcessNow(3);
        },
        false);
    close(held[1]);
    close(report[1]);
    pid_t group = 0;
    const bool told = read(report[0], &group, sizeof group) == ssize_t(sizeof group);
    close(report[0]);
    ASSERT_TRUE(ended) << "the ending hangs";
    EXPECT_TRUE(WIFEXITED(ended->status) && WEXITSTATUS(ended->status) == 3) << ended->status;
    pollfd gone{held[0], POLLIN, 0};
    char byte = 0;
    const bool outlived =
        poll(&gone, 1, int(ending_test::kEndLimit / 1ms)) != 1 || read(held[0], &byte, 1) != 0;
    close(held[0]);
    EXPECT_FALSE(outlived) << "a child outlives the process that ended";
    if (outlived) {
      if (told && group > 0) kill(-group, SIGKILL);
      return;
    }
  }
}

// A child is killed as it starts when the kill came first, and signalled only while it is the
// process's own child, not yet reaped: after its reaping its id may be another process's.
TEST(OwnChildren, AChildIsSignalledOnlyUntilItIsReaped) {
  {
    ending::OwnChild child;
    EXPECT_FALSE(child.Kill()) << "nothing runs yet";
    const pid_t sleeper = StartSleeper();
    ASSERT_GT(sleeper, 0);
    child.Started(sleeper);
    // A kill lost would leave the sleeper running: the test fails, and the child's end kills it.
    ASSERT_TRUE(child.Ended(kHangLimit)) << "the kill asked before the start was lost";
    const ending::OwnChild::End end = child.Reap();
    EXPECT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == SIGKILL) << end.status;
    EXPECT_TRUE(child.Killed());
    EXPECT_EQ(child.Id(), -1);
  }
  ending::OwnChild child;
  pid_t done = -1;
  char program[] = "/bin/true";
  char* argv[] = {program, nullptr};
  ASSERT_EQ(posix_spawn(&done, program, nullptr, nullptr, argv, environ), 0);
  child.Started(done);
  ASSERT_TRUE(child.Ended(kHangLimit)) << "/bin/true does not end";
  EXPECT_TRUE(child.Kill()) << "ended, not yet reaped: still its own";
  const ending::OwnChild::End end = child.Reap();
  EXPECT_TRUE(WIFEXITED(end.status)) << "it ended before the kill";
  EXPECT_FALSE(child.Kill()) << "reaped: its id is nobody's to signal";
}

// Every child the process starts is one that its endings kill: past the 64 slots they read, no
// child is started, and the reader says why.
TEST(OwnChildren, NoChildIsStartedPastTheSlotsTheEndingsRead) {
  std::vector<std::unique_ptr<ending::OwnChild>> held;
  for (int i = 0; i < 64; ++i) {
    held.push_back(std::make_unique<ending::OwnChild>());
    ASSERT_TRUE(held.back()->Starting()) << i;
    held.back()->StartFailed();
  }
  ending::OwnChild past;
  EXPECT_FALSE(past.Starting());
  std::string error;
  EXPECT_FALSE(gfx::xfile::RunReader("/bin/true", {}, {}, &error, &past));
  EXPECT_EQ(error,
            "cannot start the .x reader: 64 readers run already, the most the player ends with it");
  held.pop_back();
  ending::OwnChild freed;
  EXPECT_TRUE(freed.Starting()) << "a slot given back is taken again";
  freed.StartFailed();
}

}  // namespace
