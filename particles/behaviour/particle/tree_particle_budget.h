#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/list_limits.h"
#include "core/scene/slide_tree_budget.h"

// How a node tree spends the particle budget of its slide (TreeParticleCount): all the slide's
// trees together never hold more than EmittedParticleCap(), 131,072 in the player. A real scene
// stays far below it (the demo's largest tree holds about 550); that many cost about 170 MB and 40
// to 50 ms a frame. The trees make their particles in the slide's order, and each tree's nodes in
// its order (a node's new particles, then its children's for them, then the next node); once the
// slide's trees hold the budget no more are made until some die: the trees and the nodes later in
// those orders show fewer particles, or none.
//
// Every particle made while a walk of a tree runs counts against the tree's count from its birth
// to its end, wherever it is held; particles made outside a walk count against nothing.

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

// How many more particles the walk that runs on this thread may make: the room its tree's count
// (its slide's) leaves, and no bound outside a walk.
uint64_t TreeParticleRoom();

// How many particles a list that holds `held` may gain now: up to the cap of one list, within
// the room of the tree whose walk runs.
inline uint64_t SpawnRoom(uint64_t held) {
  const uint64_t cap = EmittedParticleCap();
  return std::min(held < cap ? cap - held : 0, TreeParticleRoom());
}
