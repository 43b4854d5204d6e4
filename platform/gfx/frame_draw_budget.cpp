#include "platform/gfx/frame_draw_budget.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace gfx {

namespace {

std::atomic<uint64_t> perFrame{FrameDrawBudget::kPerFrame};

struct ThreadBudget {
  bool active = false;
  bool whole = false;
  uint32_t piece = 0;
  uint64_t left = 0;
  uint64_t refusals = 0;
  FrameDrawBudget::Spending spent, last;
  bool pricing = false;
  uint64_t priced = 0;
};

thread_local ThreadBudget budget;

}  // namespace

uint64_t FrameDrawBudget::PerFrame() {
  return perFrame.load(std::memory_order_relaxed);
}

void FrameDrawBudget::Lower(uint64_t cost) {
  perFrame.store(std::min(cost, kPerFrame), std::memory_order_relaxed);
}

FrameDrawBudget::Frame::Frame() : outer_(budget.active) {
  if (outer_) return;
  budget.active = true;
  budget.left = PerFrame();
  budget.refusals = 0;
  budget.spent = {};
}

FrameDrawBudget::Frame::~Frame() {
  if (outer_) return;
  budget.last = budget.spent;
  budget.active = false;
}

FrameDrawBudget::DrawsWhole::DrawsWhole(bool whole) : outer_(budget.whole) {
  budget.whole = whole;
}

FrameDrawBudget::DrawsWhole::~DrawsWhole() {
  budget.whole = outer_;
}

FrameDrawBudget::InPieces::InPieces(uint32_t primitives) : outer_(budget.piece) {
  budget.piece = primitives;
}

FrameDrawBudget::InPieces::~InPieces() {
  budget.piece = outer_;
}

FrameDrawBudget::Pricing::Pricing() : outer_(budget.pricing), outerTotal_(budget.priced) {
  budget.pricing = true;
  budget.priced = 0;
}

FrameDrawBudget::Pricing::~Pricing() {
  budget.pricing = outer_;
  budget.priced = outerTotal_;
}

uint64_t FrameDrawBudget::Pricing::Total() const {
  return budget.priced;
}

bool FrameDrawBudget::Active() {
  return budget.active;
}

uint64_t FrameDrawBudget::Left() {
  return budget.active ? budget.left : UINT64_MAX;
}

bool FrameDrawBudget::Affords(uint64_t cost) {
  return cost <= Left();
}

uint64_t FrameDrawBudget::Refusals() {
  return budget.active ? budget.refusals : 0;
}

void FrameDrawBudget::LeaveOut() {
  if (!budget.active) return;
  budget.spent.cut = true;
  ++budget.refusals;
}

FrameDrawBudget::Spending FrameDrawBudget::LastFrame() {
  return budget.last;
}

FrameDrawBudget::Spending FrameDrawBudget::ThisFrame() {
  return budget.active ? budget.spent : Spending{};
}

FrameDrawBudget::Charge::Charge(uint32_t primitives)
    : primitives_(primitives),
      counts_(budget.active || budget.pricing),
      pricing_(budget.pricing),
      whole_(budget.whole),
      piece_(budget.piece),
      left_(budget.left),
      cost_(kPerDraw) {}

uint64_t FrameDrawBudget::EdgeUnits(double screenArea) {
  // The device passes areas clipped to the viewport; the bound only keeps lround in its range.
  return screenArea > 0 ? uint64_t(std::lround(kPerEdge * std::sqrt(std::min(screenArea, 1e12))))
                        : 0;
}

bool FrameDrawBudget::Charge::Add(uint64_t edgeUnits, uint64_t pixelUnits, double area) {
  ++added_;
  cost_ += kPerTriangle + edgeUnits + pixelUnits;
  edges_ += edgeUnits;
  pixels_ += pixelUnits;
  area_ += area;
  if (pricing_ || !counts_) return true;
  if (piece_ != 0) {
    if (cost_ > left_) return false;
    if (added_ % piece_ == 0 || added_ == primitives_)
      fitted_ = added_, fittedCost_ = cost_, fittedEdges_ = edges_, fittedPixels_ = pixels_,
      fittedArea_ = area_;
    return true;
  }
  return whole_ || cost_ <= left_;
}

uint32_t FrameDrawBudget::Charge::Finish() {
  if (!counts_) {
    madeArea_ = area_;
    return primitives_;
  }
  if (pricing_) {
    budget.priced += cost_;
    return 0;
  }
  uint32_t made = 0;
  uint64_t edges = 0, pixels = 0;
  if (piece_ != 0) {
    made = fitted_, madeCost_ = fittedCost_, edges = fittedEdges_, pixels = fittedPixels_,
    madeArea_ = fittedArea_;
  } else if (added_ == primitives_ && (whole_ || cost_ <= left_)) {
    made = primitives_, madeCost_ = cost_, edges = edges_, pixels = pixels_, madeArea_ = area_;
  }
  if (made < primitives_) {
    budget.spent.cut = true;
    ++budget.refusals;
  }
  if (made == 0) {
    madeCost_ = 0, madeArea_ = 0;
    return 0;
  }
  budget.left -= std::min(budget.left, madeCost_);
  budget.spent.cost += madeCost_;
  budget.spent.edges += edges;
  budget.spent.pixels += pixels;
  budget.spent.draws += 1;
  budget.spent.triangles += made;
  return made;
}

}  // namespace gfx
