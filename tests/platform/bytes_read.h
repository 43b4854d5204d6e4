#pragma once

#include <cstdint>
#include <fstream>
#include <string>

// The bytes the process has read from files and pipes so far, by every thread (rchar, the first
// line of /proc/self/io): the work a read did, where a time would depend on the machine.
inline uint64_t ProcessBytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t bytes = 0;
  io >> key >> bytes;
  return key == "rchar:" ? bytes : 0;
}
