#pragma once

#include <cstdint>
#include <memory>

#include "core/list_limits.h"

// The budget of the node-tree particle systems of one slide: the particles all their nodes hold
// together (node particles, the curve particles of stripe lines and their stripe points, trail
// points) never pass EmittedParticleCap(), 131,072 in the player: as many as one list may hold.
// The slide's trees share it in the slide's order: a tree that comes later gets what the ones
// before it leave (tree_particle_budget.h says how each tree spends it).
class TreeParticleCount {
 public:
  uint64_t Live() const { return live_; }
  // How many more particles the trees may make now.
  uint64_t Room() const {
    const uint64_t budget = EmittedParticleCap();
    return live_ < budget ? budget - live_ : 0;
  }

 private:
  friend class TreeParticleTicket;
  uint64_t live_ = 0;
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
