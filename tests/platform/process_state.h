#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// Processes as /proc tells them, for tests and benchmarks that watch the processes they start.

// The state /proc gives the process or thread `id` ('R' running, 'S' sleeping, 'T' stopped, 'Z'
// a zombie), 0 when it cannot be read (it is gone).
inline char StateOf(pid_t id) {
  std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

// Whether `pid` runs: neither gone nor a zombie waiting to be reaped.
inline bool Runs(pid_t pid) {
  const char state = StateOf(pid);
  return state != 0 && state != 'Z';
}

// The processor time of the children `pid` has reaped (cutime and cstime of /proc/<pid>/stat), to
// the clock tick; 0 when it is gone.
inline std::chrono::milliseconds ReapedChildrenTime(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) return {};
  std::istringstream fields(line.substr(line.rfind(')') + 1));
  std::string field;
  long long ticks = 0;
  // The fields after the name, from the state (3) on: cutime is the 16th, cstime the 17th.
  for (int at = 3; at <= 17 && fields >> field; ++at)
    if (at >= 16) ticks += std::stoll(field);
  return std::chrono::milliseconds(ticks * 1000 / sysconf(_SC_CLK_TCK));
}

// The children of `pid`, of every thread of it, whose program is `name` (its /proc comm).
inline std::vector<pid_t> ChildrenNamed(pid_t pid, std::string_view name) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream children(task.path() / "children");
    for (pid_t child = 0; children >> child;) {
      std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
      std::string program;
      if (std::getline(comm, program) && program == name) found.push_back(child);
    }
  }
  return found;
}
