/*
 * Limits the triangles drawn in a frame. A Frame object opens a budget for its lifetime, the two
 * take functions grant as many pieces as still fit, and LastFrame tells what the Frame closed last
 * on this thread spent. The limit is shared by all threads, the running budget belongs to one.
 */
#include "player/render/frame_draw_budget.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<uint64_t> perFrame{FrameDrawBudget::kTrianglesPerFrame};

struct ThreadBudget {
  bool active = false;
  uint64_t start = 0;
  uint64_t left = 0;
  bool cut = false;
  FrameDrawBudget::Spending last;
};

thread_local ThreadBudget budget;

// Of `count` pieces costing `each`, after `once` for the call, the first ones that fit.
uint64_t Take(uint64_t count, uint64_t each, uint64_t once) {
  // Outside a Frame nothing is limited or counted.
  if (!budget.active || count == 0) return count;
  // A call the budget cannot pay for is not made, however little its pieces cost.
  if (budget.left < once) {
    budget.cut = true;
    return 0;
  }
  const uint64_t room = budget.left - once;
  // With 100 left, `once` 10 and `each` 30, three of five pieces fit and nothing is left.
  const uint64_t granted = each == 0 ? count : std::min(count, room / each);
  if (granted < count) budget.cut = true;
  // No piece means no draw, so `once` is not charged either.
  if (granted == 0) return 0;
  budget.left -= once + granted * each;
  return granted;
}

}  // namespace

uint64_t FrameDrawBudget::PerFrame() {
  return perFrame.load(std::memory_order_relaxed);
}

void FrameDrawBudget::Lower(uint64_t triangles) {
  perFrame.store(std::min(triangles, kTrianglesPerFrame), std::memory_order_relaxed);
}

// Saving the outer state lets Frames nest: the inner one starts with a full budget, and its
// spending is not charged to the outer.
FrameDrawBudget::Frame::Frame()
    : outerActive_(budget.active),
      outerStart_(budget.start),
      outerLeft_(budget.left),
      outerCut_(budget.cut) {
  budget.active = true;
  budget.start = budget.left = PerFrame();
  budget.cut = false;
}

FrameDrawBudget::Frame::~Frame() {
  // Has to come before the outer values are put back over this Frame's own.
  budget.last = {budget.start - budget.left, budget.cut};
  budget.active = outerActive_;
  budget.start = outerStart_;
  budget.left = outerLeft_;
  budget.cut = outerCut_;
}

uint64_t FrameDrawBudget::TakeInOneDraw(uint64_t pieces, uint64_t trianglesEach) {
  return Take(pieces, trianglesEach, kTrianglesPerDraw);
}

uint64_t FrameDrawBudget::TakeCopies(uint64_t copies, uint64_t costEach) {
  return Take(copies, costEach, 0);
}

FrameDrawBudget::Spending FrameDrawBudget::LastFrame() {
  return budget.last;
}
