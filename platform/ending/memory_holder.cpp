#include "platform/ending/memory_holder.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>

#include "platform/ending/ending_waits.h"

namespace ending {
namespace {

std::atomic<bool> holderMade = false;

// The holder's stack: in the memory it holds, which nothing unmaps while it runs.
alignas(64) unsigned char holderStack[16 * 1024];

struct Holding {
  int process;  // a pidfd of the process whose memory it holds
  int wait;     // poll's time-out
};
Holding holding;

// The holder, a process that shares this one's memory: raw system calls only, as it shares this
// thread's thread-local storage too.
int Hold(void*) {
  const int process = holding.process;
  const int wait = holding.wait;
  // Files it kept open would keep pipes, sockets and the display's connection of the process
  // open after its end.
  if (process > 0 && syscall(SYS_close_range, 0u, unsigned(process) - 1, 0u) != 0)
    syscall(SYS_exit_group, 0);
  if (syscall(SYS_close_range, unsigned(process) + 1, ~0u, 0u) != 0) syscall(SYS_exit_group, 0);
  // Ready once every thread of the process has ended.
  pollfd ended{process, POLLIN, 0};
  syscall(SYS_poll, &ended, 1, wait);
  syscall(SYS_exit_group, 0);
  return 0;
}

}  // namespace

bool LeaveTheMemoryToAHolder() noexcept {
  if (holderMade.exchange(true, std::memory_order_acq_rel)) return false;
  const int process = int(syscall(SYS_pidfd_open, getpid(), 0u));
  if (process < 0) return false;
  holding = {process, PollTimeout(Asked(EndingWait::MemoryHolder, kMemoryHolderWait))};
  // Its own process (no CLONE_THREAD), so that it outlives this one's threads; reaped by whoever
  // takes the process's orphans.
  const pid_t holder = clone(Hold, holderStack + sizeof holderStack, CLONE_VM | SIGCHLD, nullptr);
  close(process);
  return holder > 0;
}

}  // namespace ending
