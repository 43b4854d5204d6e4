// The watchdog of every test program (tests/test_main.cpp): a test that hangs fails, named,
// before its program's runner ends the program nameless.
#include "test_watchdog.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <optional>

namespace {

using namespace std::chrono_literals;
using Clock = TestWatchdog::Clock;

// The times every test program runs with, as docs/testing.md gives them: a test is ended when it
// has run 900 s, or 30 s before its runner's timeout ends the program, whichever comes first.
TEST(TestWatchdog, EndsATestAfter900sOr30sBeforeTheRunnersTimeout) {
  const Clock::time_point started = Clock::now();
  EXPECT_EQ(TestWatchdog::Deadline(started, std::nullopt), started + 900s) << "no runner's timeout";
  EXPECT_EQ(TestWatchdog::Deadline(started, started + 1200s), started + 900s);
  EXPECT_EQ(TestWatchdog::Deadline(started, started + 100s), started + 70s);
}

// At its deadline a watchdog ends the program with a failure that names the test that runs: one
// whose test may run no time at all, and one whose runner's timeout ends as far from now as the
// time it names a test before it.
TEST(TestWatchdogDeathTest, EndsTheProgramNamingTheTestThatRuns) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* timeout;  // SCENE_TEST_TIMEOUT, in seconds
    TestWatchdog::Times times;
  } cases[] = {
      {nullptr, {0s, 1h}},
      {"3600", {2h, 1h}},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          if (c.timeout != nullptr) {
            setenv("SCENE_TEST_TIMEOUT", c.timeout, 1);
          } else {
            unsetenv("SCENE_TEST_TIMEOUT");
          }
          // A watchdog that waits for the wrong time fails the case rather than hangs it.
          alarm(60);
          TestWatchdog watchdog(c.times);
          watchdog.Started("Hangs.Forever");
          for (;;)
            pause();
        },
        testing::ExitedWithCode(1), "\\[  FAILED  \\] Hangs\\.Forever \\(it ran for 0 s and hangs");
  }
}

}  // namespace
