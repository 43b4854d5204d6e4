#include "platform/ending/parked_threads.h"

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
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

// Whether thread `thread` of this process sleeps (state S in the kernel's list).
bool Sleeps(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::stringstream text;
  text << stat.rdbuf();
  const std::string line = text.str();
  const size_t name = line.rfind(')');
  return name != std::string::npos && line.size() > name + 2 && line[name + 2] == 'S';
}

// A thread that counts as fast as it can, holding the park signal or not.
struct Counter {
  std::atomic<long> count = 0;
  std::atomic<pid_t> thread = 0;
  void Run(bool holdsPark) {
    if (holdsPark) {
      sigset_t park;
      sigemptyset(&park);
      sigaddset(&park, ending::ParkSignal());
      pthread_sigmask(SIG_BLOCK, &park, nullptr);
    }
    thread = gettid();
    for (;;)
      count.fetch_add(1, std::memory_order_relaxed);
  }
};

// Every other thread stops where it is and stays stopped, but one that holds the park signal,
// which counts on: the parked one sleeps and counts no further while the parking thread works
// 100 ms of its own processor time.
TEST(ParkedThreads, OtherThreadsStopForGoodButThoseHoldingTheSignal) {
  const std::optional<ending_test::Ended> ended = ending_test::RunInChild(
      [] {
        Counter parked, holding;
        std::thread(&Counter::Run, &parked, false).detach();
        std::thread(&Counter::Run, &holding, true).detach();
        if (!WorkUntil([&] { return parked.count > 0 && holding.count > 0; }, 5000)) _exit(10);
        ending::ParkOtherThreads();
        if (!WorkUntil([&] { return Sleeps(parked.thread); }, 5000)) _exit(11);
        const long parkedAt = parked.count, holdingAt = holding.count;
        WorkUntil([] { return false; }, 100);
        if (parked.count != parkedAt) _exit(12);
        if (holding.count == holdingAt) _exit(13);
        _exit(0);
      },
      false);
  ASSERT_TRUE(ended) << "the child did not end";
  ASSERT_TRUE(WIFEXITED(ended->status)) << ended->status << " " << ended->stderrText;
  EXPECT_EQ(WEXITSTATUS(ended->status), 0)
      << "10: the threads did not start, 11: the thread was not parked, 12: the parked thread "
         "counted on, 13: the thread that holds the park signal stopped";
}

}  // namespace
