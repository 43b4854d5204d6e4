// The main of every test program: its signals as a shell gives them to a program it runs in the
// foreground, its class registries filled before its first test (test_class_lists.h), then its
// tests, each of which fails rather than hangs (TestWatchdog).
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
#include <mutex>
#include <string>
#include <thread>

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

// Ends the program, naming the test that runs, when that test has run kLongestTest, or when the
// program has run to kNamedBefore before the timeout its runner gives it (SCENE_TEST_TIMEOUT, in
// seconds): a wait that never ends fails its test rather than its program at the runner's timeout,
// nameless. Bounds only a hang passes: the slowest test takes a small part of them.
class TestWatchdog : public testing::EmptyTestEventListener {
 public:
  static constexpr std::chrono::seconds kLongestTest{900}, kNamedBefore{30};

  TestWatchdog() {
    if (const char* timeout = std::getenv("SCENE_TEST_TIMEOUT"); timeout != nullptr) {
      TheWatched().end = std::chrono::steady_clock::now() +
                         std::chrono::seconds(std::atoll(timeout)) - kNamedBefore;
    }
    // The tests' signals go to their own threads, never to this one.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    std::thread([] { Watch(); }).detach();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }

  void OnTestStart(const testing::TestInfo& test) override {
    Watched& watched = TheWatched();
    const std::lock_guard lock(watched.mutex);
    watched.name = std::string(test.test_suite_name()) + "." + test.name();
    watched.started = std::chrono::steady_clock::now();
    ++watched.tests;
    watched.changed.notify_all();
  }
  void OnTestEnd(const testing::TestInfo&) override {
    Watched& watched = TheWatched();
    const std::lock_guard lock(watched.mutex);
    watched.name.clear();
    watched.changed.notify_all();
  }

 private:
  // The test that runs; never destroyed, since the watching thread outlives the listener.
  struct Watched {
    std::mutex mutex;
    std::condition_variable changed;
    std::string name;
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point end = std::chrono::steady_clock::time_point::max();
    uint64_t tests = 0;
  };
  static Watched& TheWatched() {
    static Watched& watched = *new Watched;
    return watched;
  }

  static void Watch() {
    Watched& watched = TheWatched();
    std::unique_lock lock(watched.mutex);
    for (;;) {
      watched.changed.wait(lock, [&] { return !watched.name.empty(); });
      const uint64_t test = watched.tests;
      const auto deadline = std::min(watched.started + kLongestTest, watched.end);
      if (watched.changed.wait_until(lock, deadline,
                                     [&] { return watched.tests != test || watched.name.empty(); }))
        continue;
      const auto ran = std::chrono::duration_cast<std::chrono::seconds>(
          std::chrono::steady_clock::now() - watched.started);
      std::fprintf(stderr, "[  FAILED  ] %s (it ran for %lld s and hangs: the program ends)\n",
                   watched.name.c_str(), static_cast<long long>(ran.count()));
      std::fflush(stderr);
      _exit(1);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  StartWithDefaultSignals();
  RegisterTestProgramClasses();
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new TestWatchdog);
  return RUN_ALL_TESTS();
}
