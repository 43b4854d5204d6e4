#pragma once

#include <cstdint>
#include <memory>

#include "core/list_limits.h"
#include "core/scene/slide_budget.h"

// The budget of the node-tree particle systems of one slide: the particles all their nodes hold
// together (node particles, the curve particles of stripe lines and their stripe points, trail
// points) never pass EmittedParticleCap(), 131,072 in the player: as many as one list may hold;
// and what they hold, in bytes, is taken from the slide's budget (slide_budget.h), which the
// slide's other objects share. The slide's trees share both in the slide's order: a tree that
// comes later gets what the ones before it leave (tree_particle_budget.h says how each tree
// spends them).
class TreeParticleCount {
 public:
  // Takes its bytes from `bytes`, the slide's budget; from a budget of its own without one.
  explicit TreeParticleCount(std::shared_ptr<SlideBudget> bytes = nullptr);

  uint64_t Live() const { return live_; }
  // The bytes the live particles hold.
  uint64_t Bytes() const { return bytes_; }
  // How many more particles of `each` bytes the trees may make now: within the count, and within
  // the room the slide's budget leaves beside `kept` bytes kept for particles made already.
  uint64_t Room(uint64_t each, uint64_t kept = 0) const;

 private:
  friend class TreeParticleTicket;
  std::shared_ptr<SlideBudget> budget_;
  uint64_t live_ = 0;
  uint64_t bytes_ = 0;
};

// While it lives, the node trees made on this thread (the roots of the slide being read) count
// against `count`; the scope that was in force before it takes over again when it ends.
class SlideTreesScope {
 public:
  explicit SlideTreesScope(std::shared_ptr<TreeParticleCount> count);
  ~SlideTreesScope();
  SlideTreesScope(const SlideTreesScope&) = delete;
  SlideTreesScope& operator=(const SlideTreesScope&) = delete;

 private:
  std::shared_ptr<TreeParticleCount> previous_;
};

// The count a node tree made now counts against: its slide's, or a count of its own outside a
// SlideTreesScope.
std::shared_ptr<TreeParticleCount> CountForNewTree();
