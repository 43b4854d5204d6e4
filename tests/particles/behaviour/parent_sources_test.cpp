/*
 * Exercises the sources that make particles for a parent particle: a single point, a swarm, a
 * trail and a grid group. Each test builds a parent, calls SpawnForParent or Emit, and inspects
 * the particles returned; the point and trail tests also go on to UpdateParticles, which removes
 * dead ones from the source's own list. The last two tests cover saving and loading, including a
 * record that names a figure class nobody registered. The fixture registers the classes once,
 * before any of its tests run.
 */
#include <gtest/gtest.h>

#include <memory>

#include "behaviour_classes.h"
#include "geometry/figure/zkw_vfigure_rect.h"
#include "parent_particle.h"
#include "particles/behaviour/particle/oscillation_transforms.h"
#include "particles/behaviour/sources/parent_sources.h"
#include "particles/behaviour/sources/swarm_motion.h"
#include "platform/math/d3dx_math.h"
#include "record_bytes.h"

namespace {

using behaviour_test::Bytes;
using behaviour_test::ExpectRoundTrip;
using behaviour_test::ReadAs;
using behaviour_test::Saved;

class ParentSources : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterBehaviourTestClasses(); }
};

TEST_F(ParentSources, PointIsTiedToItsParent) {
  ZKW_PSGeometry_Point point;
  point.size.value.SetValue(100);
  ParticleHandle parent = ParentParticle();
  parent->floats[ParticleRecord::kLife] = 0.4f;
  parent->vectors[ParticleRecord::kDirection] = D3DXVECTOR3(0, -1, 0);
  const ParticleList made = point.SpawnForParent(parent);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_TRUE(made[0]->Has(ParticleRecord::kRelativeToParent));
  EXPECT_TRUE(made[0]->Has(ParticleRecord::kDiesWithParent));
  // Updating the particle copies the parent's life fraction, 0.4, instead of advancing a life of
  // its own by the 0.1 seconds.
  made[0]->Update(0.1f);
  EXPECT_FLOAT_EQ(made[0]->floats[ParticleRecord::kLife], 0.4f);
  // The flag alone changes nothing in the source. The next UpdateParticles notices the dead parent
  // and drops the particle from the list.
  parent->flags |= ParticleRecord::kDead;
  point.UpdateParticles(0.1f);
  EXPECT_TRUE(point.particles.empty()) << "dies with the parent";
}

TEST_F(ParentSources, SwarmFillsItsBoxAndTurnsBackIntoIt) {
  ZKW_PSGeometry_Swarm swarm;
  ParticleHandle parent = ParentParticle();
  EXPECT_TRUE(swarm.SpawnForParent(parent).empty()) << "count 0 makes nothing";

  swarm.count.SetValue(3);
  swarm.position.SetValue(D3DXVECTOR3(5, 6, 0));
  ParticleList made = swarm.SpawnForParent(parent);
  ASSERT_EQ(made.size(), 3u);
  for (const ParticleHandle& p : made) {
    EXPECT_FLOAT_EQ(p->Position().x, 5.0f) << "a box of 0 x 0 starts on the position";
    EXPECT_FLOAT_EQ(p->Position().y, 6.0f);
  }

  swarm.width.SetValue(100);
  swarm.height.SetValue(100);
  swarm.speed.SetValue(25);  // 1.0
  ParticleRecord& p = *made[0];
  // The swarm's motion is the last transform attached to a particle. The cast is checked before
  // use, so a change in the order of transforms fails here instead of crashing.
  auto* motion = dynamic_cast<PtclTr_Brownian*>(p.transforms.back().Get());
  ASSERT_NE(motion, nullptr);
  p.Position() = D3DXVECTOR3(200, 6, 0);  // far right of the box
  // Starts outside the box and moving further away, so the motion must first brake and then
  // reverse. A box 100 wide around x = 5 ends well short of 200.
  motion->velocity = D3DXVECTOR3(80, 0, 0);
  motion->retargetTime = 10.0f;
  motion->Apply(0.01f, &p);
  EXPECT_FALSE(motion->inside);
  EXPECT_LT(motion->acceleration.x, 0.0f) << "steers home";
  // Together with the first call this simulates 2.01 seconds, enough to turn a speed of 80 around
  // and bring the particle back past where it started.
  for (int i = 0; i < 200; ++i)
    motion->Apply(0.01f, &p);
  EXPECT_LT(p.Position().x, 200.0f);
  EXPECT_LT(motion->velocity.x, 0.0f);

  swarm.count.SetValue(4000000000u);
  EXPECT_LE(swarm.SpawnForParent(parent).size(), 131072u) << "stops at the ceiling";
}

TEST_F(ParentSources, TraceFollowsTheParentAndStartsNewPoints) {
  ZKW_PSGeometry_Trace trace;
  ParticleHandle parent = ParentParticle();
  // The speed is 5, so the unit direction expected of a trail point is (0.6, 0.8, 0).
  parent->Velocity() = D3DXVECTOR3(3, 4, 0);
  // Emit returns only the points it has just made, while the source's own list keeps the whole
  // trail. With fewer than two points a call always adds one, however little the parent has moved.
  EXPECT_EQ(trace.Emit(0.1f, &parent).size(), 1u);
  parent->Position() = D3DXVECTOR3(2, 0, 0);
  EXPECT_EQ(trace.Emit(0.1f, &parent).size(), 1u);
  ASSERT_EQ(trace.particles.size(), 2u);
  EXPECT_FLOAT_EQ(trace.particles[0]->presetCell[0], 0.0f);
  EXPECT_FLOAT_EQ(trace.particles[1]->presetCell[0], 0.0f) << "under two points: distance 0";

  // Closer than 10 to the point before the last: the last point follows.
  parent->Position() = D3DXVECTOR3(6, 0, 0);
  // The distance is measured from the first point at x = 0, not from the last one at x = 2. It is
  // 6, so no point is added; the last point moves to the parent and takes on the new distance and
  // direction.
  EXPECT_TRUE(trace.Emit(0.1f, &parent).empty());
  EXPECT_FLOAT_EQ(trace.particles[1]->Position().x, 6.0f);
  EXPECT_FLOAT_EQ(trace.particles[1]->presetCell[0], 6.0f);
  EXPECT_NEAR(trace.particles[1]->vectors[ParticleRecord::kDirection].x, 0.6f, 1e-5f);
  // 12 units away: a new point.
  parent->Position() = D3DXVECTOR3(12, 0, 0);
  EXPECT_EQ(trace.Emit(0.1f, &parent).size(), 1u);
  EXPECT_FLOAT_EQ(trace.particles[2]->presetCell[0], 12.0f);
  // A single step of 2.5 seconds outlasts the whole life of every point, including the one just
  // made.
  trace.UpdateParticles(2.5f);
  EXPECT_TRUE(trace.particles.empty()) << "trail points live 2 seconds";
}

TEST_F(ParentSources, GroupSpreadsPhasesAndFillsTheGrid) {
  ZKW_PSSource_Group group;
  auto rect = std::make_unique<ZKW_VFigure_Rect>();
  rect->width.SetValue(40);
  rect->height.SetValue(30);
  // The group takes over the figure here, so its size has to be set before the pointer is moved
  // away.
  group.figure.SetFigure(DS_SafePtr<ZKW_VFigure>(std::move(rect)), nullptr);
  ParticleHandle parent = ParentParticle();
  EXPECT_TRUE(group.SpawnForParent(parent).empty()) << "no rows";

  group.rows.SetValue(3);
  group.columns.SetValue(4);
  group.rowPhase.SetValue(90);
  const ParticleList made = group.SpawnForParent(parent);
  ASSERT_EQ(made.size(), 12u);
  // The 90 degrees are divided by the number of rows: 90 * row / 3 gives 0, 30 and 60 degrees, in
  // radians here. The last row stops short of the full 90.
  const float rowPhases[] = {0.0f, 0.5236f, 1.0472f};
  for (unsigned i = 0; i < 12; ++i) {
    // The oscillator is the third transform attached to each particle, and the index depends on
    // that order.
    auto* o = dynamic_cast<PtclTr_Oscilator*>(made[i]->transforms[2].Get());
    ASSERT_NE(o, nullptr);
    // Particles come row by row, so with four columns i / 4 is the row. Particles 4 to 7, for
    // example, share the phase of row 1.
    EXPECT_NEAR(o->harmonic.phase, rowPhases[i / 4], 1e-4f) << i;
    D3DXVECTOR3 cell;
    group.figure.Figure()->GridPoint(&cell, i, 3, 4);
    EXPECT_FLOAT_EQ(made[i]->Position().x, cell.x) << i;
    EXPECT_FLOAT_EQ(made[i]->Position().y, cell.y) << i;
    EXPECT_TRUE(made[i]->Has(ParticleRecord::kDiesWithParent));
  }
}

TEST_F(ParentSources, RecordsRoundTrip) {
  ZKW_PSGeometry_Point point;
  point.name = u"p";
  ExpectRoundTrip<ZKW_PSGeometry_Point>(point);
  ZKW_PSGeometry_Trace trace;
  trace.size.value.SetValue(50);
  ExpectRoundTrip<ZKW_PSGeometry_Trace>(trace);
  ZKW_PSGeometry_Swarm swarm;
  // Each field gets a different number, so one read into another's place would not match.
  swarm.count.SetValue(12);
  swarm.speed.SetValue(3);
  swarm.retargetRate.SetValue(4);
  swarm.travelTime.SetValue(5);
  swarm.width.SetValue(6);
  swarm.height.SetValue(7);
  ExpectRoundTrip<ZKW_PSGeometry_Swarm>(swarm);
  ZKW_PSSource_Group group;
  group.rows.SetValue(2);
  group.columns.SetValue(3);
  group.randomPlacement.SetValue(1);
  group.rowPhase.SetValue(45);
  group.columnPhase.SetValue(15);
  ExpectRoundTrip<ZKW_PSSource_Group>(group);
}

TEST_F(ParentSources, GroupWithAnUnknownFigureKeepsItsFigure) {
  ZKW_PSSource_Group group;
  group.rows.SetValue(1);
  group.columns.SetValue(2);
  // Builds the record by hand, because a normal save could not name an unregistered class. After
  // the header come rows, columns, random placement and the two phases, and at the end a figure
  // header with no body behind it.
  const std::vector<uint8_t> bytes = Bytes([&](DS_IOF_Archive& a) {
    WriteRecordHeader(a, u"ZKW_PSSource_Group", 1);
    a.io().WriteUInt32(1);
    a.io().WriteUInt32(2);
    a.io().WriteInt32(0);
    a.io().WriteUInt32(0);
    a.io().WriteUInt32(0);
    WriteRecordHeader(a, u"ZKW_PtclSys_Source", 1);
    WriteRecordHeader(a, u"ZKW_VFigure_Unheard", 1);
  });
  bool whole = false;
  auto read = ReadAs<ZKW_PSSource_Group>(bytes, &whole);
  ASSERT_NE(read, nullptr);
  // The figure the group was constructed with must survive the failed lookup. Spawning then still
  // works and gives 1 * 2 particles.
  ASSERT_NE(read->figure.Figure(), nullptr);
  EXPECT_EQ(read->SpawnForParent(ParentParticle()).size(), 2u);
}

}  // namespace
