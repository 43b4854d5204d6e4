#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "core/crt_rand.h"
#include "core/list_limits.h"
#include "core/scene/slide_budget.h"
#include "particles/behaviour/effects/angle_effects.h"
#include "particles/behaviour/effects/effect_clones.h"
#include "particles/behaviour/physics/point_groups.h"
#include "particles/tree/line/stripe_line_node.h"
#include "particles/tree/picture_node.h"
#include "particles/tree/ptclsys_constructor.h"
#include "player/support/scene_fixture.h"
#include "tools/project_writer/tree_bomb.h"

namespace scene_test {
namespace {

// A node tree that asks for far more particles than it may hold, played as the player plays it,
// with the budget (the cap of one list) lowered to the tree's size for the test and raised back
// afterwards.
class TreeBudgetTest : public SceneTest {
 protected:
  void TearDown() override {
    LowerEmittedParticleCap(kMaxParticlesPerList);
    SetSlideCopyBytes(kSlideCopyBytes);
    SceneTest::TearDown();
  }

  // Loads and starts a project of the tree bomb's slide; answers its system (its first one).
  ZKW_PtclSys_Obj& PlayBomb(const TreeBombShape& shape) {
    // The builder's document takes the place of the one the scene draws with.
    scene_.reset();
    crt_srand(5);
    std::vector<uint8_t> bytes;
    {
      ProjectBuilder project;
      AddTreeBombSlide(project, shape);
      bytes = project.Write();
    }
    DS_SlideShow_Light& scene = Play(bytes);
    return *static_cast<ZKW_PtclSys_Obj*>(scene.slides.at(0)->objects.at(0).Get());
  }

  // The particles the tree's nodes hold: their own, and their curves with every stripe point.
  static uint64_t Held(const ZKW_PtclSys_Node& node, uint64_t* stripePointsOfANode) {
    uint64_t held = 0;
    if (const auto* emitter = dynamic_cast<const ZKW_PtclSysNode_Emitter*>(&node))
      held += emitter->physics ? emitter->physics->particles.size() : 0;
    if (const auto* line = dynamic_cast<const ZKW_PtclSysNode_StripeLine*>(&node)) {
      uint64_t points = 0;
      for (const PointStripe& stripe : line->GetCurves()->stripes)
        points += stripe.points ? stripe.points->particles.size() : 0;
      held += line->GetCurves()->stripes.size() + points;
      *stripePointsOfANode = std::max(*stripePointsOfANode, points);
    }
    for (const auto& child : node.children.Value())
      held += Held(*child, stripePointsOfANode);
    return held;
  }

  // What the system's batches draw: the vertices of every batch (and a mesh's indices).
  static std::vector<uint8_t> Drawn(const ZKW_PtclSys_Obj& system) {
    std::vector<uint8_t> out;
    for (const ParticleQuadBatch& batch : system.Batches()) {
      if (!batch.vertices.buffer) continue;
      const size_t vertices = batch.IsMesh() ? batch.MeshVertexCount() : 4 * batch.QuadCount();
      const auto data = batch.vertices.buffer->Data();
      out.insert(out.end(), data.begin(), data.begin() + ptrdiff_t(vertices * 32));
      if (batch.IsMesh() && batch.indices) {
        const auto indices = batch.indices->Data();
        out.insert(out.end(), indices.begin(),
                   indices.begin() + ptrdiff_t(batch.MeshTriangleCount() * 6));
      }
    }
    return out;
  }
};

// The shape of the hostile project, small: 256 blank particles, each with a fractal line and a
// random line of 9 points and an exploding picture whose wholes, and after a second its 10
// pieces, carry a fractal line each: far more than the 3,000 particles the tree may hold here.
// The tree stays within that budget from its first frame on, as it explodes, and in every
// frame; the count it keeps is the particles its nodes hold.
TEST_F(TreeBudgetTest, AHostileTreeStaysWithinItsBudget) {
  constexpr uint32_t kBudget = 3000;
  LowerEmittedParticleCap(kBudget);
  ZKW_PtclSys_Obj& system = PlayBomb({16, 16, 3, true});
  const ZKW_PtclSysNode_Root& root = system.System().Root();
  uint64_t points = 0;
  EXPECT_EQ(Held(root, &points), root.LiveParticles()) << "counted as held, before a frame";
  uint64_t most = 0;
  for (double t = 0.0; t < 2.5; t += 0.1) {
    SCOPED_TRACE(t);
    Frame(t);
    EXPECT_LE(root.LiveParticles(), kBudget);
    EXPECT_EQ(Held(root, &points), root.LiveParticles());
    most = std::max(most, root.LiveParticles());
  }
  EXPECT_GT(most, kBudget - 20) << "the tree asks for more than its budget, which cuts it";
  EXPECT_LE(points, kNodeStripePoints);
}

// Below its budget a tree is what it was without one: the same particles, drawn the same. One
// particle short of what it asks for, the last curve it makes gets fewer segments.
TEST_F(TreeBudgetTest, BelowItsBudgetATreeDrawsWhatItDrewWithout) {
  const TreeBombShape shape{4, 4, 3, false};
  ZKW_PtclSys_Obj* system = &PlayBomb(shape);
  const uint64_t asked = system->System().Root().LiveParticles();
  EXPECT_EQ(asked, 4u + 16u + 2u * 16u * (1u + 1u + 9u));
  std::vector<std::vector<uint8_t>> drawn;
  for (const uint32_t budget : {kMaxParticlesPerList, uint32_t(asked), uint32_t(asked - 1)}) {
    SCOPED_TRACE(budget);
    LowerEmittedParticleCap(budget);
    system = &PlayBomb(shape);
    for (double t = 0.0; t < 0.3; t += 0.05)
      Frame(t);
    EXPECT_EQ(system->System().Root().LiveParticles(), std::min<uint64_t>(asked, budget));
    drawn.push_back(Drawn(*system));
  }
  EXPECT_FALSE(drawn[0].empty());
  EXPECT_EQ(drawn[1], drawn[0]);
  EXPECT_NE(drawn[2], drawn[0]);
}

// Two trees of one slide hold one budget: the first in the slide's order makes what it makes
// alone, the second what is left of the slide's budget, and each root counts the particles of
// both, as they die too.
TEST_F(TreeBudgetTest, TheTreesOfASlideShareItsBudget) {
  TreeBombShape shape{4, 4, 3, false};
  const uint64_t alone = PlayBomb(shape).System().Root().LiveParticles();
  constexpr uint32_t kBudget = 500;
  ASSERT_LT(alone, kBudget);
  LowerEmittedParticleCap(kBudget);
  shape.trees = 2;
  PlayBomb(shape);
  const RuntimeObjectList& objects = scene_->slides.at(0)->objects;
  ASSERT_EQ(objects.size(), 2u);
  const ZKW_PtclSysNode_Root* roots[2];
  for (size_t i = 0; i < 2; ++i)
    roots[i] = &static_cast<ZKW_PtclSys_Obj*>(objects[i].Get())->System().Root();
  uint64_t points = 0;
  EXPECT_EQ(Held(*roots[0], &points), alone);
  EXPECT_EQ(Held(*roots[1], &points), kBudget - alone);
  for (double t = 0.0; t < 2.0; t += 0.1) {
    SCOPED_TRACE(t);
    Frame(t);
    const uint64_t held = Held(*roots[0], &points) + Held(*roots[1], &points);
    EXPECT_EQ(roots[0]->LiveParticles(), held);
    EXPECT_EQ(roots[1]->LiveParticles(), held);
    EXPECT_LE(held, kBudget);
  }
}

// A slide's budget in bytes counts every stripe point of its trees' lines: a tree that asks for
// more than the budget holds it, in bytes, before the cap on its count; and what its particles,
// curves and stripe points hold as bare particles is within what the slide counts. A slide that
// goes gives every byte back.
TEST_F(TreeBudgetTest, TheBytesOfATreeCountEveryStripePoint) {
  constexpr uint64_t kBound = uint64_t{4} << 20;
  SetSlideCopyBytes(kBound);
  // 256 particles, each with two lines of 33 points: some 17,000 particles in all.
  ZKW_PtclSys_Obj& system = PlayBomb({16, 16, 5, false});
  const ZKW_PtclSysNode_Root& root = system.System().Root();
  const SlideBudget& budget = scene_->slides.at(0)->Budget();
  uint64_t most = 0;
  for (double t = 0.0; t < 1.0; t += 0.1) {
    SCOPED_TRACE(t);
    Frame(t);
    uint64_t points = 0;
    const uint64_t held = Held(root, &points);
    EXPECT_LE(held * BareTreeParticleBytes(), budget.Held());
    EXPECT_EQ(root.HeldBytes(), budget.Held()) << "the slide's only object";
    EXPECT_LE(budget.Held(), kBound + kBound / 100);
    most = std::max(most, budget.Held());
  }
  EXPECT_GT(most, kBound - kBound / 20) << "the tree asks for more than the budget";
  EXPECT_LT(root.LiveParticles(), 16u * 16u * 68u);
  scene_->slides.at(0)->Release();
  EXPECT_EQ(budget.Held(), 0u);
}

// A node's particles hold its copies of its effects, which it makes once the physics has made
// the particles: the tree's room keeps them for the particles made before, so that a node of many
// effects that asks for far more than the budget holds it, one particle over it at most. Before
// its first particle the node keeps more than it adds; once it has measured that, it fills the
// budget.
TEST_F(TreeBudgetTest, ANodesEffectsAreKeptFromTheRoomBeforeItHasItsParticles) {
  constexpr uint64_t kBound = uint64_t{1} << 20;
  SetSlideCopyBytes(kBound);
  ZKW_PtclSys_Constructor system;
  auto node = std::make_unique<ZKW_PtclSysNode_Blank>();
  auto group = std::make_unique<ZKW_PtclSysPhys_ConstPntGroup>();
  group->count.RawValue() = 100000;
  node->SetPhysics(std::move(group));
  for (int i = 0; i < 8; ++i) {
    node->effects.Insert(INT_MAX,
                         DS_SafePtr<ZKW_ParticlSystem_Effect>(
                             std::make_unique<ZKW_PtclSysEffect<ZKW_PtclSysEffect_Spin>>()));
  }
  const ZKW_PtclSysNode_Blank& blank = *node;
  system.Root().AddChild(DS_SafePtr<ZKW_PtclSys_Node>(std::move(node)));
  for (const bool measured : {false, true}) {
    SCOPED_TRACE(measured);
    system.Root().Reset();
    system.Root().SpawnFromParents(nullptr);
    ASSERT_FALSE(blank.physics->particles.empty());
    const uint64_t each = blank.physics->particles.front()->ticket.Bytes();
    EXPECT_GT(each, BareTreeParticleBytes() + EffectClones::BlockBytes(blank.effects));
    EXPECT_LE(system.Root().HeldBytes(), kBound + each);
    if (measured) {
      EXPECT_GT(system.Root().HeldBytes() + each, kBound);
    }
  }
}

// The tree is spawned once before its first frame: the slide's start finds the tree its run-time
// object made. Once it has moved, the slide's next start spawns it afresh in place of the old
// one, whose curves go with it.
TEST_F(TreeBudgetTest, TheTreeIsSpawnedOnceBeforeItsFirstFrame) {
  ZKW_PtclSys_Obj& system = PlayBomb({4, 4, 3, false});
  const ZKW_PtclSysNode_Root& root = system.System().Root();
  auto first = [&] {
    const auto& fan = static_cast<const ZKW_PtclSysNode_Emitter&>(*root.children.Value().at(0));
    return fan.physics->particles.empty() ? nullptr : fan.physics->particles.front().Get();
  };
  const ParticleRecord* spawned = first();
  const uint64_t live = root.LiveParticles();
  Frame(0.0);
  EXPECT_EQ(first(), spawned) << "the slide's start kept the tree";
  Frame(0.05);
  // With no room to spare, the new tree fits only where the old one, curves and all, has gone.
  LowerEmittedParticleCap(uint32_t(live));
  scene_->JumpTo(0);
  Frame(0.1);
  EXPECT_NE(first(), spawned) << "a later start spawns the tree afresh";
  EXPECT_EQ(root.LiveParticles(), live);
}

}  // namespace
}  // namespace scene_test
