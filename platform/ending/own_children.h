#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>

namespace ending {

// The own children that may run at once, each held by an OwnChild in a slot that every ending
// reads (a reading thread per document holds one while it reads).
inline constexpr int kOwnChildSlots = 64;

// A child process of this one (a .x reader) that every ending kills (EndOwnChildrenNow), and that
// another thread may kill while it runs (Kill). Its id is signalled only while it is this process's
// own child not yet reaped, so that it can never be another process's by then: the owner reaps it
// through Reap, which takes the id out of everyone's reach first. One child at a time, or several
// one after another; the owner is the thread that starts and reaps them.
class OwnChild {
 public:
  OwnChild() noexcept;
  // A child still unreaped is killed and reaped.
  ~OwnChild();
  OwnChild(const OwnChild&) = delete;
  OwnChild& operator=(const OwnChild&) = delete;

  // The owner is about to start a child (by fork or posix_spawn): an ending that comes before
  // Started or StartFailed waits for the child's id (kOwnChildrenEndWait at most) and kills it,
  // so that a child started as the process ends does not outlive it. Owner only, on a thread that
  // holds the ending signals (HoldEndingSignalsOnThisThread). False, and no child may be started,
  // when kOwnChildSlots others hold every slot (an ending would not kill it), and once an ending
  // of the process has begun, which Killed tells.
  [[nodiscard]] bool Starting() noexcept;
  // The child just started and not yet reaped; it is killed at once when Kill came before. Owner
  // only.
  void Started(pid_t child) noexcept;
  // The start that Starting announced failed: no child runs. Owner only.
  void StartFailed() noexcept;
  // The child running now; -1 before it starts and once it is reaped. Owner only.
  pid_t Id() const noexcept { return child_; }
  // Kills the child (SIGKILL), now or as soon as it starts, and every child after it. Any thread.
  // Whether a child was signalled now: one that runs or has ended and is not yet reaped.
  bool Kill() noexcept;
  // Whether Kill was called.
  bool Killed() const noexcept;

  // Whether the child has ended, waiting for its end `wait` at most; it is not reaped. Owner only.
  bool Ended(std::chrono::milliseconds wait) const;
  struct End {
    int status = 0;                              // as waitpid gives it
    std::chrono::microseconds processorTime{0};  // user and system time the child used
  };
  // Waits for the child's end and reaps it; after this nothing signals its id. Owner only.
  End Reap();
  // The processor time of the children reaped so far. Owner only.
  std::chrono::microseconds ReapedProcessorTime() const { return reapedTime_; }

 private:
  std::atomic<uint64_t>* state_;  // a slot of the table every ending reads, or own_
  std::atomic<uint64_t> own_{0};  // when no slot was free: Kill still works, Starting refuses
  pid_t child_ = -1;
  std::chrono::microseconds reapedTime_{0};
};

// For every ending of the process: kills every own child that runs, then waits until they have
// ended, kOwnChildrenEndWait at most (a killed child gives back its memory as it ends; a process
// that outlived the player would hold it after the player is gone), the process's other threads
// ended meanwhile (ended_threads.h). Never waits for a child's own work. Nothing in a process
// forked from the one that started them. Safe in a signal handler, on any thread; the children it
// kills stay unreaped until the process ends.
void EndOwnChildrenNow() noexcept;

// Whether an own child of this process runs (started and not yet reaped).
bool OwnChildrenRun() noexcept;
// Sends `signal` to every own child of this process that runs, each id held meanwhile so that it
// stays this process's child: SIGSTOP holds the children back while a frame is drawn, SIGCONT lets
// them go on (a child that was not stopped ignores it). Any thread.
void SignalOwnChildren(int signal) noexcept;

// Keeps the signals that end the process off the calling thread, one that starts own children:
// an ending run on it between a child's start and Started could not wait for the child's id.
void HoldEndingSignalsOnThisThread() noexcept;

}  // namespace ending
