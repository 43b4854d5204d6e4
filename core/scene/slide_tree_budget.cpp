/*
 * Limits how many particles a slide's node trees may add, by count and by bytes. Scopes swap a
 * thread-local handle and restore the previous one, so they must end in reverse order.
 */
#include "core/scene/slide_tree_budget.h"

#include <algorithm>
#include <utility>

namespace {

// The count of the slide whose trees are made on this thread; null outside a scope.
thread_local std::shared_ptr<TreeParticleCount> slideTrees;

}  // namespace

// The budget is never null after this, which Room relies on.
TreeParticleCount::TreeParticleCount(std::shared_ptr<SlideBudget> bytes)
    : budget_(bytes ? std::move(bytes) : std::make_shared<SlideBudget>()) {}

uint64_t TreeParticleCount::Room(uint64_t each, uint64_t kept) const {
  const uint64_t cap = EmittedParticleCap();
  const uint64_t counted = live_ < cap ? cap - live_ : 0;
  const uint64_t bytes = budget_->Room();
  // With 1000 bytes free, 200 kept and 100 each, 8 fit. The inner minimum stops the unsigned
  // subtraction from wrapping when more is kept than is free, and a size of 0 counts as 1.
  return std::min(counted, (bytes - std::min(bytes, kept)) / std::max<uint64_t>(each, 1));
}

SlideTreesScope::SlideTreesScope(std::shared_ptr<TreeParticleCount> count)
    : previous_(std::exchange(slideTrees, std::move(count))) {}

SlideTreesScope::~SlideTreesScope() {
  slideTrees = std::move(previous_);
}

std::shared_ptr<TreeParticleCount> CountForNewTree() {
  return slideTrees ? slideTrees : std::make_shared<TreeParticleCount>();
}
