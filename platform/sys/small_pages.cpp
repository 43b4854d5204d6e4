#include "platform/sys/small_pages.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace sys {

namespace {

std::atomic<uint64_t> blocksAsked{0}, bytesAsked{0};

}  // namespace

bool BelowTheFrames() {
  errno = 0;
  // The process's id names its first thread, the drawing thread.
  const int frames = getpriority(PRIO_PROCESS, id_t(getpid()));
  if (errno != 0) return false;
  const int own = getpriority(PRIO_PROCESS, id_t(gettid()));
  return errno == 0 && own > frames;
}

bool SmallPagesBelowTheFrames(void* block, size_t bytes) {
  if (block == nullptr || !BelowTheFrames()) return false;
  const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
  const auto start = uintptr_t(block);
  // Every page the block touches, those it shares at its ends included: no large page can then
  // hold any of it (a large page lies within one part of the mapping).
  const uintptr_t first = start / page * page;
  const uintptr_t end = (start + bytes + page - 1) / page * page;
  if (bytes == 0) return false;
  if (madvise(reinterpret_cast<void*>(first), end - first, MADV_NOHUGEPAGE) != 0) return false;
  blocksAsked.fetch_add(1, std::memory_order_relaxed);
  bytesAsked.fetch_add(end - first, std::memory_order_relaxed);
  return true;
}

SmallPagesAsked SmallPagesAskedSoFar() {
  return {blocksAsked.load(std::memory_order_relaxed), bytesAsked.load(std::memory_order_relaxed)};
}

}  // namespace sys
