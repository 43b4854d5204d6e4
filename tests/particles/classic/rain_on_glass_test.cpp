/*
 * Checks how a rain system lands, slides, merges and spawns its drops. The fixture attaches a
 * DS_RainOnGlass built from a description whose emission rate is 0, so the list holds only the
 * drops a test puts there. Tests then run the merge pass, step the list with
 * UpdateRoutineParticles, or call a single routine on a bare particle. The drops' state travels in
 * the bits of spare (landing, sliding, merging), which the routines read to decide whether to act.
 * Tests of random values seed the generator, run the code, seed it again and repeat the draws in
 * the same order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "core/crt_rand.h"
#include "core/math/angles.h"
#include "particles/classic/kinds/rain_on_glass.h"
#include "particles/classic/routines/color_routine.h"
#include "particles/classic/routines/rain_routines.h"
#include "platform/math/d3dx_math.h"
#include "systems_fixture.h"

namespace classic_test {
namespace {

class RainOnGlassTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterClassicTestClasses(); }

  // Rain on a 100 x 100 pane at the origin, drops of 20 units (R = 9), no drops of its own.
  RainOnGlassTest() {
    // The vector is the centre of the rectangle, so the pane covers 0 to 100 on both axes and a
    // drop at x = 150 is outside it.
    description_.pane.rect.SetRect(100, 100, D3DXVECTOR3(50, 50, 0));
    description_.appearance.size.SetValue(20);
    description_.counter.rate.SetValue(0);
    description_.flow.SetValue(270);  // down the picture
    description_.slideForce.SetValue(50);
    rain_ = std::make_unique<AttachedKind<DS_RainOnGlass>>(description_);
  }

  DS_RainOnGlass& Rain() { return *rain_->kind; }

  // A still drop (neither landing nor sliding) of own size `size` at `at`.
  DS_SafePtr<RoutineParticle> StillDrop(const D3DXVECTOR3& at, float size) {
    auto drop = NewParticle(at);
    drop->ownSize = size;
    // The interaction is added without being applied, so no merge can start before a test asks for
    // one.
    drop->AddRoutine(Rain().interaction, false);
    Rain().particles.push_back(drop);
    return drop;
  }

  DS_RainOnGlass description_;
  std::unique_ptr<AttachedKind<DS_RainOnGlass>> rain_;
};

// The merge pass compares 1,048,576 pairs of drops a step at the most. A crowded row of 1,447
// drops that touch none of theirs takes 1,047,628 comparisons, each drop alone below it one more:
// a touching pair under 947 of them is compared within the bound and merges, under 948 it is not.
TEST_F(RainOnGlassTest, TheMergePassComparesAMebiPairsAStepAtTheMost) {
  // The row alone costs 1447 x 1448 / 2 = 1,047,628 comparisons, which leaves 948. With 947 lone
  // drops the pair is comparison 1,048,576, the last one allowed; one more lone drop pushes it
  // past the bound.
  constexpr int kRow = 1447;
  for (const auto& [alone, merges] : {std::pair{947, true}, {948, false}}) {
    SCOPED_TRACE(alone);
    Rain().particles.clear();
    for (int i = 0; i < kRow; ++i)
      StillDrop({10.0f * float(i), 50 + 0.001f * float(i), 0}, 0.5f);
    for (int i = 0; i < alone; ++i)
      StillDrop({0, 100 + 20.0f * float(i), 0}, 0.5f);
    // The pair takes the next free place under the lone drops, so it has the largest y of all: 100
    // + 20 x 947 = 19,040 in the first case.
    const float below = 100 + 20.0f * float(alone);
    const auto a = StillDrop({0, below, 0}, 0.5f);
    const auto b = StillDrop({0.2f * 9, below, 0}, 0.5f);
    Rain().MergeTouchingDrops();
    // Either drop may be the one that carries the flag, so the bits of both are joined.
    EXPECT_EQ(((a->spare | b->spare) & kRainMerging) != 0, merges);
  }
}

TEST_F(RainOnGlassTest, TouchingDropsMergeIntoOneSlidingDrop) {
  auto a = StillDrop({50, 50, 0}, 0.5f);
  auto b = StillDrop({50 + 0.2f * 9, 50, 0}, 0.5f);
  // b gets a still drop's cell and a turn, so that if it is the survivor the checks below show
  // both being replaced.
  b->atlasCell = {0.5f, 0.5f, 0.5f, 0.5f};
  D3DXMatrixRotationZ(&b->matrix, 0.3f);
  Rain().MergeTouchingDrops();
  // Adding the bits, unlike joining them, would give twice kRainMerging if both drops were merging
  // into each other.
  const int merging = (a->spare & kRainMerging) + (b->spare & kRainMerging);
  EXPECT_EQ(merging, kRainMerging) << "one drop merges into the other";
  DS_SafePtr<RoutineParticle> into = (a->spare & kRainMerging) ? b : a;
  // A merge lasts 0.1 s: after 0.05 s both drops are still listed, and the next 0.06 s takes it
  // past its end.
  UpdateRoutineParticles(Rain().particles, 0.05f);
  EXPECT_EQ(Rain().particles.size(), 2u) << "still fading into it";
  UpdateRoutineParticles(Rain().particles, 0.06f);
  ASSERT_EQ(Rain().particles.size(), 1u);
  EXPECT_EQ(Rain().particles.front(), into);
  // Volumes add up, not sizes: 0.5^3 + 0.5^3 = 0.25, whose cube root is about 0.63.
  EXPECT_NEAR(into->ownSize, std::cbrt(0.25f), 1e-6f);
  EXPECT_TRUE(into->spare & kRainSliding);
  EXPECT_EQ(into->atlasCell, kSlidingDropCell);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  EXPECT_EQ(into->matrix, identity);

  // Drops apart stay apart.
  Rain().particles.clear();
  auto left = StillDrop({10, 50, 0}, 0.5f);
  auto right = StillDrop({30, 50, 0}, 0.5f);
  Rain().MergeTouchingDrops();
  EXPECT_EQ(left->spare | right->spare, 0);
}

TEST_F(RainOnGlassTest, MergedDropsNeverGrowPastTheirLimit) {
  RoutineParticle a({0, 0, 0});
  auto b = NewParticle({0, 0, 0});
  // Two cubes of 1.2 add up to 3.456, a size of about 1.51, so the limit of 1.3 has to cut in.
  a.ownSize = 1.2f;
  b->ownSize = 1.2f;
  b->spare = kRainSliding;
  IPR_RainMerge merge(b);
  EXPECT_FALSE(merge.Apply(0.2f, a));
  EXPECT_FLOAT_EQ(b->ownSize, 1.3f);

  // A merge that has run its time exactly and then steps no time stays finite.
  RoutineParticle c({4, 4, 0});
  IPR_RainMerge exact(b);
  // A step equal to the merge time still returns true with nothing left to run. The zero step
  // after it would turn a ratio of step to remaining time into 0 / 0, which the finite checks
  // would catch.
  EXPECT_TRUE(exact.Apply(0.1f, c));
  EXPECT_TRUE(exact.Apply(0.0f, c));
  EXPECT_TRUE(std::isfinite(c.ownOpacity));
  EXPECT_TRUE(std::isfinite(c.position.x));
}

TEST_F(RainOnGlassTest, MergesLeaveLandingAndMergingDropsAlone) {
  PRA_RainMerge& merge = PRA_RainMerge::Instance();
  // Each flag is tried on both sides: on the drop that looks for a partner, where false ends its
  // search, and on the candidate, where true lets the search go on.
  for (int flag : {kRainLanding, kRainMerging}) {
    RoutineParticle a({0, 0, 0});
    auto b = NewParticle({0, 0, 0});
    a.spare = flag;
    EXPECT_FALSE(merge.Execute(a, b)) << "a busy drop merges into nothing";
    EXPECT_TRUE(a.routines.empty());
    RoutineParticle c({0, 0, 0});
    b->spare = flag;
    EXPECT_TRUE(merge.Execute(c, b)) << "a busy drop is passed over";
    EXPECT_EQ(c.spare, 0);
  }
}

TEST_F(RainOnGlassTest, ADropLandingOutsideThePaneLivesUntilItLands) {
  auto drop = NewParticle({150, 50, 0});
  // The particle's position on entry is where the drop will land. InitDrop keeps that point in the
  // fall routine and moves the particle back along its path.
  Rain().InitDrop(drop);
  Rain().particles = {drop};
  EXPECT_TRUE(drop->spare & kRainLanding);
  // The fall takes 0.15 s, so the first step leaves 0.05 s and the second completes it. The pane
  // is not held against the drop until then.
  UpdateRoutineParticles(Rain().particles, 0.1f);
  EXPECT_EQ(Rain().particles.size(), 1u) << "still landing";
  UpdateRoutineParticles(Rain().particles, 0.1f);
  EXPECT_TRUE(Rain().particles.empty()) << "landed outside: gone";

  auto inside = NewParticle({50, 50, 0});
  Rain().InitDrop(inside);
  Rain().particles = {inside};
  // Four steps of 0.05 s make 0.2 s, enough to finish the 0.15 s fall.
  for (int step = 0; step < 4; ++step)
    UpdateRoutineParticles(Rain().particles, 0.05f);
  ASSERT_EQ(Rain().particles.size(), 1u);
  EXPECT_FALSE(inside->spare & kRainLanding);
  EXPECT_EQ(inside->ownOpacity, 1.0f) << "fully shown once landed";
}

TEST_F(RainOnGlassTest, InitDropDrawsInItsOrder) {
  Rain().appearance.startAngle.SetValue(10);
  Rain().appearance.angleSpread.SetValue(5);
  bool sliding = false, still = false;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    auto drop = NewParticle({40, 60, 0});
    crt_srand(seed);
    Rain().InitDrop(drop);

    // From here the draws must follow InitDrop's order exactly. One draw added, dropped or swapped
    // there shifts every value after it.
    crt_srand(seed);
    // One type in four slides; types 1 to 3 are still drops, and type - 1 picks their atlas cell.
    const int type = crt_rand() % 4;
    const float k = crt_rand_unit() * 19.0f + 1.0f;
    const float interval = crt_rand_unit() * 0.9f + 0.1f;
    const float phase = crt_rand_unit();
    ASSERT_EQ(drop->routines.size(), 5u) << "landing, sliding, motion, colour, interaction";
    auto it = drop->routines.begin();
    const auto& fall = dynamic_cast<const IPR_RainFall&>(**it++);
    EXPECT_EQ(fall.landing, D3DXVECTOR3(40, 60, 0));
    EXPECT_FLOAT_EQ(fall.remaining, 0.15f);
    const auto& dynamic = dynamic_cast<const IPR_RainDynamic&>(**it++);
    EXPECT_FLOAT_EQ(dynamic.drag, k);
    EXPECT_FLOAT_EQ(dynamic.interval, interval);
    // A flow of 270 degrees points to +y, since y grows down the picture. The slide is that
    // direction times the force of 50.
    EXPECT_NEAR(Distance(dynamic.slide, D3DXVECTOR3(0, 50, 0)), 0.0f, 1e-4f);
    ++it;
    EXPECT_FLOAT_EQ(dynamic_cast<const IPR_Color&>(**it++).phase, phase);
    EXPECT_EQ(it->Get(), Rain().interaction.Get()) << "one interaction for every drop";
    // The drop size of 20 times 10 puts the start 200 units up, at y = -140.
    EXPECT_NEAR(Distance(drop->position, D3DXVECTOR3(40, 60 - 200, 0)), 0.0f, 1e-3f)
        << "moved back against the flow by size x 10";
    EXPECT_EQ(drop->ownOpacity, 0.0f);
    if (type == 0) {
      sliding = true;
      EXPECT_EQ(drop->spare, kRainLanding | kRainSliding);
      EXPECT_EQ(drop->atlasCell, kSlidingDropCell);
      EXPECT_EQ(drop->ownSize, 1.0f);
    } else {
      still = true;
      EXPECT_EQ(drop->spare, kRainLanding);
      // Only still drops draw a size and an angle, so these two draws belong inside this branch
      // and in this order.
      EXPECT_FLOAT_EQ(drop->ownSize, crt_rand_unit() * 0.3f + 0.5f);
      // A spread of 5 gives 2 x 5 + 1 = 11 whole angles, from 5 to 15 degrees around the start
      // angle of 10.
      const float angle = float(10 + crt_rand() % 11 - 5);
      D3DXMATRIX turn;
      D3DXMatrixRotationZ(&turn, DegreesToRadians180(angle));
      EXPECT_EQ(drop->matrix, turn) << seed;
      const std::array<float, 4> cells[3] = {
          {0.5f, 0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}};
      EXPECT_EQ(drop->atlasCell, cells[type - 1]);
    }
  }
  EXPECT_TRUE(sliding && still) << "both kinds of drop among the seeds";
}

TEST_F(RainOnGlassTest, SlidingDropsRunStickAndThin) {
  IPR_RainDynamic slide(D3DXVECTOR3(0, 10, 0));
  slide.drag = 2.0f;
  slide.interval = 100.0f;
  RoutineParticle big({0, 0, 0});
  big.spare = kRainSliding;
  big.ownSize = 1.2f;
  big.velocity = {0, 100, 0};
  slide.Apply(0.1f, big);
  EXPECT_EQ(big.acceleration, D3DXVECTOR3(0, 10, 0)) << "large drops run free";
  // The loss goes by distance covered: 100 x 0.1 = 10 units at 0.001 each take 0.01 off, leaving
  // 1.19.
  EXPECT_FLOAT_EQ(big.ownSize, 1.2f - 100 * 0.1f * 0.001f) << "and thin as they move";

  RoutineParticle small({0, 0, 0});
  small.spare = kRainSliding;
  small.ownSize = 0.5f;
  small.velocity = {0, 1, 0};
  slide.Apply(0.1f, small);
  // The drag is 1 x 2 / 0.125 = 16 against a slide of 10, so the acceleration is -6 and the drop
  // slows down.
  EXPECT_NEAR(small.acceleration.y, 10 - 1 * 2 / 0.125f, 1e-4f) << "drag k / size^3";

  RoutineParticle against({0, 0, 0});
  against.spare = kRainSliding;
  against.ownSize = 0.5f;
  against.velocity = {0, -3, 0};
  slide.Apply(0.1f, against);
  EXPECT_EQ(against.velocity, D3DXVECTOR3(0, 0, 0)) << "against the slide it sticks";
  EXPECT_EQ(against.acceleration, D3DXVECTOR3(0, 0, 0));

  RoutineParticle landing({0, 0, 0});
  landing.spare = kRainSliding | kRainLanding;
  landing.velocity = {0, -3, 0};
  slide.Apply(0.1f, landing);
  EXPECT_EQ(landing.velocity, D3DXVECTOR3(0, -3, 0)) << "a landing drop does not slide yet";
}

TEST_F(RainOnGlassTest, RainFallsAtItsRateWhateverTheVisibilityAndPrewarms15Seconds) {
  for (float visibility : {1.0f, 0.25f}) {
    DS_RainOnGlass rain;
    rain.pane.rect.SetRect(100000, 100000, D3DXVECTOR3(0, 0, 0));
    rain.appearance.size.SetValue(0);  // drops that never touch
    UseFixedTimeline(rain).Set(TimingState::Shown, visibility);
    // Twenty steps of 0.05 s make one second, so the default rate has to yield 20 drops at either
    // visibility.
    for (int i = 0; i < 20; ++i)
      rain.Advance(0.05f);
    EXPECT_EQ(rain.particles.size(), 20u) << visibility;
  }
  DS_RainOnGlass warm;
  warm.pane.rect.SetRect(100000, 100000, D3DXVECTOR3(0, 0, 0));
  warm.appearance.size.SetValue(0);
  warm.Restart();
  // The tolerance of 2 around 300 drops allows for rounding where the emission is summed over many
  // steps.
  EXPECT_NEAR(double(warm.particles.size()), 20 * 15.0, 2.0) << "15 s before the first frame";
}

TEST_F(RainOnGlassTest, AttachTakesSizeAndOpacityFromTheDrops) {
  EXPECT_TRUE(Rain().appearance.flags & ParticleAppearance::kOwnSize);
  EXPECT_TRUE(Rain().appearance.flags & ParticleAppearance::kOwnOpacity);
  ASSERT_TRUE(Rain().interaction);
  EXPECT_NE(dynamic_cast<IPR_RainInteractionRoutine*>(Rain().interaction.Get()), nullptr);
  // Attaching creates the interaction on the attached system alone, so the description it came
  // from stays unchanged.
  EXPECT_FALSE(description_.interaction) << "the description has none";
}

}  // namespace
}  // namespace classic_test
