#include "platform/ending/memory_holder.h"

#include <linux/kcmp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/ending/run_in_child.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The state letter of process or thread `path` (/proc/...), '?' when it is gone.
char StateOf(const std::string& path) {
  const std::string stat = ReadText(path + "/stat");
  const size_t name = stat.rfind(')');
  return name == std::string::npos || name + 2 >= stat.size() ? '?' : stat[name + 2];
}

// Whether `pidfd`'s process ends within `wait`.
bool EndsWithin(int pidfd, std::chrono::milliseconds wait) {
  pollfd ended{pidfd, POLLIN, 0};
  return poll(&ended, 1, int(wait.count())) == 1;
}

// The children of every thread of `process`.
std::vector<pid_t> ChildrenOf(pid_t process) {
  std::vector<pid_t> children;
  std::error_code error;
  const std::string tasks = "/proc/" + std::to_string(process) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::istringstream list(ReadText(task.path().string() + "/children"));
    for (pid_t child = 0; list >> child;)
      children.push_back(child);
  }
  return children;
}

// The thread of `process` that is not its main thread.
pid_t LeftThreadOf(pid_t process) {
  std::error_code error;
  const std::string tasks = "/proc/" + std::to_string(process) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    const pid_t thread = pid_t(std::stol(task.path().filename().string()));
    if (thread != process) return thread;
  }
  return -1;
}

// This process takes its descendants' orphans while it lives, as it did before.
class TakingOrphans {
 public:
  TakingOrphans() {
    prctl(PR_GET_CHILD_SUBREAPER, &before_);
    prctl(PR_SET_CHILD_SUBREAPER, 1);
  }
  ~TakingOrphans() { prctl(PR_SET_CHILD_SUBREAPER, before_); }
  TakingOrphans(const TakingOrphans&) = delete;
  TakingOrphans& operator=(const TakingOrphans&) = delete;

 private:
  int before_ = 0;
};

// A process whose main thread made the holder and ended, one thread left (holding every signal,
// as the GL driver's threads do) until the test lets it go: the holder runs on while that thread
// does, shares the process's memory, keeps none of its files but the handle it waits on, and ends
// once the thread has.
TEST(MemoryHolder, HoldsTheMemoryUntilTheLastThreadHasEndedWithNoFileOfIt) {
  const TakingOrphans orphans;
  int release[2];
  ASSERT_EQ(pipe(release), 0);
  const pid_t process = fork();
  if (process == 0) {
    close(release[1]);
    std::thread([gate = release[0]] {
      sigset_t all;
      sigfillset(&all);
      pthread_sigmask(SIG_BLOCK, &all, nullptr);
      char byte = 0;
      while (read(gate, &byte, 1) != 0) {
      }
    }).detach();
    if (!ending::LeaveTheMemoryToAHolder()) _exit(10);
    if (ending::LeaveTheMemoryToAHolder()) _exit(11);
    syscall(SYS_exit, 0);
  }
  close(release[0]);
  const int processFd = int(syscall(SYS_pidfd_open, process, 0u));
  ASSERT_GE(processFd, 0);
  // The main thread's end: the holder was made before it.
  const std::string main = "/proc/" + std::to_string(process) + "/task/" + std::to_string(process);
  for (const auto until = std::chrono::steady_clock::now() + ending_test::kEndLimit;
       StateOf(main) != 'Z' && !EndsWithin(processFd, std::chrono::milliseconds(1)) &&
       std::chrono::steady_clock::now() < until;) {
  }
  const std::vector<pid_t> children = ChildrenOf(process);
  ASSERT_EQ(children.size(), 1u) << "no holder, or more than one";
  const pid_t holder = children[0];
  const int holderFd = int(syscall(SYS_pidfd_open, holder, 0u));
  ASSERT_GE(holderFd, 0);
  // Until it waits, or has ended.
  const std::string holderPath = "/proc/" + std::to_string(holder);
  for (const auto until = std::chrono::steady_clock::now() + ending_test::kEndLimit;
       !EndsWithin(holderFd, std::chrono::milliseconds(1)) &&
       !(StateOf(holderPath) == 'S' &&
         ReadText(holderPath + "/wchan").find("poll") != std::string::npos) &&
       std::chrono::steady_clock::now() < until;) {
  }
  ASSERT_FALSE(EndsWithin(holderFd, std::chrono::milliseconds(0)))
      << "the holder ended before the last thread";
  size_t files = 0;
  std::error_code error;
  for ([[maybe_unused]] const auto& file :
       std::filesystem::directory_iterator("/proc/" + std::to_string(holder) + "/fd", error))
    ++files;
  EXPECT_EQ(files, 1u) << "the holder keeps files of the process open";
  EXPECT_EQ(syscall(SYS_kcmp, LeftThreadOf(process), holder, KCMP_VM, 0ul, 0ul), 0)
      << "the holder does not share the process's memory";

  close(release[1]);
  int status = -1;
  ASSERT_TRUE(EndsWithin(processFd, ending_test::kEndLimit)) << "the last thread did not end";
  waitpid(process, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_TRUE(EndsWithin(holderFd, ending_test::kEndLimit)) << "the holder outlived the process";
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(holderFd);
  close(processFd);
}

}  // namespace
