#pragma once

// Whether the start program (held_start.cpp) hands the player malloc's large blocks on large
// pages. The player's large blocks (files read whole, pictures' levels, the driver's textures and
// buffers, the .x reader's tables) are written through as soon as they are made, so what fresh
// memory costs sets how long a picture or a model takes. On a virtual machine that cost differs
// by far from one host to another: on some a 4 KiB page fault costs more than writing the page,
// and a 2 MiB page saves nearly all of it; on others a fresh 2 MiB page comes from the host at
// several times the cost of its 4 KiB pages. So the start program writes 2 MiB of fresh memory
// both ways and asks for large pages only where they came out far cheaper. Header only: the start
// program is static and links no library of the project.

#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>

#include <optional>
#include <string>

namespace start {

inline constexpr const char* kTunablesVariable = "GLIBC_TUNABLES";
inline constexpr const char* kLargePagesTunable = "glibc.malloc.hugetlb";

// The processor time of writing 2 MiB of fresh memory, in seconds: in 4 KiB pages, and in one
// 2 MiB page (where the system gives one on request; else in 4 KiB pages too).
struct PageCosts {
  double small = 0, large = 0;
};

// Large pages pay where their memory came out at most two thirds as costly. Where the host has
// still to back the guest's fresh memory, that part costs the same in either size of page, and a
// large page comes out at about half of the small ones: it still saves the small pages' faults.
inline bool LargePagesPay(const PageCosts& costs) {
  return 3 * costs.large < 2 * costs.small;
}

// Writes 2 MiB of fresh memory in each size of page; nothing when no memory can be had for it.
inline std::optional<PageCosts> MeasurePageCosts() {
  constexpr size_t kLarge = size_t{2} << 20;
  const size_t length = 3 * kLarge;
  void* mapped = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return std::nullopt;
  auto* aligned = reinterpret_cast<volatile char*>(
      (reinterpret_cast<uintptr_t>(mapped) + kLarge - 1) & ~uintptr_t(kLarge - 1));
  madvise(const_cast<char*>(aligned), kLarge, MADV_NOHUGEPAGE);
  madvise(const_cast<char*>(aligned + kLarge), kLarge, MADV_HUGEPAGE);
  const auto now = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
  };
  const auto write = [&](volatile char* at) {
    const double from = now();
    for (size_t i = 0; i < kLarge; i += 4096)
      at[i] = 1;
    return now() - from;
  };
  PageCosts costs;
  costs.small = write(aligned);
  costs.large = write(aligned + kLarge);
  munmap(mapped, length);
  return costs;
}

// Whether the tunables `given` (nullptr when none) set malloc's large pages themselves: then they
// hold, whatever the costs.
inline bool NamesLargePages(const char* given) {
  if (given == nullptr) return false;
  const size_t name = strlen(kLargePagesTunable);
  for (const char* at = given;; ++at) {
    if (strncmp(at, kLargePagesTunable, name) == 0 && at[name] == '=') return true;
    at = strchr(at, ':');
    if (at == nullptr) return false;
  }
}

// The tunables `given` (nullptr when none) and malloc's large pages.
inline std::string WithLargePages(const char* given) {
  std::string tunables = given != nullptr ? given : "";
  if (!tunables.empty()) tunables += ':';
  return tunables + kLargePagesTunable + "=1";
}

}  // namespace start
