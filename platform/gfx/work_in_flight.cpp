/*
 * Counts the triangles of each call sent and, past a threshold, queues a fence, then waits out the
 * oldest ones.
 */
#include "platform/gfx/work_in_flight.h"

#include <algorithm>

namespace gfx {

void WorkInFlight::Sent(const GlFunctions& gl, uint64_t triangles) {
  sinceFence_ += std::max(triangles, kCallTriangles);
  if (sinceFence_ < kFenceTriangles) return;
  sinceFence_ = 0;
  if (GLsync fence = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)) fences_.push_back(fence);
  while (fences_.size() > kMostFences) {
    // The fence goes whether the wait passed or timed out, so each turn shrinks the queue.
    gl.ClientWaitSync(fences_.front(), GL_SYNC_FLUSH_COMMANDS_BIT, kLongestWaitNs);
    gl.DeleteSync(fences_.front());
    fences_.pop_front();
  }
}

void WorkInFlight::Forget(const GlFunctions& gl) {
  for (GLsync fence : fences_)
    gl.DeleteSync(fence);
  fences_.clear();
  sinceFence_ = 0;
}

}  // namespace gfx
