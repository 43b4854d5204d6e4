#pragma once

#include <chrono>
#include <cstdint>

namespace sys {

// The work done beside the frames (pictures and sounds decoded on threads of their own, meshes
// read in processes of their own) runs as urgent as the frames are to the rest of the machine:
// on a busy machine it gets the player's share of a processor, not what every other program
// leaves; only where it shares one processor with the drawing thread do pictures and meshes run
// below the frames (GiveWayToTheFrames). It yields to the player's own frames only: background work
// that shares the one processor it may run on with the drawing thread waits, at its next step,
// while a frame is drawn (FrameDrawn), so that no frame of the usual length waits for it. The
// player's own child processes (ending::OwnChild) are stopped meanwhile, as their steps are not the
// player's to mark.

// Names the calling thread `name` (15 characters at most), by which /proc and a debugger tell the
// work apart, and marks it as background work: YieldToFrames waits on it.
void RunThisThreadInTheBackground(const char* name);
// Whether the calling thread is marked as background work.
bool InTheBackground();
// Whether the calling thread may run on one processor only.
bool OnOneProcessor();

// On a thread that may run on one processor only, lowers the calling thread's priority to the
// drawing thread's niceness + kNicenessBelowTheFrames, so that a frame takes the processor from
// it at once rather than at its next step, and past kLongestYield shares little of it. Threads and
// processes it starts from then on (a picture's rows, a mesh's reader) inherit that. Nothing on a
// thread free to run on more than one processor, whose work is as urgent as the frames to the
// rest of the machine (other programs would starve it). Once lowered, a thread stays so (only a
// privileged one could raise it again): called by threads that read and decode files ahead, never
// by one whose work is heard (sounds).
void GiveWayToTheFrames();
// Ten, not the lowest priority: 19 nicer, beside busy programs, a thread got the processor for a
// few milliseconds every second or two, so that its files came late and an ending waited seconds
// for its end; 10 nicer it still weighs about a tenth of the frames.
inline constexpr int kNicenessBelowTheFrames = 10;
// The niceness GiveWayToTheFrames sets: the drawing thread's + kNicenessBelowTheFrames, at most
// the system's lowest priority (kLowestPriority).
inline constexpr int kLowestPriority = 19;
int NicenessBelowTheFrames();

// The drawing thread draws a frame while one lives; it makes background work wait, unless the
// drawing thread waits for that work itself (WaitingForBackgroundWork). On a drawing thread that
// may run on one processor only, the own children that run are stopped as it begins and go on as
// it ends, kLongestYield after it began, or as the drawing thread begins to wait for them.
class FrameDrawn {
 public:
  FrameDrawn();
  ~FrameDrawn();
  FrameDrawn(const FrameDrawn&) = delete;
  FrameDrawn& operator=(const FrameDrawn&) = delete;
};

// The drawing thread waits for background work while one lives: the frame it draws makes none wait.
class WaitingForBackgroundWork {
 public:
  WaitingForBackgroundWork();
  ~WaitingForBackgroundWork();
  WaitingForBackgroundWork(const WaitingForBackgroundWork&) = delete;
  WaitingForBackgroundWork& operator=(const WaitingForBackgroundWork&) = delete;
};

// The longest background work waits for one frame: a frame that takes longer (a heavy one, or
// one that other programs' share of the processor stretches) shares it with that work from then
// on, so that the work is never starved.
inline constexpr std::chrono::milliseconds kLongestYield{20};

// The frame drawn now holds background work back until it ends, kLongestWholeYield at most,
// unless the drawing thread waits for that work: the frames of a slide change, which the viewer
// watches for the show to move. Nothing outside a frame.
void HoldBackgroundWorkForTheWholeFrame();
inline constexpr std::chrono::seconds kLongestWholeYield{2};
// Whether the frame drawn now holds background work back until it ends.
bool FrameHeldWhole();

// Between two steps of background work (a row of a picture): on a background thread that may run
// on one processor only, waits while a frame is drawn, kLongestYield at most for one frame.
// Nothing on any other thread, or on a thread free to run on more than one processor, which the
// frames need not share.
void YieldToFrames();
// Whether the own children are stopped for the frame drawn now.
bool OwnChildrenHeld();
// In a long loop of background work (a mesh's triangles): YieldToFrames at every
// kStepsBetweenYields-th step.
inline constexpr uint64_t kStepsBetweenYields = uint64_t(1) << 14;
inline void YieldToFramesAtStep(uint64_t step) {
  if (step % kStepsBetweenYields == 0) YieldToFrames();
}
// How often background work has waited for a frame so far (a thread's, or the own children's).
uint64_t YieldsToFrames();

// What the waits for frames asked the system for, each the last time it was asked (0: never): a
// thread's wait for one frame and for a whole frame, and the hold of the own children for one
// frame and for a whole frame. A test's record: the clock shows only that a wait took no less.
struct YieldsAsked {
  std::chrono::milliseconds frame{0}, wholeFrame{0}, children{0}, childrenWholeFrame{0};
};
YieldsAsked LastYieldsAsked();

}  // namespace sys
