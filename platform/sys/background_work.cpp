#include "platform/sys/background_work.h"

#include <pthread.h>
#include <sched.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace sys {

namespace {

// Whether the frame the drawing thread draws holds background work back now.
struct Frames {
  std::mutex mutex;
  std::condition_variable changed;
  bool drawn = false;
  uint64_t frame = 0;   // the frames drawn so far
  uint64_t yields = 0;  // the waits for them
  int waitedFor = 0;    // WaitingForBackgroundWork scopes that live

  bool HoldsBack() const { return drawn && waitedFor == 0; }
};

Frames& TheFrames() {
  static Frames frames;
  return frames;
}

thread_local bool inTheBackground = false;
// The last frame the thread waited for.
thread_local uint64_t waitedForFrame = 0;

// Whether the calling thread may run on one processor only.
bool OnOneProcessor() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
  return CPU_COUNT(&allowed) == 1;
}

}  // namespace

void RunThisThreadInTheBackground(const char* name) {
  pthread_setname_np(pthread_self(), name);
  inTheBackground = true;
}

bool InTheBackground() {
  return inTheBackground;
}

FrameDrawn::FrameDrawn() {
  Frames& frames = TheFrames();
  const std::lock_guard lock(frames.mutex);
  frames.drawn = true;
  ++frames.frame;
}

FrameDrawn::~FrameDrawn() {
  Frames& frames = TheFrames();
  const std::lock_guard lock(frames.mutex);
  frames.drawn = false;
  frames.changed.notify_all();
}

WaitingForBackgroundWork::WaitingForBackgroundWork() {
  Frames& frames = TheFrames();
  const std::lock_guard lock(frames.mutex);
  ++frames.waitedFor;
  frames.changed.notify_all();
}

WaitingForBackgroundWork::~WaitingForBackgroundWork() {
  Frames& frames = TheFrames();
  const std::lock_guard lock(frames.mutex);
  --frames.waitedFor;
}

void YieldToFrames() {
  if (!inTheBackground) return;
  Frames& frames = TheFrames();
  {
    const std::lock_guard lock(frames.mutex);
    if (!frames.HoldsBack() || frames.frame == waitedForFrame) return;
  }
  if (!OnOneProcessor()) return;
  std::unique_lock lock(frames.mutex);
  if (!frames.HoldsBack()) return;
  waitedForFrame = frames.frame;
  ++frames.yields;
  frames.changed.wait_for(lock, kLongestYield, [&frames] { return !frames.HoldsBack(); });
}

uint64_t YieldsToFrames() {
  Frames& frames = TheFrames();
  const std::lock_guard lock(frames.mutex);
  return frames.yields;
}

}  // namespace sys
