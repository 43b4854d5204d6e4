#include "platform/ending/own_children.h"

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ending/ended_threads.h"
#include "platform/ending/ending_waits.h"

namespace ending {
namespace {

// A child's state in one word, so that a signal handler reads and changes it without a lock: its
// id (0 before it starts and once it is reaped), whether the slot is taken and whether the child
// was asked to die, and how many are signalling the id right now. The owner reaps only when none
// is: while a count is held the id stays this process's child.
constexpr uint64_t kIdBits = 0xFFFFFFFFu;
constexpr uint64_t kTaken = uint64_t(1) << 32;
constexpr uint64_t kKillAsked = uint64_t(1) << 33;
constexpr uint64_t kStarting = uint64_t(1) << 34;
constexpr uint64_t kOneSignaller = uint64_t(1) << 40;
constexpr uint64_t kSignallers = uint64_t(0xFFFF) << 40;

pid_t IdOf(uint64_t state) {
  return pid_t(state & kIdBits);
}

// The slots every ending reads: a reading thread per document holds one while it reads. Each
// is taken by naming the process whose child it holds, before anything of the child is in it, so
// that an ending that finds anything there knows whose it is: a process forked from that one has
// a copy of the slot and leaves it alone.
constexpr int kSlots = kOwnChildSlots;
std::atomic<uint64_t> slots[kSlots];
std::atomic<pid_t> slotProcess[kSlots];
static_assert(std::atomic<uint64_t>::is_always_lock_free &&
              std::atomic<pid_t>::is_always_lock_free);

// The process whose ending has begun (EndOwnChildrenNow): it starts no child from then on. An
// ending sets it before it reads the slots, and a start sets its slot's kStarting before it reads
// it, each in the one order of every thread's sequentially consistent steps: so the ending finds
// the child being started (in a slot taken before, or one taken as it reads), or the start finds
// the ending and starts none.
std::atomic<pid_t> endingProcess = 0;

std::atomic<uint64_t>* TakeSlot(std::atomic<uint64_t>& own) {
  const pid_t self = getpid();
  for (int i = 0; i < kSlots; ++i) {
    pid_t free = 0;
    if (slotProcess[i].compare_exchange_strong(free, self, std::memory_order_seq_cst)) {
      slots[i].store(kTaken, std::memory_order_release);
      return &slots[i];
    }
  }
  own.store(kTaken, std::memory_order_release);
  return &own;
}

// Gives the slot back: its state first, then its owner.
void FreeSlot(std::atomic<uint64_t>* state) {
  state->store(0, std::memory_order_release);
  for (int i = 0; i < kSlots; ++i)
    if (state == &slots[i]) slotProcess[i].store(0, std::memory_order_release);
}

// Counts this caller among those signalling the child and asks it to die; its id, or 0 when none
// runs (it dies as it starts then).
pid_t HoldToSignal(std::atomic<uint64_t>& state) {
  uint64_t now = state.load(std::memory_order_acquire);
  for (;;) {
    if ((now & kTaken) == 0) return 0;
    const uint64_t held = IdOf(now) != 0 ? kOneSignaller : 0;
    if (state.compare_exchange_weak(now, (now | kKillAsked) + held, std::memory_order_acq_rel))
      return IdOf(now);
  }
}

// Counts this caller among those signalling the child, asking nothing of it; its id, or 0 when
// none runs.
pid_t HoldId(std::atomic<uint64_t>& state) {
  uint64_t now = state.load(std::memory_order_acquire);
  for (;;) {
    if ((now & kTaken) == 0 || IdOf(now) == 0) return 0;
    if (state.compare_exchange_weak(now, now + kOneSignaller, std::memory_order_acq_rel))
      return IdOf(now);
  }
}

bool HasEnded(pid_t child) {
  siginfo_t info{};
  const int done = waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT);
  return (done == 0 && info.si_pid == child) || (done < 0 && errno == ECHILD);
}

}  // namespace

OwnChild::OwnChild() noexcept : state_(TakeSlot(own_)) {}

OwnChild::~OwnChild() {
  if (child_ > 0) {
    kill(child_, SIGKILL);
    Reap();
  }
  FreeSlot(state_);
}

bool OwnChild::Starting() noexcept {
  if (state_ == &own_) return false;
  state_->fetch_or(kStarting, std::memory_order_seq_cst);
  if (endingProcess.load(std::memory_order_seq_cst) != getpid()) return true;
  // The ending may have read this slot already: the child is not started, as killed.
  state_->fetch_or(kKillAsked, std::memory_order_acq_rel);
  state_->fetch_and(~kStarting, std::memory_order_acq_rel);
  return false;
}

void OwnChild::Started(pid_t child) noexcept {
  child_ = child;
  const uint64_t before = state_->fetch_or(uint64_t(uint32_t(child)), std::memory_order_acq_rel);
  state_->fetch_and(~kStarting, std::memory_order_acq_rel);
  // The owner may signal its own unreaped child without being counted: it alone reaps it.
  if ((before & kKillAsked) != 0) kill(child, SIGKILL);
}

void OwnChild::StartFailed() noexcept {
  state_->fetch_and(~kStarting, std::memory_order_acq_rel);
}

bool OwnChild::Kill() noexcept {
  const pid_t child = HoldToSignal(*state_);
  if (child == 0) return false;
  kill(child, SIGKILL);
  state_->fetch_sub(kOneSignaller, std::memory_order_acq_rel);
  return true;
}

bool OwnChild::Killed() const noexcept {
  return (state_->load(std::memory_order_acquire) & kKillAsked) != 0;
}

bool OwnChild::Ended(std::chrono::milliseconds wait) const {
  if (child_ <= 0) return true;
  const auto until = MonotonicNow() + wait;
  auto pause = std::chrono::microseconds(100);
  for (;;) {
    if (HasEnded(child_)) return true;
    if (MonotonicNow() >= until) return false;
    SleepFor(std::chrono::ceil<std::chrono::milliseconds>(pause));
    pause = std::min(pause * 2, std::chrono::microseconds(10000));
  }
}

OwnChild::End OwnChild::Reap() {
  End end;
  if (child_ <= 0) return end;
  siginfo_t info{};
  while (waitid(P_PID, id_t(child_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  // The id leaves the slot once nobody is signalling it; an ending that holds it for good ends
  // the process meanwhile.
  uint64_t now = state_->load(std::memory_order_acquire);
  for (;;) {
    if ((now & kSignallers) != 0) {
      sched_yield();
      now = state_->load(std::memory_order_acquire);
      continue;
    }
    if (state_->compare_exchange_weak(now, now & ~kIdBits, std::memory_order_acq_rel)) break;
  }
  rusage usage{};
  while (wait4(child_, &end.status, 0, &usage) < 0 && errno == EINTR) {
  }
  const auto time = [](const timeval& t) {
    return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
  };
  end.processorTime = time(usage.ru_utime) + time(usage.ru_stime);
  reapedTime_ += end.processorTime;
  child_ = -1;
  return end;
}

void EndOwnChildrenNow() noexcept {
  const pid_t self = getpid();
  endingProcess.store(self, std::memory_order_seq_cst);
  const auto until = MonotonicNow() + Asked(EndingWait::OwnChildrenEnd, kOwnChildrenEndWait);
  pid_t killed[kSlots] = {};
  for (int i = 0; i < kSlots; ++i) {
    if (slotProcess[i].load(std::memory_order_seq_cst) != self) continue;
    // Held for good: the owner cannot reap the child before the process ends.
    killed[i] = HoldToSignal(slots[i]);
    if (killed[i] != 0) kill(killed[i], SIGKILL);
  }
  // A child being started has no id yet: its owner, on a thread the ending signals do not stop,
  // tells it in a moment and kills it, as the kill was asked; it is held and killed here too.
  for (int i = 0; i < kSlots; ++i) {
    if (killed[i] != 0 || slotProcess[i].load(std::memory_order_seq_cst) != self) continue;
    while ((slots[i].load(std::memory_order_seq_cst) & kStarting) != 0 && MonotonicNow() < until)
      SleepFor(std::chrono::milliseconds(1));
    killed[i] = HoldToSignal(slots[i]);
    if (killed[i] != 0) kill(killed[i], SIGKILL);
  }
  // The rest of the process ends while the killed children end: they are the work that counts.
  bool waits = false;
  for (const pid_t child : killed)
    waits = waits || (child != 0 && !HasEnded(child));
  if (waits) EndOtherThreads();
  for (const pid_t child : killed) {
    while (child != 0 && !HasEnded(child) && MonotonicNow() < until)
      SleepFor(std::chrono::milliseconds(1));
  }
}

bool OwnChildrenRun() noexcept {
  const pid_t self = getpid();
  for (int i = 0; i < kSlots; ++i) {
    if (slotProcess[i].load(std::memory_order_acquire) == self &&
        IdOf(slots[i].load(std::memory_order_acquire)) != 0)
      return true;
  }
  return false;
}

void SignalOwnChildren(int signal) noexcept {
  const pid_t self = getpid();
  for (int i = 0; i < kSlots; ++i) {
    if (slotProcess[i].load(std::memory_order_acquire) != self) continue;
    const pid_t child = HoldId(slots[i]);
    if (child == 0) continue;
    kill(child, signal);
    slots[i].fetch_sub(kOneSignaller, std::memory_order_acq_rel);
  }
}

void HoldEndingSignalsOnThisThread() noexcept {
  sigset_t held;
  sigemptyset(&held);
  for (const int signal : {SIGHUP, SIGINT, SIGTERM, SIGQUIT})
    sigaddset(&held, signal);
  // The real-time signal of the timer that carries out an asked ending.
  sigaddset(&held, SIGRTMIN);
  pthread_sigmask(SIG_BLOCK, &held, nullptr);
}

}  // namespace ending
