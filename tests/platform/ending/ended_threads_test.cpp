#include "platform/ending/ended_threads.h"

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/ending/run_in_child.h"

namespace {

// This thread's processor time in milliseconds.
long ThreadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return long(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Works on this thread until `done` or `budget` ms of its processor time passed; what `done` said.
template <typename Done>
bool WorkUntil(Done done, long budget) {
  for (const long end = ThreadMilliseconds() + budget; ThreadMilliseconds() < end;)
    if (done()) return true;
  return done();
}

// Whether thread `thread` of this process is gone or a zombie (a main thread that ended).
bool ThreadEnded(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  if (!stat) return true;
  std::stringstream text;
  text << stat.rdbuf();
  const std::string line = text.str();
  const size_t name = line.rfind(')');
  return name != std::string::npos && line.size() > name + 2 && line[name + 2] == 'Z';
}

// A thread that counts as fast as it can, holding the end signal or not.
struct Counter {
  std::atomic<long> count = 0;
  std::atomic<pid_t> thread = 0;
  void Run(bool holdsEnd) {
    if (holdsEnd) {
      sigset_t end;
      sigemptyset(&end);
      sigaddset(&end, ending::EndThreadSignal());
      pthread_sigmask(SIG_BLOCK, &end, nullptr);
    }
    thread = gettid();
    for (;;)
      count.fetch_add(1, std::memory_order_relaxed);
  }
};

// From a thread of their own, the others end where they are, the main thread too, but one that
// holds the end signal, which counts on; the wait for them says they ended.
TEST(EndedThreads, OtherThreadsEndButThoseHoldingTheSignal) {
  const std::optional<ending_test::Ended> ended = ending_test::RunInChild(
      [] {
        static Counter working, holding;
        std::thread(&Counter::Run, &working, false).detach();
        std::thread(&Counter::Run, &holding, true).detach();
        if (!WorkUntil([&] { return working.count > 0 && holding.count > 0; }, 5000)) _exit(10);
        static const pid_t mainThread = gettid();
        std::thread([] {
          ending::EndOtherThreads();
          if (!ending::AwaitOtherThreadsEnded(std::chrono::seconds(30))) _exit(11);
          if (!ThreadEnded(working.thread) || !ThreadEnded(mainThread)) _exit(12);
          const long holdingAt = holding.count;
          WorkUntil([] { return false; }, 100);
          if (holding.count == holdingAt) _exit(13);
          _exit(0);
        }).detach();
        for (;;)
          pause();
      },
      false);
  ASSERT_TRUE(ended) << "the child did not end";
  ASSERT_TRUE(WIFEXITED(ended->status)) << ended->status << " " << ended->stderrText;
  EXPECT_EQ(WEXITSTATUS(ended->status), 0)
      << "10: the threads did not start, 11: the wait found threads left, 12: a thread did not "
         "end, 13: the thread that holds the end signal stopped";
}

}  // namespace
