/*
 * Checks the classic particle kinds that hold a steady population: fields that fill a share of
 * fixed places, Brownian swarms and fireflies that keep a count, and the traces fireflies leave.
 * Most tests set a description's percent-like settings, call Restart, Advance, FillCount or Update
 * directly, and then count particles or inspect their motion. Two limits cut across the kinds, the
 * maximum length of a particle list and the slide's byte budget, and both are tested by asking for
 * more than they allow. A last test renders fireflies to see the order in which they and their
 * traces are drawn.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/crt_rand.h"
#include "core/list_limits.h"
#include "core/scene/slide_budget.h"
#include "particles/classic/control/particle_system_ctrl.h"
#include "particles/classic/kinds/brown_animation.h"
#include "particles/classic/kinds/field_ptcl_sys.h"
#include "particles/classic/kinds/firefly.h"
#include "particles/classic/routines/brownian_routine.h"
#include "platform/math/d3dx_math.h"
#include "systems_fixture.h"

namespace classic_test {
namespace {

class FieldSwarmTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite, so the classes are registered by the time a
  // test builds its objects.
  static void SetUpTestSuite() { RegisterClassicTestClasses(); }
};

// A field of `places` places in a row, each particle living one second.
ZKW_FieldPtclSys Field(int places, unsigned fillPercent) {
  ZKW_FieldPtclSys field;
  std::vector<D3DXVECTOR3> row;
  for (int i = 0; i < places; ++i)
    row.push_back({float(i), 0, 0});
  field.slots.SetPositions(row);
  field.fill.SetValue(fillPercent);
  // Lifetimes count hundredths of a second, so 100 is 1 s.
  field.lifetime.SetValue(100);
  return field;
}

TEST_F(FieldSwarmTest, AFieldKeepsItsShareOfPlacesFilled) {
  ZKW_FieldPtclSys field = Field(100, 50);
  field.Restart();
  ASSERT_EQ(field.particles.size(), 50u) << "filled at once";
  // Both start at the opposite end of the range, so that the first particle replaces them. Ages
  // spread over the whole life keep the particles of a field filled at once from dying together.
  float youngest = 1.0f, oldest = 0.0f;
  for (const auto& p : field.particles) {
    youngest = std::min(youngest, p->age);
    oldest = std::max(oldest, p->age);
  }
  EXPECT_LT(youngest, 0.2f) << "random ages";
  EXPECT_GT(oldest, 0.8f);
  // 30 steps of 0.1 s cover three lifetimes, so the whole population is replaced along the way.
  // The 50 particles and the 50 free places must add up to the 100 places after each step.
  for (int step = 0; step < 30; ++step) {
    field.Advance(0.1f);
    EXPECT_EQ(field.particles.size(), 50u) << "the dead are replaced in the same step";
    EXPECT_EQ(field.slots.FreeSlots().size(), 50u);
  }

  ZKW_FieldPtclSys timed = Field(100, 50);
  // Kind 1 stands for a timeline that is not continuous, which gets no filling at Restart.
  timed.timing.RawValue() = 1;
  timed.Restart();
  EXPECT_TRUE(timed.particles.empty()) << "not continuous: empty until its first step";
  timed.Advance(0.1f);
  EXPECT_EQ(timed.particles.size(), 50u);

  // Without places, or with a fill of 0, the target is 0 and neither Restart nor Advance may make
  // a particle.
  for (auto [places, fill] : {std::pair{0, 100u}, std::pair{10, 0u}}) {
    ZKW_FieldPtclSys none = Field(places, fill);
    none.Restart();
    none.Advance(0.1f);
    EXPECT_TRUE(none.particles.empty());
  }
  // 300 percent of 10 places would be 30 particles.
  ZKW_FieldPtclSys over = Field(10, 300);
  over.Restart();
  EXPECT_EQ(over.particles.size(), 10u) << "never more than the places";
}

TEST_F(FieldSwarmTest, FieldFillsStopAtTheListLimit) {
  // More places than a list holds, nearly all taken by particles elsewhere: three more fit.
  ZKW_FieldPtclSys field = Field(int(kMaxParticlesPerList) + 10, 100);
  auto one = NewParticle({});
  // One particle repeated stands in for a nearly full list. It came from outside the field's
  // slots, so it takes up no place.
  field.particles.assign(kMaxParticlesPerList - 3, one);
  // A step of 0 fills without ageing anything. Of the limit + 10 places 3 are taken, which leaves
  // the limit + 7 free.
  field.Advance(0.0f);
  EXPECT_EQ(field.particles.size(), kMaxParticlesPerList);
  EXPECT_EQ(field.slots.FreeSlots().size(), kMaxParticlesPerList + 7);
}

TEST_F(FieldSwarmTest, FieldParticlesDriftInTheSectorAndLeaveTheirPlaceBehind) {
  ZKW_FieldPtclSys field = Field(4, 100);
  // Direction and speed are set before Restart, because the particles it creates are expected to
  // have them already.
  field.direction.SetValue(90);
  field.startSpeed.SetValue(20);
  field.Restart();
  for (const auto& p : field.particles) {
    EXPECT_NEAR(p->velocity.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p->velocity.y, -20.0f, 1e-4f) << "90 degrees: up the picture";
  }
  DS_SafePtr<RoutineParticle> kept;
  {
    ZKW_FieldPtclSys going = Field(4, 100);
    going.Restart();
    // Two references now: the field's list and this one, which outlives the field.
    kept = going.particles.front();
    EXPECT_EQ(kept.Count(), 2);
  }
  EXPECT_EQ(kept.Count(), 1) << "the field let go of its particles before its places";
}

// Runs a routine on a particle for `seconds` in steps of `dt`.
void Walk(InnerParticleRoutine& routine, RoutineParticle& p, float seconds, float dt) {
  for (float t = 0; t < seconds; t += dt)
    routine.Apply(dt, p);
}

TEST_F(FieldSwarmTest, ABrownianParticleTurnsBackIntoItsRegion) {
  ZKW_BrownAnimation swarm;
  swarm.region.rect.SetRect(100, 100, D3DXVECTOR3(50, 50, 0));
  swarm.walkSpeed.SetValue(25);         // 1.0
  swarm.changeRate.SetValue(0);         // 0.1 a second: no change within 5 s
  swarm.accelerationTime.SetValue(10);  // 0.22 s
  // The routine is given the addresses of the swarm's settings; the swarm is declared first and so
  // outlives it.
  IPR_Brownian walk(&swarm.region.rect, &swarm.walkSpeed, &swarm.changeRate,
                    &swarm.accelerationTime);
  // With no change due for 5 s, the 1 s walked below shows only the turn towards the region.
  EXPECT_GE(walk.timeToChange, 5.0f);
  const float speed = D3DXVec3Length(&walk.velocity);
  EXPECT_GE(speed, 75.0f);
  EXPECT_LE(speed, 100.0f);

  RoutineParticle p({400, 50, 0});
  // Starts far to the right of the region and heads further away, so the routine has to reverse
  // the velocity. The 0.25 s walked first just outlasts the acceleration time of 0.22 s.
  walk.velocity = {80, 0, 0};
  Walk(walk, p, 0.25f, 0.01f);
  EXPECT_LT(walk.velocity.x, -90.0f) << "turned within the acceleration time";
  Walk(walk, p, 0.75f, 0.01f);
  EXPECT_NEAR(walk.velocity.x, -100.0f, 0.5f) << "home at 100 units a second";
  EXPECT_NEAR(walk.velocity.y, 0.0f, 1e-3f);
  EXPECT_LT(p.position.x, 350.0f);

  // Inside again, a change takes a new walking velocity.
  RoutineParticle q({50, 50, 0});
  // Makes a change due at once. Starting from rest, the 0.3 s walk is long enough to reach the new
  // velocity, whose length must lie in the walking range of 75 to 100.
  walk.timeToChange = 0.0f;
  walk.velocity = {0, 0, 0};
  Walk(walk, q, 0.3f, 0.01f);
  const float walking = D3DXVec3Length(&walk.velocity);
  EXPECT_GE(walking, 75.0f - 1e-3f);
  EXPECT_LE(walking, 100.0f + 1e-3f);
}

TEST_F(FieldSwarmTest, SwarmsKeepTheirCountEvenWhenRestartedEmpty) {
  for (int kind : {0, 1}) {
    ZKW_BrownAnimation swarm;
    swarm.count.SetValue(7);
    swarm.region.rect.SetRect(100, 100, D3DXVECTOR3(50, 50, 0));
    swarm.timing.RawValue() = kind;
    AttachedKind<ZKW_BrownAnimation> a(swarm);
    EXPECT_EQ(a.kind->particles.size(), 7u) << "timeline kind " << kind;
    // Restarting must leave a full swarm behind, not an empty one waiting for its next step.
    a.kind->Restart();
    EXPECT_EQ(a.kind->particles.size(), 7u) << "timeline kind " << kind;
  }
  ZKW_Firefly fireflies;
  fireflies.count.SetValue(3);
  fireflies.timing.RawValue() = 2;
  AttachedKind<ZKW_Firefly> a(fireflies);
  EXPECT_EQ(a.kind->particles.size(), 3u);
  EXPECT_EQ(a.mech->batches.size(), 2u);

  ZKW_BrownAnimation crowd;
  crowd.count.SetValue(5);
  crowd.FillCount();
  crowd.count.SetValue(2);
  // Copying the pointer keeps the particle alive, so the comparison below cannot match a new
  // particle at a reused address.
  const auto second = *std::next(crowd.particles.begin());
  crowd.FillCount();
  ASSERT_EQ(crowd.particles.size(), 2u) << "dropped from the end";
  EXPECT_EQ(crowd.particles.back(), second);
  // A count far above the list limit is cut to that limit.
  crowd.count.SetValue(std::numeric_limits<unsigned>::max());
  crowd.FillCount();
  EXPECT_EQ(crowd.particles.size(), kMaxParticlesPerList);
}

TEST_F(FieldSwarmTest, TracesFollowTheirExpansion) {
  struct Case {
    unsigned expansion;
    float maxSpeed;
  } cases[] = {{50, 0.0f}, {100, 20.0f}};
  for (const Case& c : cases) {
    ZKW_ParticleTracer tracer;
    tracer.lifetime.SetValue(50);  // 0.5 s
    tracer.circleSize.SetValue(100);
    tracer.expansion.SetValue(c.expansion);
    // 500 x 0.2 = 100 a second gives 10 traces per firefly in a step of 0.1 s, so 20 for the two.
    tracer.counter.rate.SetValue(500);  // 100 a second
    RoutineParticleList fireflies = {NewParticle({10, 10, 0}), NewParticle({90, 10, 0})};
    // With a reach of 10 and a circle size of 100 percent, an own size of 0.5 makes this firefly's
    // circle 5 across, a radius of 2.5. The other firefly's circle has a radius of 5.
    fireflies.front()->ownSize = 0.5f;
    tracer.Update(10.0f, 0.1f, fireflies);
    ASSERT_EQ(tracer.traces.size(), 20u) << "one counter, asked for each firefly";
    for (const auto& trace : tracer.traces) {
      EXPECT_EQ(trace->ownOpacity, 0.0f);
      EXPECT_LE(D3DXVec3Length(&trace->velocity), c.maxSpeed + 1e-3f) << c.expansion;
      // Born within the circle (reach x size x own size across), then a step of 0.1 s.
      const float moved = c.maxSpeed * 0.1f + 1e-3f;
      const float first = std::hypot(trace->position.x - 10, trace->position.y - 10);
      const float second = std::hypot(trace->position.x - 90, trace->position.y - 10);
      // A trace doesn't tell which firefly it came from, so lying near either one is enough.
      EXPECT_TRUE(first <= 2.5f + moved || second <= 5.0f + moved) << c.expansion;
    }
  }
  ZKW_ParticleTracer none;
  none.counter.rate.SetValue(500);
  none.Update(10.0f, 0.1f, {NewParticle({})});
  EXPECT_TRUE(none.traces.empty()) << "a lifetime of 0 makes no traces";
}

// A wandering swarm, which makes its particles by count, and the fireflies' traces take their
// bytes from the slide's budget as the emitting systems do: past it, no more are made, and what
// they held goes back when they go.
TEST_F(FieldSwarmTest, SwarmsAndTracesTakeTheirBytesFromTheSlidesBudget) {
  const uint64_t kEach = kClassicParticleBytes;
  // Room for ten and a half particles: the odd half must not buy an eleventh.
  const LoweredSlideBudget slide(10 * kEach + kEach / 2);
  const std::shared_ptr<SlideBudget>& budget = slide.budget;
  {
    ZKW_BrownAnimation swarm;
    swarm.count.SetValue(100);
    swarm.FillCount();
    EXPECT_EQ(swarm.particles.size(), 10u);
    EXPECT_EQ(budget->Held(), 10 * kEach);
    ZKW_ParticleTracer tracer;
    tracer.lifetime.SetValue(50);
    tracer.circleSize.SetValue(100);
    tracer.counter.rate.SetValue(500);
    tracer.Update(10.0f, 0.1f, {NewParticle({10, 10, 0})});
    EXPECT_TRUE(tracer.traces.empty()) << "the swarm took the budget";
    // Shrinking the swarm from 10 to 4 gives back the bytes of 6 particles.
    swarm.count.SetValue(4);
    swarm.FillCount();
    EXPECT_EQ(budget->Held(), 4 * kEach);
    // Each firefly would get 10 traces, but only 6 fit in what is left, which brings the budget
    // back to ten particles held.
    tracer.Update(10.0f, 0.1f, {NewParticle({10, 10, 0}), NewParticle({90, 10, 0})});
    EXPECT_EQ(tracer.traces.size(), 6u) << "what the swarm left, for both fireflies";
    EXPECT_EQ(budget->Held(), 10 * kEach);
  }
  // The swarm and the tracer went out of scope with the block, and their bytes went with them.
  EXPECT_EQ(budget->Held(), 0u);
}

TEST_F(FieldSwarmTest, FirefliesReadThePictureBelowOncePerScreenGlow) {
  for (int traces = 0; traces < 3; ++traces) {
    for (int flies = 0; flies < 3; ++flies) {
      ZKW_Firefly firefly;
      firefly.tracer.look.glowMode.SetValue(traces);
      firefly.appearance.glowMode.SetValue(flies);
      // Only mode 2 needs the picture below. Traces and fireflies count separately, so the answer
      // runs from 0 to 2: with both in mode 2 it is 2, with one of them 1.
      EXPECT_EQ(firefly.NeedsTarget(), (traces == 2) + (flies == 2)) << traces << flies;
    }
  }
}

class FireflyPixelsTest : public ClassicRenderTest {};

TEST_F(FireflyPixelsTest, TracesLieBeneathTheFireflies) {
  ZKW_Firefly firefly;
  WhiteLook(firefly.appearance, DS_ImageFileLink(u"fly.png", 1), 6);
  firefly.appearance.colorSet.colors.RawValue() = {0x00FF00};  // green
  WhiteLook(firefly.tracer.look, DS_ImageFileLink(u"trace.png", 2), 20);
  firefly.tracer.look.colorSet.colors.RawValue() = {0x0000FF};  // red
  firefly.tracer.lifetime.SetValue(100);
  firefly.tracer.expansion.SetValue(50);  // traces stay where they are born
  firefly.count.SetValue(1);
  firefly.region.rect.SetRect(4, 4, D3DXVECTOR3(32, 32, 0));
  firefly.timing.RawValue() = 1;  // no pre-warm: the firefly stays in the region
  StartSlideOn(renderer_, 64, 64, 0xFF000000);
  RuntimeObjectList objects{DS_SafePtr<ZKW_RenderObj>(firefly.CreateRuntimeObject())};
  auto& mech = static_cast<ZKW_ParticleSystemMech&>(*objects.front());
  // The running object has its own copy of the description, so later settings have to go to this
  // one.
  auto& live = static_cast<ZKW_Firefly&>(*mech.ctrl);
  live.walkSpeed.SetValue(0);  // it stays where it is
  objects.front()->AdvanceTime(1.0f);
  objects.front()->AdvanceTime(1.1f);
  // Stops here if no trace was born, so that a missing trace is not mistaken for a wrong drawing
  // order.
  ASSERT_FALSE(live.tracer.traces.empty());
  Frame(renderer_, objects);
  const D3DXVECTOR3 at = live.particles.front()->position;
  const uint32_t middle = PixelAt(int(at.x), int(at.y));
  EXPECT_EQ(GreenOf(middle), 255) << "the firefly on top";
  EXPECT_EQ(RedOf(middle), 0);
  // 7 pixels out is past the firefly, whose size of 6 reaches 3 from its centre, but within a
  // trace of size 20, which reaches 10.
  const uint32_t beside = PixelAt(int(at.x) + 7, int(at.y));
  EXPECT_EQ(RedOf(beside), 255) << "its trace around it";
}

}  // namespace
}  // namespace classic_test
