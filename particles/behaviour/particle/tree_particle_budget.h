#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/list_limits.h"
#include "core/scene/slide_tree_budget.h"

// How a node tree spends the particle budget of its slide (TreeParticleCount): all the slide's
// trees together never hold more than EmittedParticleCap() particles, 131,072 in the player, and
// what their particles hold is taken from the slide's budget in bytes (slide_budget.h) that the
// slide's other objects share. A real scene stays far below both (the demo's largest tree holds
// about 550 particles). The trees make their particles in the slide's order, and each tree's
// nodes in its order (a node's new particles, then its children's for them, then the next
// node); once the slide's trees hold the budget no more are made until some die: the trees and
// the nodes later in those orders show fewer particles, or none.
//
// Every particle made while a walk of a tree runs counts against the tree's count from its birth
// to its end, wherever it is held, with the bytes it holds: its record, each transform attached
// to it (AttachTransform), its copies of its node's effects and, for a curve particle, its stripe
// with every point (the points count as particles of their own); particles made outside a walk
// count against nothing. A node makes as many particles as the room leaves for particles the
// size of the tree's particles so far.

// What a particle holds before anything is attached to it: its record and its handle's holder,
// each in a block of its own, and its place in the list that holds it.
uint64_t BareTreeParticleBytes();
// What a transform of `size` bytes adds to the particle it is attached to: itself and its
// handle's holder, each in a block of its own, and its place in the particle's list.
constexpr uint64_t TransformBytes(uint64_t size) {
  return size + 4 * sizeof(void*) + 2 * kHeapBlockBytes;
}

// A particle's place in the count of the tree whose walk made it, with the bytes it holds: every
// copy of the particle counts too, as much again.
class TreeParticleTicket {
 public:
  // Counts against the tree whose walk runs on this thread, if any, with a bare particle's bytes.
  TreeParticleTicket();
  // Counts `bytes` the walk's tree holds beside its particles (a stripe's list), and no particle.
  explicit TreeParticleTicket(uint64_t bytes);
  TreeParticleTicket(const TreeParticleTicket& other);
  TreeParticleTicket& operator=(const TreeParticleTicket& other);
  ~TreeParticleTicket();

  // The particle holds `bytes` more (a transform, its effects).
  void Add(uint64_t bytes);
  uint64_t Bytes() const { return bytes_; }

 private:
  void Take(const std::shared_ptr<TreeParticleCount>& count, uint64_t bytes, bool particle);
  void Give();

  std::shared_ptr<TreeParticleCount> count_;
  uint64_t bytes_ = 0;
  bool particle_ = true;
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

// While it lives, each particle the walk on this thread makes will hold `bytes` more once its node
// has it (the node's copies of its effects, TreeNodeBytes), and `kept` bytes are kept for
// particles made already that their node has yet to have: the room leaves both aside. The scope
// that ran before it takes over again when it ends.
class TreeNodeScope {
 public:
  explicit TreeNodeScope(uint64_t bytes, uint64_t kept = 0);
  ~TreeNodeScope();
  TreeNodeScope(const TreeNodeScope&) = delete;
  TreeNodeScope& operator=(const TreeNodeScope&) = delete;

 private:
  uint64_t previousBytes_;
  uint64_t previousKept_;
};

// How many more particles the walk that runs on this thread may make, `pending` of them made
// already in this step and not yet had by their node: the room its tree's count (its slide's)
// leaves for particles the size of those it holds (at least bare ones) with what their node adds,
// and no bound outside a walk.
uint64_t TreeParticleRoom(uint64_t pending = 0);

// How many particles a list that holds `held` may gain now, `pending` of the held ones made in
// this step: up to the cap of one list, within the room of the tree whose walk runs.
inline uint64_t SpawnRoom(uint64_t held, uint64_t pending = 0) {
  const uint64_t cap = EmittedParticleCap();
  return std::min(held < cap ? cap - held : 0, TreeParticleRoom(pending));
}
