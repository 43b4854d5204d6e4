/*
 * Maps fresh memory, touches it and unmaps it on a background thread. Write starts at most one
 * such thread at a time, with writing_ telling whether it is still busy; Wait joins it, and so
 * does the destructor.
 */
#include "platform/sys/fresh_pages.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/sys/background_work.h"

namespace sys {

namespace {

constexpr size_t kPage = 4096;

void WriteAndGiveBack(size_t bytes) {
  void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return;
  madvise(mapped, bytes, MADV_HUGEPAGE);
  auto* at = static_cast<volatile char*>(mapped);
  // One store in each 4096-byte step faults in every page; volatile keeps the compiler from
  // dropping them.
  for (size_t i = 0; i < bytes; i += kPage)
    at[i] = 1;
  munmap(mapped, bytes);
}

}  // namespace

FreshPagesWriter::~FreshPagesWriter() {
  Wait();
}

bool FreshPagesWriter::Pays() {
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  if (tunables == nullptr) return false;
  static constexpr char kLargePages[] = "glibc.malloc.hugetlb=1";
  for (const char* at = std::strstr(tunables, kLargePages); at != nullptr;
       at = std::strstr(at + 1, kLargePages)) {
    // Only a whole entry counts: in "glibc.malloc.hugetlb=10" the character after the match is
    // '0', so the search goes on.
    const char after = at[sizeof kLargePages - 1];
    if ((at == tunables || at[-1] == ':') && (after == '\0' || after == ':')) return true;
  }
  return false;
}

bool FreshPagesWriter::Write(size_t bytes) {
  asked_ = {asked_.times + 1, bytes};
  if (bytes == 0 || writing_.load(std::memory_order_acquire) || !Pays() || OnOneProcessor())
    return false;
  // A finished thread stays joinable, and assigning over a joinable std::thread would terminate
  // the process.
  Wait();
  writing_.store(true, std::memory_order_release);
  try {
    thread_ = std::thread([this, bytes] {
      RunThisThreadInTheBackground("fresh pages");
      WriteAndGiveBack(bytes);
      writing_.store(false, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    writing_.store(false, std::memory_order_release);
    return false;
  }
  return true;
}

void FreshPagesWriter::Wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace sys
