#include "platform/ending/ending_signals.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/ending/ending_waits.h"
#include "platform/ending/held_at_start.h"
#include "platform/ending/run_in_child.h"

namespace {

// Sends `signal` to the whole process, as another program does, and waits until an ending request
// comes of it.
void SignalAndAwaitTheRequest(int signal) {
  kill(getpid(), signal);
  while (!ending::TakeEndRequest())
    ending::SleepFor(std::chrono::milliseconds(1));
}

// Sends `signal` to the whole process and waits for the process's end: a signal that does not end
// it hangs the child, which the test tells.
[[noreturn]] void SignalAndAwaitTheEnd(int signal) {
  kill(getpid(), signal);
  for (;;)
    pause();
}

// An ending signal does what the innermost OnEndingSignal says: it leaves a request while one asks
// to close, and ends the process with the exit code of the one before once the inner one goes.
TEST(OnEndingSignal, TheInnermostDecidesAndTheOneBeforeComesBack) {
  const std::optional<ending_test::Ended> ended = ending_test::RunInChild(
      [] {
        ending::InstallEndingSignals();
        const ending::OnEndingSignal endWithSeven(ending::EndAtOnce{7});
        {
          const ending::OnEndingSignal askToClose(ending::AskToClose{});
          SignalAndAwaitTheRequest(SIGTERM);
          if (ending::TakeEndRequest()) _exit(96);
        }
        SignalAndAwaitTheEnd(SIGTERM);
      },
      false);
  ASSERT_TRUE(ended) << "the signal does not end the process";
  ASSERT_TRUE(WIFEXITED(ended->status)) << ended->status;
  EXPECT_EQ(WEXITSTATUS(ended->status), 7);
}

// A signal that came while the player's start held the ending signals (the system loaded the
// player meanwhile) ends the process as the handlers say once they are in place: with 0 here, as
// before anything asks otherwise. One that was held before the start stays held, and the start's
// word goes with the handlers' installing.
TEST(OnEndingSignal, ASignalTheStartHeldEndsTheProcessOnceTheHandlersAreIn) {
  struct Case {
    const char* what;
    bool heldByTheStart;
    int exitCode;
  };
  for (const Case& c : {Case{"held by the start", true, 0}, Case{"held before it", false, 97}}) {
    SCOPED_TRACE(c.what);
    const bool heldByTheStart = c.heldByTheStart;
    const std::optional<ending_test::Ended> ended = ending_test::RunInChild(
        [heldByTheStart] {
          sigset_t term;
          sigemptyset(&term);
          sigaddset(&term, SIGTERM);
          sigprocmask(SIG_BLOCK, &term, nullptr);
          const unsigned long held = heldByTheStart ? 1ul << SIGTERM : 0;
          setenv(ending::kHeldAtStartVariable, std::to_string(held).c_str(), 1);
          raise(SIGTERM);
          ending::InstallEndingSignals();
          if (getenv(ending::kHeldAtStartVariable) != nullptr) _exit(96);
          _exit(97);
        },
        false);
    ASSERT_TRUE(ended) << "the process hangs";
    ASSERT_TRUE(WIFEXITED(ended->status)) << ended->status;
    EXPECT_EQ(WEXITSTATUS(ended->status), c.exitCode);
  }
}

// A request to close that the main thread does not carry out (a frame waits for a display that
// does not answer) ends the process once 0.5 s have passed, as an ending signal would then: with a
// closed window's 0 while one still asks to close, else with the exit code in force. Until then
// the process runs on, the request left for the message loop.
TEST(OnEndingSignal, ARequestNotCarriedOutEndsTheProcessAfterItsWait) {
  struct Case {
    const char* what;
    bool stillAsking;
    int exitCode;
  };
  for (const Case& c :
       {Case{"still asking to close", true, 0}, Case{"ending at once with 3 by then", false, 3}}) {
    SCOPED_TRACE(c.what);
    const bool stillAsking = c.stillAsking;
    const std::optional<ending_test::Ended> ended = ending_test::RunInChild(
        [stillAsking] {
          ending::InstallEndingSignals();
          const ending::OnEndingSignal endWithThree(ending::EndAtOnce{3});
          std::optional<ending::OnEndingSignal> askToClose(std::in_place, ending::AskToClose{});
          SignalAndAwaitTheRequest(SIGTERM);
          if (!stillAsking) askToClose.reset();
          constexpr char kRunsOn[] = "runs on\n";
          if (write(STDERR_FILENO, kRunsOn, sizeof kRunsOn - 1) < 0) _exit(96);
          // The frame that never returns.
          ending::SleepFor(std::chrono::seconds(10));
          _exit(98);
        },
        false);
    ASSERT_TRUE(ended) << "the process hangs";
    EXPECT_EQ(ended->stderrText, "runs on\n") << "the process did not wait for its main thread";
    ASSERT_TRUE(WIFEXITED(ended->status)) << ended->status;
    EXPECT_EQ(WEXITSTATUS(ended->status), c.exitCode);
    EXPECT_TRUE(ending_test::TookItsWait(*ended, ending::EndingWait::AskedEnding,
                                         std::chrono::milliseconds(500)))
        << ended->took.count() << " ms";
  }
}

// A signal ends the process while its main thread waits in the kernel where no signal wakes it
// (here for a child it made with vfork, which sleeps on; the GL driver moving the thread from one
// processor to another, or a page being made, wait as well): the ending does not wait for that.
TEST(OnEndingSignal, ASignalEndsTheProcessWhileTheMainThreadCannotTakeIt) {
  const std::optional<ending_test::Ended> ended = ending_test::RunInChild(
      [] {
        ending::InstallEndingSignals();
        const ending::OnEndingSignal endWithSix(ending::EndAtOnce{6});
        // The parent's main thread waits in vfork until this child ends or runs another program.
        if (vfork() == 0) {
          prctl(PR_SET_PDEATHSIG, SIGKILL);
          kill(getppid(), SIGTERM);
          ending::SleepFor(std::chrono::hours(1));
          _exit(0);
        }
        _exit(98);
      },
      false);
  ASSERT_TRUE(ended) << "the ending waits for the main thread";
  ASSERT_TRUE(WIFEXITED(ended->status)) << ended->status;
  EXPECT_EQ(WEXITSTATUS(ended->status), 6);
}

// A process forked from the player (the message box) gets back the ending signals' dispositions
// the player was started with: a SIGTERM of its own ends it as the default does, or leaves it
// running where the player was started ignoring it; never as the player's OnEndingSignal says.
TEST(OnEndingSignal, AForkedProcessGetsBackTheDispositionsFromTheStart) {
  struct Case {
    const char* what;
    bool startedIgnoring;
  };
  for (const Case& c : {Case{"started with the default", false}, Case{"started ignoring", true}}) {
    SCOPED_TRACE(c.what);
    const bool startedIgnoring = c.startedIgnoring;
    const std::optional<ending_test::Ended> ended = ending_test::RunInChild(
        [startedIgnoring] {
          if (startedIgnoring) signal(SIGTERM, SIG_IGN);
          ending::InstallEndingSignals();
          const ending::OnEndingSignal endWithFour(ending::EndAtOnce{4});
          const pid_t box = fork();
          if (box == 0) {
            raise(SIGTERM);
            _exit(0);
          }
          int status = 0;
          waitpid(box, &status, 0);
          const bool asStarted = startedIgnoring
                                     ? WIFEXITED(status) && WEXITSTATUS(status) == 0
                                     : WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
          _exit(asStarted ? 0 : 90);
        },
        false);
    ASSERT_TRUE(ended) << "the forked process hangs";
    EXPECT_TRUE(WIFEXITED(ended->status) && WEXITSTATUS(ended->status) == 0) << ended->status;
  }
}

// A player started with SIGCHLD ignored still reaps its own children: the kernel does not reap
// them as they end, which would leave their ids free for other processes while the player may
// still signal them.
TEST(OnEndingSignal, AStartWithChildrenIgnoredLeavesThemToThePlayer) {
  const std::optional<ending_test::Ended> ended = ending_test::RunInChild(
      [] {
        signal(SIGCHLD, SIG_IGN);
        ending::InstallEndingSignals();
        const pid_t child = fork();
        if (child == 0) _exit(5);
        int status = 0;
        const bool reaped = waitpid(child, &status, 0) == child;
        _exit(reaped && WIFEXITED(status) && WEXITSTATUS(status) == 5 ? 0 : 90);
      },
      false);
  ASSERT_TRUE(ended) << "the process hangs";
  ASSERT_TRUE(WIFEXITED(ended->status)) << ended->status;
  EXPECT_EQ(WEXITSTATUS(ended->status), 0);
}

}  // namespace
