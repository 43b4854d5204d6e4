#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

// Processes as /proc tells them, for tests and benchmarks that watch the processes they start.

// Whether `pid` runs: neither gone nor a zombie waiting to be reaped.
inline bool Runs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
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
