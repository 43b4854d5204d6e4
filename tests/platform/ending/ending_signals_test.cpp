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

}  // namespace
