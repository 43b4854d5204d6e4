#include "platform/ending/ending_signals.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include <gtest/gtest.h>

#include "platform/ending/run_in_child.h"

namespace {

// An ending signal does what the innermost OnEndingSignal says: it leaves a request while one asks
// to close, and ends the process with the exit code of the one before once the inner one goes.
TEST(OnEndingSignal, TheInnermostDecidesAndTheOneBeforeComesBack) {
  const std::optional<ending_test::Ended> ended = ending_test::RunInChild(
      [] {
        ending::InstallEndingSignals();
        const ending::OnEndingSignal endWithSeven(ending::EndAtOnce{7});
        {
          const ending::OnEndingSignal askToClose(ending::AskToClose{});
          raise(SIGTERM);
          if (!ending::TakeEndRequest()) _exit(97);
          if (ending::TakeEndRequest()) _exit(96);
        }
        raise(SIGTERM);
        _exit(98);
      },
      false);
  ASSERT_TRUE(ended) << "the signal does not end the process";
  ASSERT_TRUE(WIFEXITED(ended->status)) << ended->status;
  EXPECT_EQ(WEXITSTATUS(ended->status), 7);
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

}  // namespace
