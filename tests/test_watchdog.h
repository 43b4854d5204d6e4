#pragma once

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Ends the program, naming the test that runs, when that test has run kLongestTest, or when the
// program has run to kNamedBefore before the timeout its runner gives it (SCENE_TEST_TIMEOUT, in
// seconds): a wait that never ends fails its test rather than its program at the runner's timeout,
// nameless. Bounds only a hang passes: the slowest test takes a small part of them. Its own test
// gives it other times (Times); every program runs with these.
class TestWatchdog : public testing::EmptyTestEventListener {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kLongestTest{900}, kNamedBefore{30};
  struct Times {
    Clock::duration longestTest, namedBefore;
  };
  static constexpr Times kShipped{kLongestTest, kNamedBefore};

  // When the test that started at `started` is ended: `longestTest` after, or `namedBefore`
  // before `runnerEnds`, where the runner's timeout ends the program, if that comes first.
  static Clock::time_point Deadline(Clock::time_point started,
                                    std::optional<Clock::time_point> runnerEnds,
                                    const Times& times = kShipped) {
    const Clock::time_point longest = started + times.longestTest;
    return runnerEnds ? std::min(longest, *runnerEnds - times.namedBefore) : longest;
  }

  explicit TestWatchdog(Times times = kShipped) : watched_(std::make_shared<Watched>()) {
    watched_->times = times;
    if (const char* timeout = std::getenv("SCENE_TEST_TIMEOUT"); timeout != nullptr)
      watched_->runnerEnds = Clock::now() + std::chrono::seconds(std::atoll(timeout));
    // The tests' signals go to their own threads, never to this one.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    std::thread([watched = watched_] { Watch(*watched); }).detach();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }

  void OnTestStart(const testing::TestInfo& test) override {
    Started(std::string(test.test_suite_name()) + "." + test.name());
  }
  void OnTestEnd(const testing::TestInfo&) override { Ended(); }

  // The test `name` starts; the test that runs ends.
  void Started(std::string name) {
    const std::lock_guard lock(watched_->mutex);
    watched_->name = std::move(name);
    watched_->started = Clock::now();
    ++watched_->tests;
    watched_->changed.notify_all();
  }
  void Ended() {
    const std::lock_guard lock(watched_->mutex);
    watched_->name.clear();
    watched_->changed.notify_all();
  }

 private:
  // The test that runs; shared with the watching thread, which outlives the listener.
  struct Watched {
    std::mutex mutex;
    std::condition_variable changed;
    std::string name;
    Clock::time_point started;
    std::optional<Clock::time_point> runnerEnds;
    Times times;
    uint64_t tests = 0;
  };

  static void Watch(Watched& watched) {
    std::unique_lock lock(watched.mutex);
    for (;;) {
      watched.changed.wait(lock, [&] { return !watched.name.empty(); });
      const uint64_t test = watched.tests;
      const Clock::time_point deadline =
          Deadline(watched.started, watched.runnerEnds, watched.times);
      if (watched.changed.wait_until(lock, deadline,
                                     [&] { return watched.tests != test || watched.name.empty(); }))
        continue;
      const auto ran =
          std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - watched.started);
      std::fprintf(stderr, "[  FAILED  ] %s (it ran for %lld s and hangs: the program ends)\n",
                   watched.name.c_str(), static_cast<long long>(ran.count()));
      std::fflush(stderr);
      _exit(1);
    }
  }

  std::shared_ptr<Watched> watched_;
};
