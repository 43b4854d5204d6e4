#include "platform/sys/background_work.h"

#include <pthread.h>
#include <sched.h>

#include <condition_variable>
#include <mutex>

namespace sys {

namespace {

// Whether the frame the drawing thread draws holds background work back now.
struct Frames {
  std::mutex mutex;
  std::condition_variable changed;
  bool drawn = false;
  int waitedFor = 0;  // WaitingForBackgroundWork scopes that live

  bool HoldsBack() const { return drawn && waitedFor == 0; }
  void Set(bool& flag, bool value) {
    const std::lock_guard lock(mutex);
    flag = value;
    changed.notify_all();
  }
};

Frames& TheFrames() {
  static Frames frames;
  return frames;
}

thread_local bool inTheBackground = false;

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

FrameDrawn::FrameDrawn() {
  TheFrames().Set(TheFrames().drawn, true);
}

FrameDrawn::~FrameDrawn() {
  TheFrames().Set(TheFrames().drawn, false);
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
    if (!frames.HoldsBack()) return;
  }
  if (!OnOneProcessor()) return;
  std::unique_lock lock(frames.mutex);
  frames.changed.wait_for(lock, kLongestYield, [&frames] { return !frames.HoldsBack(); });
}

}  // namespace sys
