#include "particles/behaviour/particle/tree_particle_budget.h"

#include <limits>
#include <utility>

namespace {

// The count of the tree whose walk runs on this thread; null outside walks.
thread_local std::shared_ptr<TreeParticleCount> currentWalk;

}  // namespace

TreeParticleTicket::TreeParticleTicket() : count_(currentWalk) {
  if (count_) ++count_->live_;
}

TreeParticleTicket::TreeParticleTicket(const TreeParticleTicket& other) : count_(other.count_) {
  if (count_) ++count_->live_;
}

TreeParticleTicket& TreeParticleTicket::operator=(const TreeParticleTicket& other) {
  if (count_ == other.count_) return *this;
  if (count_) --count_->live_;
  count_ = other.count_;
  if (count_) ++count_->live_;
  return *this;
}

TreeParticleTicket::~TreeParticleTicket() {
  if (count_) --count_->live_;
}

TreeWalkScope::TreeWalkScope(std::shared_ptr<TreeParticleCount> count)
    : previous_(std::exchange(currentWalk, std::move(count))) {}

TreeWalkScope::~TreeWalkScope() {
  currentWalk = std::move(previous_);
}

uint64_t TreeParticleRoom() {
  return currentWalk ? currentWalk->Room() : std::numeric_limits<uint64_t>::max();
}
