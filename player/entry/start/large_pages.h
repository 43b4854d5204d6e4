#pragma once

// The C library settings the start program (held_start.cpp) hands the player: malloc's large
// blocks on large pages. The player's large blocks (files read whole, pictures' levels, the
// driver's textures and buffers, the .x reader's tables) are written through as soon as they are
// made; on 4 KiB pages each of them is thousands of page faults, which cost more than writing the
// memory does on a virtual machine. The blocks ask for 2 MiB pages where the system gives them on
// request (transparent huge pages, madvise), and nothing changes where it does not. Header only:
// the start program is static and links no library of the project.

#include <string.h>

#include <string>

namespace start {

inline constexpr const char* kTunablesVariable = "GLIBC_TUNABLES";
inline constexpr const char* kLargePagesTunable = "glibc.malloc.hugetlb";

// The value of GLIBC_TUNABLES the player starts with, given the one it was started with (nullptr
// when none): those tunables, and malloc's large pages unless they set them otherwise.
inline std::string TunablesWithLargePages(const char* given) {
  std::string tunables = given != nullptr ? given : "";
  const size_t name = strlen(kLargePagesTunable);
  for (size_t at = 0; at < tunables.size();) {
    size_t end = tunables.find(':', at);
    if (end == std::string::npos) end = tunables.size();
    if (end - at > name && tunables.compare(at, name, kLargePagesTunable) == 0 &&
        tunables[at + name] == '=')
      return tunables;
    at = end + 1;
  }
  if (!tunables.empty()) tunables += ':';
  return tunables + kLargePagesTunable + "=1";
}

}  // namespace start
