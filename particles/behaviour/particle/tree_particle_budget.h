#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/list_limits.h"

// The budget of one node tree: the particles all its nodes hold together (node particles, the
// curve particles of its stripe lines and their stripe points, trail points) never pass
// EmittedParticleCap(), 131,072 in the player: as many as one list may hold. A real scene stays
// far below it (the demo's largest tree holds about 550); a tree of that many costs about 200 MB
// and 40 to 50 ms a frame. The tree's nodes make their particles in its order (a node's new
// particles, then its children's for them, then the next node), and once the tree holds its
// budget no more are made until some die: the nodes later in that order show fewer particles, or
// none.
//
// Every particle made while a walk of the tree runs counts against the tree's count from its
// birth to its end, wherever it is held; particles made outside a walk count against nothing.
class TreeParticleCount {
 public:
  uint64_t Live() const { return live_; }
  // How many more particles the tree may make now.
  uint64_t Room() const {
    const uint64_t budget = EmittedParticleCap();
    return live_ < budget ? budget - live_ : 0;
  }

 private:
  friend class TreeParticleTicket;
  uint64_t live_ = 0;
};

// A particle's place in the count of the tree whose walk made it: every copy of the particle
// counts too.
class TreeParticleTicket {
 public:
  // Counts against the tree whose walk runs on this thread, if any.
  TreeParticleTicket();
  TreeParticleTicket(const TreeParticleTicket& other);
  TreeParticleTicket& operator=(const TreeParticleTicket& other);
  ~TreeParticleTicket();

 private:
  std::shared_ptr<TreeParticleCount> count_;
};

// While it lives, the particles made on this thread count against `count`; the walk that ran
// before it (a tree inside another's walk) takes over again when it ends.
class TreeWalkScope {
 public:
  explicit TreeWalkScope(std::shared_ptr<TreeParticleCount> count);
  ~TreeWalkScope();
  TreeWalkScope(const TreeWalkScope&) = delete;
  TreeWalkScope& operator=(const TreeWalkScope&) = delete;

 private:
  std::shared_ptr<TreeParticleCount> previous_;
};

// How many more particles the walk that runs on this thread may make: its tree's room, and no
// bound outside a walk.
uint64_t TreeParticleRoom();

// How many particles a list that holds `held` may gain now: up to the cap of one list, within
// the room of the tree whose walk runs.
inline uint64_t SpawnRoom(uint64_t held) {
  const uint64_t cap = EmittedParticleCap();
  return std::min(held < cap ? cap - held : 0, TreeParticleRoom());
}
