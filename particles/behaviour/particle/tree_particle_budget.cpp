#include "particles/behaviour/particle/tree_particle_budget.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "particles/behaviour/particle/particle_record.h"

namespace {

// A handle's holder: the target, the count and how to release them.
constexpr uint64_t kHolderBytes = 3 * sizeof(void*);

// The count of the tree whose walk runs on this thread; null outside walks.
thread_local std::shared_ptr<TreeParticleCount> currentWalk;
// What the node whose particles the walk makes adds to each of them.
thread_local uint64_t nodeBytes = 0;
// What particles made already will hold once their node has them.
thread_local uint64_t keptBytes = 0;

}  // namespace

void TreeParticleTicket::Take(const std::shared_ptr<TreeParticleCount>& count, uint64_t bytes,
                              bool particle) {
  count_ = count;
  bytes_ = bytes;
  particle_ = particle;
  if (!count_) return;
  if (particle_) ++count_->live_;
  count_->bytes_ += bytes_;
  count_->budget_->Take(bytes_);
}

void TreeParticleTicket::Give() {
  if (!count_) return;
  if (particle_) --count_->live_;
  count_->bytes_ -= bytes_;
  count_->budget_->Give(bytes_);
  count_.reset();
}

uint64_t BareTreeParticleBytes() {
  return sizeof(ParticleRecord) + kHolderBytes + 2 * kHeapBlockBytes + sizeof(ParticleHandle);
}

TreeParticleTicket::TreeParticleTicket() {
  Take(currentWalk, BareTreeParticleBytes(), true);
}

TreeParticleTicket::TreeParticleTicket(uint64_t bytes) {
  Take(currentWalk, bytes, false);
}

TreeParticleTicket::TreeParticleTicket(const TreeParticleTicket& other) {
  Take(other.count_, other.bytes_, other.particle_);
}

TreeParticleTicket& TreeParticleTicket::operator=(const TreeParticleTicket& other) {
  if (this == &other) return *this;
  Give();
  Take(other.count_, other.bytes_, other.particle_);
  return *this;
}

TreeParticleTicket::~TreeParticleTicket() {
  Give();
}

void TreeParticleTicket::Add(uint64_t bytes) {
  bytes_ += bytes;
  if (!count_) return;
  count_->bytes_ += bytes;
  count_->budget_->Take(bytes);
}

TreeWalkScope::TreeWalkScope(std::shared_ptr<TreeParticleCount> count)
    : previous_(std::exchange(currentWalk, std::move(count))) {}

TreeWalkScope::~TreeWalkScope() {
  currentWalk = std::move(previous_);
}

TreeNodeScope::TreeNodeScope(uint64_t bytes, uint64_t kept)
    : previousBytes_(std::exchange(nodeBytes, bytes)),
      previousKept_(std::exchange(keptBytes, kept)) {}

TreeNodeScope::~TreeNodeScope() {
  nodeBytes = previousBytes_;
  keptBytes = previousKept_;
}

uint64_t TreeParticleRoom(uint64_t pending) {
  if (!currentWalk) return std::numeric_limits<uint64_t>::max();
  const uint64_t live = currentWalk->Live();
  const uint64_t mean = live > 0 ? currentWalk->Bytes() / live : 0;
  const uint64_t each = std::max(BareTreeParticleBytes(), mean) + nodeBytes;
  // What the pending particles will take once their node has them is kept from the room.
  return currentWalk->Room(each, pending * nodeBytes + keptBytes);
}
