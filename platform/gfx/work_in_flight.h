#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/gfx/gl_functions.h"

namespace gfx {

// Bounds the drawing a device has sent to the driver that the driver has not done yet. A software
// driver bins every triangle sent before its threads rasterise it, and keeps the memory that the
// most bins ever waiting took: frames of millions of small triangles, sent faster than they were
// rasterised, grew the process by tens of megabytes at a time and never gave it back. A fence
// after every kFenceTriangles triangles, and a wait for the oldest while more than kMostFences are
// not passed, keep that bounded; the driver still bins ahead of its rasterising by that much.
// A call counts as kCallTriangles at least: the bins hold each call's state beside its triangles,
// and frames of thousands of calls of a few hundred triangles (the largest arrays of small models)
// queued the driver's scenes of some 36 MiB each, up to hundreds of megabytes, between fences.
// A list of more than kPartTriangles goes in parts of that many, each fenced: a model of a million
// and a half triangles drawn in one call queued one to three such scenes, so that a slide that
// stayed swung by 70 MiB. Parts of a fence's triangles cost a third of its frame rate.
class WorkInFlight {
 public:
  static constexpr uint64_t kFenceTriangles = 65536;
  static constexpr uint64_t kCallTriangles = 1024;
  static constexpr uint64_t kPartTriangles = 4 * kFenceTriangles;
  static constexpr size_t kMostFences = 2;
  // A fence past which a wait gives up, so that a driver that never signals cannot hang a frame.
  static constexpr uint64_t kLongestWaitNs = 2'000'000'000;

  // A call of `triangles` was sent to the driver; may wait for the oldest fence (the context
  // current).
  void Sent(const GlFunctions& gl, uint64_t triangles);
  // Lets every fence go without waiting (the context current, before it goes).
  void Forget(const GlFunctions& gl);
  // The fences not yet passed to a wait.
  size_t Fences() const { return fences_.size(); }

 private:
  uint64_t sinceFence_ = 0;
  std::deque<GLsync> fences_;
};

}  // namespace gfx
