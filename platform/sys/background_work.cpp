#include "platform/sys/background_work.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/ending/own_children.h"

namespace sys {

namespace {

// Whether the frame the drawing thread draws holds background work back now.
struct Frames {
  std::mutex mutex;
  std::condition_variable changed;
  bool drawn = false;
  bool whole = false;   // the frame drawn now holds the work back until it ends
  uint64_t frame = 0;   // the frames drawn so far
  uint64_t yields = 0;  // the waits for them
  int waitedFor = 0;    // WaitingForBackgroundWork scopes that live
  // The own child processes (the .x readers) stopped for the frame drawn now, until heldUntil.
  bool childrenHeld = false;
  std::chrono::steady_clock::time_point heldUntil;
  bool releaserRuns = false;
  YieldsAsked asked;

  bool HoldsBack() const { return drawn && waitedFor == 0; }

  // Lets the children held for the frame go on. Under the lock.
  void ReleaseChildren() {
    if (!childrenHeld) return;
    ending::SignalOwnChildren(SIGCONT);
    childrenHeld = false;
  }
};

// Never destroyed: the thread that lets held children go on waits on it until the process ends.
Frames& TheFrames() {
  static Frames& frames = *new Frames;
  return frames;
}

// `time`, which a wait asks the system for, as it is passed on: noted in `record`.
template <class Duration>
Duration Asked(std::chrono::milliseconds& record, Duration time) {
  record = std::chrono::duration_cast<std::chrono::milliseconds>(time);
  return time;
}

thread_local bool inTheBackground = false;
// The last frame the thread waited for, and whether it waited for it whole.
thread_local uint64_t waitedForFrame = 0;
thread_local bool waitedWhole = false;

// Lets the children held for a frame go on once they have waited kLongestYield for it, as a
// thread's work does (YieldToFrames). Under the lock; the thread runs until the process ends.
// Whether it runs: without it no child is stopped.
bool StartReleaser(Frames& frames) {
  if (frames.releaserRuns) return true;
  try {
    std::thread([&frames] {
      pthread_setname_np(pthread_self(), "frame holds");
      std::unique_lock lock(frames.mutex);
      for (;;) {
        frames.changed.wait(lock, [&frames] { return frames.childrenHeld; });
        // heldUntil moves on when the frame comes to be held whole.
        while (frames.childrenHeld && std::chrono::steady_clock::now() < frames.heldUntil)
          frames.changed.wait_until(lock, frames.heldUntil);
        frames.ReleaseChildren();
      }
    }).detach();
  } catch (const std::system_error&) {
    return false;
  }
  frames.releaserRuns = true;
  return true;
}

}  // namespace

bool OnOneProcessor() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
  return CPU_COUNT(&allowed) == 1;
}

void RunThisThreadInTheBackground(const char* name) {
  pthread_setname_np(pthread_self(), name);
  inTheBackground = true;
}

bool InTheBackground() {
  return inTheBackground;
}

int NicenessBelowTheFrames() {
  // The process's id names its first thread, the drawing thread; -1 is a niceness too.
  errno = 0;
  const int frames = getpriority(PRIO_PROCESS, id_t(getpid()));
  if (errno != 0) return kLowestPriority;
  return std::min(frames + kNicenessBelowTheFrames, kLowestPriority);
}

void GiveWayToTheFrames() {
  if (!OnOneProcessor()) return;
  const int below = NicenessBelowTheFrames();
  const id_t self = id_t(gettid());
  errno = 0;
  const int own = getpriority(PRIO_PROCESS, self);
  // A niceness that cannot be set leaves the work as urgent as the frames, nothing worse.
  if (errno == 0 && own < below) (void)setpriority(PRIO_PROCESS, self, below);
}

FrameDrawn::FrameDrawn() {
  Frames& frames = TheFrames();
  const std::lock_guard lock(frames.mutex);
  frames.drawn = true;
  ++frames.frame;
  // The readers are processes of their own: they are stopped for the frame, as the work on
  // threads waits at its next step.
  if (!frames.HoldsBack() || !ending::OwnChildrenRun() || !OnOneProcessor() ||
      !StartReleaser(frames))
    return;
  ending::SignalOwnChildren(SIGSTOP);
  frames.childrenHeld = true;
  frames.heldUntil = std::chrono::steady_clock::now() + Asked(frames.asked.children, kLongestYield);
  ++frames.yields;
  frames.changed.notify_all();
}

FrameDrawn::~FrameDrawn() {
  Frames& frames = TheFrames();
  const std::lock_guard lock(frames.mutex);
  frames.drawn = false;
  frames.whole = false;
  frames.ReleaseChildren();
  frames.changed.notify_all();
}

WaitingForBackgroundWork::WaitingForBackgroundWork() {
  Frames& frames = TheFrames();
  const std::lock_guard lock(frames.mutex);
  ++frames.waitedFor;
  frames.ReleaseChildren();
  frames.changed.notify_all();
}

WaitingForBackgroundWork::~WaitingForBackgroundWork() {
  Frames& frames = TheFrames();
  const std::lock_guard lock(frames.mutex);
  --frames.waitedFor;
}

void HoldBackgroundWorkForTheWholeFrame() {
  Frames& frames = TheFrames();
  const std::lock_guard lock(frames.mutex);
  if (!frames.drawn || frames.whole) return;
  frames.whole = true;
  // Children started since the frame began, or let go after kLongestYield, stop too.
  if (frames.waitedFor == 0 && ending::OwnChildrenRun() && OnOneProcessor() &&
      StartReleaser(frames)) {
    ending::SignalOwnChildren(SIGSTOP);
    frames.childrenHeld = true;
    frames.heldUntil = std::chrono::steady_clock::now() +
                       Asked(frames.asked.childrenWholeFrame, kLongestWholeYield);
  }
  frames.changed.notify_all();
}

void YieldToFrames() {
  if (!inTheBackground) return;
  Frames& frames = TheFrames();
  {
    const std::lock_guard lock(frames.mutex);
    if (!frames.HoldsBack()) return;
    if (frames.frame == waitedForFrame && (waitedWhole || !frames.whole)) return;
  }
  if (!OnOneProcessor()) return;
  std::unique_lock lock(frames.mutex);
  if (!frames.HoldsBack()) return;
  const uint64_t frame = frames.frame;
  const auto over = [&frames, frame] { return !frames.HoldsBack() || frames.frame != frame; };
  if (waitedForFrame != frame) {
    ++frames.yields;
    waitedForFrame = frame;
    waitedWhole = false;
    if (!frames.changed.wait_for(lock, Asked(frames.asked.frame, kLongestYield),
                                 [&] { return over() || frames.whole; }))
      return;
  }
  if (over() || !frames.whole) return;
  waitedWhole = true;
  frames.changed.wait_for(lock, Asked(frames.asked.wholeFrame, kLongestWholeYield), over);
}

bool FrameHeldWhole() {
  Frames& frames = TheFrames();
  const std::lock_guard lock(frames.mutex);
  return frames.drawn && frames.whole;
}

bool OwnChildrenHeld() {
  Frames& frames = TheFrames();
  const std::lock_guard lock(frames.mutex);
  return frames.childrenHeld;
}

uint64_t YieldsToFrames() {
  Frames& frames = TheFrames();
  const std::lock_guard lock(frames.mutex);
  return frames.yields;
}

YieldsAsked LastYieldsAsked() {
  Frames& frames = TheFrames();
  const std::lock_guard lock(frames.mutex);
  return frames.asked;
}

}  // namespace sys
