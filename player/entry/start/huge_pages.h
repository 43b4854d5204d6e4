#pragma once

// The glibc tunables the player starts with (held_start.cpp). Header only: the start program is
// static and links no library of the project.

#include <stddef.h>
#include <stdio.h>
#include <string.h>

namespace start {

inline constexpr char kTunablesVariable[] = "GLIBC_TUNABLES";
inline constexpr char kHugePagesTunable[] = "glibc.malloc.hugetlb";

// Writes into `out` the tunables the player starts with: `set` (the GLIBC_TUNABLES it was started
// with; null: none) with large blocks of memory asked for in huge pages, unless `set` names that
// tunable already. Fresh memory costs its first writes a fault at every 4 KiB otherwise: the
// driver clears a texture's new storage, which for a 4096 x 4096 picture held a frame some 200 ms.
// False when they do not fit in `out`; the player starts with `set` then.
inline bool WithHugePages(const char* set, char* out, size_t size) {
  int length = 0;
  if (set == nullptr || *set == '\0')
    length = snprintf(out, size, "%s=1", kHugePagesTunable);
  else if (strstr(set, kHugePagesTunable) != nullptr)
    length = snprintf(out, size, "%s", set);
  else
    length = snprintf(out, size, "%s:%s=1", set, kHugePagesTunable);
  return length >= 0 && size_t(length) < size;
}

}  // namespace start
