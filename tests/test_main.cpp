// The main of every test program: its signals as a shell gives them to a program it runs in the
// foreground, its class registries filled before its first test (test_class_lists.h), then its
// tests, each of which fails rather than hangs (TestWatchdog).
#include <gtest/gtest.h>
#include <signal.h>

#include "test_watchdog.h"

// What the build writes for the program (scene_test_classes in cmake/Areas.cmake).
void RegisterTestProgramClasses();

namespace {

// No signal ignored, none blocked, whatever this program was started with: under nohup SIGHUP is
// ignored, in a background job SIGINT and SIGQUIT, and the endings the tests raise would do
// nothing; with SIGCHLD ignored no child could be waited for. A test of a start with a signal
// ignored or held sets it itself.
void StartWithDefaultSignals() {
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction now {};
    if (sigaction(signal, nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO) != 0 ||
        now.sa_handler != SIG_IGN)
      continue;
    now.sa_handler = SIG_DFL;
    sigaction(signal, &now, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  StartWithDefaultSignals();
  RegisterTestProgramClasses();
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new TestWatchdog);
  return RUN_ALL_TESTS();
}
