#include "core/scene/slide_tree_budget.h"

#include <utility>

namespace {

// The count of the slide whose trees are made on this thread; null outside a scope.
thread_local std::shared_ptr<TreeParticleCount> slideTrees;

}  // namespace

SlideTreesScope::SlideTreesScope(std::shared_ptr<TreeParticleCount> count)
    : previous_(std::exchange(slideTrees, std::move(count))) {}

SlideTreesScope::~SlideTreesScope() {
  slideTrees = std::move(previous_);
}

std::shared_ptr<TreeParticleCount> CountForNewTree() {
  return slideTrees ? slideTrees : std::make_shared<TreeParticleCount>();
}
