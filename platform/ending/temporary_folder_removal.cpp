/*
 * Removes a temporary folder while the process is ending, from whichever thread or signal handler
 * the ending runs on. The owner publishes the path and creates entries under a Making; RemoveNow
 * takes the same maker_ word, closes it for good, then deletes the owner's files and the folder.
 * maker_ works as a lock: 0 when free, a thread id while held, kClosed after a removal.
 * RemovePlayersFolderNow reaches the folder through one process-wide pointer.
 */
#include "platform/ending/temporary_folder_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

#include "platform/ending/ending_waits.h"

namespace ending {
namespace {

// The player's folder: set once it is used.
std::atomic<RemovableFolder*> playersFolder = nullptr;
// An atomic built on a hidden lock could hang a signal handler that interrupted the lock's holder.
static_assert(std::atomic<RemovableFolder*>::is_always_lock_free &&
              std::atomic<pid_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

}  // namespace

RemovableFolder::RemovableFolder(bool (*isOwnFile)(const char* name)) noexcept
    : isOwnFile_(isOwnFile) {}

RemovableFolder::~RemovableFolder() {
  RemovableFolder* self = this;
  // Clears the pointer only while it still names this folder; one marked later stays.
  playersFolder.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

void RemovableFolder::Publish(std::string_view path) noexcept {
  known_.store(false, std::memory_order_relaxed);
  process_.store(getpid(), std::memory_order_relaxed);
  // A path as long as the array is refused too, since the terminator needs a byte.
  if (path.size() >= sizeof path_) return;
  path.copy(path_, path.size());
  path_[path.size()] = '\0';
  // Pairs with the acquire load in RemoveNow: a removal that reads true here sees the copied path.
  known_.store(true, std::memory_order_release);
}

void RemovableFolder::Unpublish() noexcept {
  known_.store(false, std::memory_order_release);
}

void RemovableFolder::MarkAsThePlayers() noexcept {
  playersFolder.store(this, std::memory_order_release);
}

RemovableFolder::Making::Making(RemovableFolder& folder) noexcept : folder_(folder) {
  const pid_t self = gettid();
  // A failed exchange writes the value it found into seen, so seen goes back to 0 before the next
  // try.
  for (pid_t seen = 0; !folder_.maker_.compare_exchange_weak(seen, self, std::memory_order_acquire);
       seen = 0) {
    if (seen == kClosed) return;
    // An outer Making on this thread holds the lock: this one counts as held but leaves the
    // release to it.
    if (seen == self) {
      held_ = true;
      return;
    }
    std::this_thread::yield();
  }
  held_ = owner_ = true;
}

RemovableFolder::Making::~Making() {
  pid_t self = gettid();
  // Frees the lock only from this thread's own id, so a kClosed written meanwhile by RemoveNow
  // stays.
  if (owner_) folder_.maker_.compare_exchange_strong(self, 0, std::memory_order_release);
}

void RemovableFolder::RemoveNow() noexcept {
  const pid_t named = process_.load(std::memory_order_acquire);
  if (named != 0 && named != getpid()) return;
  const pid_t self = gettid();
  // Set when a making thread is first waited for.
  std::chrono::nanoseconds giveUp{-1};
  for (;;) {
    pid_t seen = 0;
    if (maker_.compare_exchange_strong(seen, kClosed, std::memory_order_acq_rel) ||
        seen == kClosed) {
      break;
    }
    // On the making thread itself (a signal handler that interrupted it) nothing more is made
    // once this returns; another thread is waited for.
    if (seen != self && giveUp.count() < 0)
      giveUp = MonotonicNow() + Asked(EndingWait::MakingFile, kMakingFileWait);
    if (seen == self || MonotonicNow() >= giveUp) {
      maker_.store(kClosed, std::memory_order_release);
      break;
    }
    SleepFor(Asked(EndingWait::MakingFileStep, kMakingFileStep));
  }
  if (!known_.load(std::memory_order_acquire)) return;
  const int dir = open(path_, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    // getdents64 fills in records laid out as dirent64; glibc 2.36 has no wrapper for it, and
    // readdir may allocate.
    alignas(dirent64) char records[4096];
    for (;;) {
      const long filled = syscall(SYS_getdents64, dir, records, sizeof records);
      if (filled <= 0) break;
      for (long at = 0; at < filled;) {
        const auto* record = reinterpret_cast<const dirent64*>(records + at);
        if (isOwnFile_(record->d_name)) unlinkat(dir, record->d_name, 0);
        at += record->d_reclen;
      }
    }
    close(dir);
  }
  // Fails on a folder that still holds entries, which keeps files that are not the owner's.
  rmdir(path_);
}

void RemovePlayersFolderNow() noexcept {
  if (RemovableFolder* folder = playersFolder.load(std::memory_order_acquire)) folder->RemoveNow();
}

}  // namespace ending
