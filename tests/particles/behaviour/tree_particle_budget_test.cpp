#include <gtest/gtest.h>

#include <memory>

#include "behaviour_classes.h"
#include "core/list_limits.h"
#include "core/scene/slide_budget.h"
#include "parent_particle.h"
#include "particles/behaviour/particle/tree_particle_budget.h"
#include "particles/behaviour/physics/emitting_physics.h"

namespace {

// A source of particles that live 0.3 s, made in a tree's walk against a count of its own: the
// parents are made outside the walk and count against nothing.
class TreeParticleBudget : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterBehaviourTestClasses(); }
  void SetUp() override {
    source_.life.value.SetValue(3);  // tenths of a second
    source_.SpawnForParents(&parents_);
  }
  void TearDown() override {
    LowerEmittedParticleCap(kMaxParticlesPerList);
    SetSlideCopyBytes(kSlideCopyBytes);
  }

  // One step of 0.1 s in the tree's walk; answers the particles made.
  size_t Step() {
    const TreeWalkScope walk(count_);
    return source_.Update(nullptr, 0.1f).size();
  }

  std::shared_ptr<SlideBudget> budget_ = std::make_shared<SlideBudget>();
  std::shared_ptr<TreeParticleCount> count_ = std::make_shared<TreeParticleCount>(budget_);
  ParticleList parents_ = {ParentParticle()};
  ZKW_PtclSysPhys_SourceFig source_;
};

// A particle that dies gives its place in the count and its bytes back at once: a source held at
// its budget makes new particles as the old ones die, many times the budget over three seconds,
// and once it stops emitting the tree holds nothing.
TEST_F(TreeParticleBudget, ParticlesThatDieGiveTheirShareBack) {
  constexpr uint32_t kBudget = 200;
  LowerEmittedParticleCap(kBudget);
  source_.emission.modulated = 1e6f;
  size_t made = 0;
  for (int frame = 0; frame < 30; ++frame) {
    made += Step();
    EXPECT_EQ(count_->Live(), source_.particles.size()) << frame;
    EXPECT_LE(count_->Live(), kBudget);
  }
  EXPECT_GT(made, 5u * kBudget) << "new particles take the places of those that died";
  EXPECT_GT(budget_->Held(), 0u);
  source_.emission.modulated = 0.0f;
  for (int frame = 0; frame < 5; ++frame)
    Step();
  EXPECT_TRUE(source_.particles.empty());
  EXPECT_EQ(count_->Live(), 0u);
  EXPECT_EQ(count_->Bytes(), 0u);
  EXPECT_EQ(budget_->Held(), 0u);
}

// The budget bounds what the particles hold in bytes, not only their count: particles that carry
// transforms hold more than bare ones, and fewer of them fit. The tree holds its budget, within
// what one particle holds.
TEST_F(TreeParticleBudget, TheBudgetCountsWhatEachParticleHolds) {
  const uint64_t bound = 100 * BareTreeParticleBytes();
  SetSlideCopyBytes(bound);
  source_.emission.modulated = 1e6f;
  Step();
  ASSERT_FALSE(source_.particles.empty());
  const uint64_t each = source_.particles.front()->ticket.Bytes();
  EXPECT_GT(each, BareTreeParticleBytes()) << "its life limit";
  EXPECT_LT(count_->Live(), 100u);
  EXPECT_EQ(count_->Bytes(), count_->Live() * each);
  EXPECT_EQ(budget_->Held(), count_->Bytes());
  EXPECT_LE(budget_->Held(), bound + each);
  EXPECT_GT(budget_->Held() + each, bound) << "the budget is used";
}

}  // namespace
