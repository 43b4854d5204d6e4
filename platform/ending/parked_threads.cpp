#include "platform/ending/parked_threads.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ending {
namespace {

extern "C" void StayParked(int) {
  // Every signal is held while the handler runs (its mask): nothing wakes the thread again.
  for (;;)
    pause();
}

}  // namespace

int ParkSignal() noexcept {
  // SIGRTMIN is the asked ending's timer.
  return SIGRTMIN + 1;
}

void ParkOtherThreads() noexcept {
  struct sigaction park {};
  park.sa_handler = StayParked;
  sigfillset(&park.sa_mask);
  sigaction(ParkSignal(), &park, nullptr);
  // The threads as the kernel lists them, read without allocating.
  const int threads = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (threads < 0) return;
  const pid_t self = gettid(), process = getpid();
  alignas(dirent64) char entries[4096];
  for (ssize_t size; (size = getdents64(threads, entries, sizeof entries)) > 0;) {
    for (ssize_t at = 0; at < size;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      pid_t thread = 0;
      for (const char* digit = entry->d_name; *digit >= '0' && *digit <= '9'; ++digit)
        thread = thread * 10 + (*digit - '0');
      if (thread > 0 && thread != self) syscall(SYS_tgkill, process, thread, ParkSignal());
    }
  }
  close(threads);
}

}  // namespace ending
