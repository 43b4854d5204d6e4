/*
 * Tests the particle emitters: how many particles a step releases, where and how fast they start,
 * how they change on Update, and how their records read back in current and older versions. The
 * emission tests set up an emitter, pass a parent particle to Emit and look at the particles
 * returned, often after Update(0), which runs the particle's transforms without letting time pass.
 * The record tests join an emitter kind's own fields, which come first, to the common emitter
 * part. Reading by class name needs the registration done in the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "behaviour_classes.h"
#include "core/crt_rand.h"
#include "core/math/random_direction.h"
#include "geometry/figure/zkw_vfigure_rect.h"
#include "geometry/figure/zkw_vfigure_sector.h"
#include "parent_particle.h"
#include "particles/behaviour/particle/stream_transforms.h"
#include "particles/behaviour/sources/emitter_kinds.h"
#include "platform/math/d3dx_math.h"
#include "record_bytes.h"

namespace {

using behaviour_test::Bytes;
using behaviour_test::ExpectRoundTrip;
using behaviour_test::ReadAs;
using behaviour_test::Saved;

class Emitters : public ::testing::Test {
 protected:
  // The record tests find classes by name, so registration has to come before them; once for the
  // suite is enough.
  static void SetUpTestSuite() { RegisterBehaviourTestClasses(); }
};

// The emitter part of `emitter`'s record.
std::vector<uint8_t> EmitterPart(const ZKW_PSGeometry_Emitter& emitter) {
  // The qualified call bypasses the virtual Save, so only the common part is written, without the
  // record header and fields of the derived kind.
  return Bytes([&](DS_IOF_Archive& a) { emitter.ZKW_PSGeometry_Emitter::Save(a); });
}

// Joins a kind's hand-written fields to an emitter part in the order in which a record holds them.
// `head` is a copy, so the caller's bytes stay as they are.
std::vector<uint8_t> Concat(std::vector<uint8_t> head, const std::vector<uint8_t>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST_F(Emitters, EmitCountFollowsTheSchedule) {
  ZKW_PSGeomEmit_Sector e;  // count 5, duration 1, pause 0, delay 0
  // Count 5 over a second in steps of 0.1 (ages on a decimal grid): one in every second step,
  // never two.
  int total = 0;
  for (int i = 0; i < 10; ++i) {
    // The age is computed from i on each pass instead of being summed up, so rounding errors do
    // not pile up. The spacing is 1 / 5 = 0.2, twice the step.
    const int n = e.EmitCount(0.1f, static_cast<float>(i) / 10.0f);
    EXPECT_LE(n, 1) << i;
    total += n;
  }
  EXPECT_EQ(total, 5);

  // With count 4 and duration 1 the particles are 0.25 apart. A pause of 1 makes the cycle 2
  // seconds long, so windows open at 0, 2, 4 and so on. The step from 0.5 to 0.75 has a particle
  // time at both ends but counts one, so that two neighbouring steps do not both release the
  // particle on their common border.
  const struct {
    float delay, pause, dt, t;
    int count;
  } cases[] = {
      {0.5f, 0, 0.3f, 0.1f, 0},   // younger than the delay
      {0.5f, 0, 0.25f, 0.5f, 1},  // the first window starts at the delay
      {0, 1, 0.5f, 1.2f, 0},      // the pause of every second second
      {0, 1, 0.5f, 2.1f, 2},      // 2.1 to 2.6: the particles at 2.25 and 2.5
      {0, 1, 0.9f, 2.6f, 2},      // a step over the window's end stops at it: 2.75 and 3
      {0, 0, -1, 0.5f, 0},        // a negative step
  };
  e.count.SetValue(4);  // spacing 0.25
  for (const auto& c : cases) {
    e.delay.SetValue(c.delay);
    e.pause.SetValue(c.pause);
    EXPECT_EQ(e.EmitCount(c.dt, c.t), c.count) << c.delay << " " << c.pause << " " << c.t;
  }
  // The pause is already 0 from the last case, so only the delay needs clearing here.
  e.delay.SetValue(0);
  // With no duration there is no spacing between particles to work out, and the answer has to be
  // 0. A count of 0, tested next, is the same kind of edge.
  e.duration.SetValue(0);
  EXPECT_EQ(e.EmitCount(0.5f, 0.2f), 0) << "an empty window releases nothing";
  e.duration.SetValue(1);
  e.count.SetValue(0);
  EXPECT_EQ(e.EmitCount(0.5f, 0.2f), 0);
  // This count fits into 32 bits but would ask for four billion particles in one step; the ceiling
  // keeps a bad record from using up the memory.
  e.count.SetValue(4000000000u);
  EXPECT_LE(e.EmitCount(1.0f, 0.0f), 131072) << "a count from a file stops at the ceiling";
}

TEST_F(Emitters, SectorEmitterDrawsInOrderAndMovesUnderGravity) {
  ZKW_PSGeomEmit_Sector e;
  // 90 with a spread of 20 means 90 plus or minus 10, hence the limits 80 and 100 in the expected
  // direction below.
  e.sector.SetValue(90);
  e.sector.spread.SetValue(20);
  e.speed.value.SetValue(10);
  e.forces.gravityMode.SetValue(1);
  e.forces.gravity.SetValue(10);
  e.position.SetValue(D3DXVECTOR3(1, 2, 0));
  ParticleHandle parent = ParentParticle(0.05f);
  parent->Position() = D3DXVECTOR3(100, 0, 0);

  // Seeded after the parent is made, so that only the draws made in Emit count.
  crt_srand(5);
  // The step of 0.2 equals the default spacing of five particles a second, so exactly one is
  // released.
  const ParticleList made = e.Emit(0.2f, &parent);
  ASSERT_EQ(made.size(), 1u);
  ASSERT_EQ(e.particles.size(), 1u);

  // The draws: the particle's two numbers, the standard transforms (2 for the cell, 8 for the
  // oscillators, 3 for the spin), then the direction (the figure's point and the speed follow).
  crt_srand(5);
  // Skips the 2 + 2 + 8 + 3 = 15 draws that come before the direction. A new draw in the standard
  // transforms changes this number.
  for (int i = 0; i < 15; ++i)
    crt_rand();
  D3DXVECTOR3 direction;
  RandomDirection2D(&direction, 1.0f, 80.0f, 100.0f);
  const float speed = 10.0f;  // no spread: the full speed whatever the number
  const D3DXVECTOR3 v = made[0]->Velocity();
  EXPECT_NEAR(v.x, direction.x * speed, 1e-4f);
  EXPECT_NEAR(v.y, direction.y * speed, 1e-4f);
  // The particle is not attached, so the parent's place is added once at birth: 100 + 1 = 101 and
  // 0 + 2 = 2.
  EXPECT_NEAR(made[0]->Position().x, 101.0f, 1e-4f) << "the parent's anchor plus the position";
  EXPECT_NEAR(made[0]->Position().y, 2.0f, 1e-4f);

  // Gravity 10 adds 50 to the y acceleration of the frame.
  made[0]->Update(0.0f);
  EXPECT_NEAR(made[0]->vectors[ParticleRecord::kAcceleration].y, 50.0f, 1e-3f);
}

TEST_F(Emitters, EnvelopesGiveConstantFactorsAtTheParentsLife) {
  ZKW_PSGeomEmit_Point e;
  e.size.value.SetValue(100);
  // The factor climbs from 0 to 1 over the first 20 percent of the parent's life, stays at 1 until
  // 80 percent and falls back to 0 at the end. Life 0.1 is halfway up and 0.9 halfway down, so
  // both give 0.5.
  e.sizeEnvelope.values[1].SetValue(20);
  e.sizeEnvelope.values[2].SetValue(80);
  e.sizeEnvelope.values[4].SetValue(0);
  e.sizeEnvelope.values[5].SetValue(0);
  const float lives[] = {0.0f, 0.1f, 0.5f, 0.9f, 1.0f};
  const float factors[] = {0.0f, 0.5f, 1.0f, 0.5f, 0.0f};
  for (int i = 0; i < 5; ++i) {
    ParticleHandle parent = ParentParticle(0.1f, lives[i]);
    const ParticleList made = e.Emit(0.2f, &parent);
    ASSERT_EQ(made.size(), 1u);
    // Update runs after this change, so a particle that looked up its parent's life again would
    // get 1 for each of the five lives.
    parent->floats[ParticleRecord::kLife] = 0.5f;  // later changes of the parent do not count
    made[0]->Update(0.0f);
    EXPECT_NEAR(made[0]->floats[ParticleRecord::kScale], factors[i], 1e-5f) << lives[i];
  }
}

TEST_F(Emitters, AttachedParticlesStartAtThePositionInTheParentsSpace) {
  ZKW_PSGeomEmit_Point e;
  e.attached.SetValue(1);
  e.position.SetValue(D3DXVECTOR3(3, 0, 0));
  ParticleHandle parent = ParentParticle(0.1f);
  parent->Position() = D3DXVECTOR3(50, 50, 0);
  const ParticleList made = e.Emit(0.2f, &parent);
  ASSERT_EQ(made.size(), 1u);
  // The flag and the parent pointer go together: the flag says that the position is relative, the
  // pointer to what.
  EXPECT_TRUE(made[0]->Has(ParticleRecord::kRelativeToParent));
  EXPECT_EQ(made[0]->Parent(), parent.Get());
  // 3 and not 53: the parent's place is left out of the stored position, since adding it here as
  // well would count it twice.
  EXPECT_NEAR(made[0]->Position().x, 3.0f, 1e-5f);
}

TEST_F(Emitters, StreamWithoutLengthHasNoPerspective) {
  ZKW_PSGeomEmit_Stream e;
  e.perspective.SetValue(1);
  e.speed.value.SetValue(20);
  // Start and end are the same point, so the stream has neither a direction nor a length to divide
  // by. The particle must still get a scale of 1 and its full speed of 20, not NaN.
  e.start.SetValue(D3DXVECTOR3(5, 5, 0));
  e.end.SetValue(D3DXVECTOR3(5, 5, 0));
  ParticleHandle parent = ParentParticle(0.1f);
  const ParticleList made = e.Emit(0.2f, &parent);
  ASSERT_EQ(made.size(), 1u);
  e.size.value.SetValue(100);
  made[0]->Update(0.0f);
  EXPECT_FLOAT_EQ(made[0]->floats[ParticleRecord::kScale], 1.0f);
  EXPECT_NEAR(D3DXVec3Length(&made[0]->Velocity()), 20.0f, 1e-3f);
}

TEST_F(Emitters, FieldWithoutTiltHasNoPerspective) {
  ZKW_PSGeomEmit_Field e;
  // No tilt is set, so the perspective has nothing to work with and the scale has to stay at 1.
  e.width.SetValue(100);
  e.depth.SetValue(50);
  e.size.value.SetValue(100);
  ParticleHandle parent = ParentParticle(0.1f);
  const ParticleList made = e.Emit(0.2f, &parent);
  ASSERT_EQ(made.size(), 1u);
  // After Emit the velocity holds the particle's place on the field as fractions, not a speed. It
  // is copied here, before Update turns it into a position: x is 100 times the first fraction, y
  // 50 times the second.
  const D3DXVECTOR3 uv = made[0]->Velocity();
  made[0]->Update(0.0f);
  EXPECT_FLOAT_EQ(made[0]->floats[ParticleRecord::kScale], 1.0f);
  EXPECT_NEAR(made[0]->Position().x, 100.0f * uv.x, 1e-3f);
  EXPECT_NEAR(made[0]->Position().y, 50.0f * uv.y, 1e-3f);
}

TEST_F(Emitters, CircularParticlesCircleTheirBirthPoint) {
  ZKW_PSGeomEmit_Circular e;
  e.speed.value.SetValue(90);  // degrees per second
  auto rect = std::make_unique<ZKW_VFigure_Rect>();
  // The width spreads the birth points away from the centre, which gives the particle a circle to
  // run on.
  rect->width.SetValue(20);
  e.figure.SetFigure(DS_SafePtr<ZKW_VFigure>(std::move(rect)), nullptr);
  ParticleHandle parent = ParentParticle(0.1f);
  const ParticleList made = e.Emit(0.2f, &parent);
  ASSERT_EQ(made.size(), 1u);
  const float radius = D3DXVec3Length(&made[0]->Position());
  // One second at 90 degrees per second is a quarter circle. A straight move along the tangent
  // would lengthen the distance measured below.
  made[0]->Update(1.0f);
  EXPECT_NEAR(D3DXVec3Length(&made[0]->Position()), radius, 1e-3f);
}

TEST_F(Emitters, EveryKindRoundTrips) {
  ZKW_PSGeomEmit_Point point;
  // The values here and below are set away from zero so that a field missing from Save or from
  // reading can show.
  point.figureSpin.SetValue(1);
  point.reverse.SetValue(1);
  point.forces.dragMode.SetValue(2);
  point.count.SetValue(9);
  point.lifetime.SetValue(3.5f);
  ExpectRoundTrip<ZKW_PSGeomEmit_Point>(point);
  ZKW_PSGeomEmit_Circular circular;
  circular.radialSpeed.value.SetValue(40);
  circular.radialMode.SetValue(1);
  ExpectRoundTrip<ZKW_PSGeomEmit_Circular>(circular);
  ZKW_PSGeomEmit_Sector sector;
  sector.sector.SetValue(45);
  sector.sector.spread.SetValue(30);
  ExpectRoundTrip<ZKW_PSGeomEmit_Sector>(sector);
  ZKW_PSGeomEmit_Rect rect;
  rect.directionFromFigure.SetValue(1);
  // A figure of another class than the rectangle shows that the nested object's class is kept in
  // the record along with its radius.
  auto figure = std::make_unique<ZKW_VFigure_Sector>();
  figure->radius.SetValue(30);
  rect.figure.SetFigure(DS_SafePtr<ZKW_VFigure>(std::move(figure)), nullptr);
  ExpectRoundTrip<ZKW_PSGeomEmit_Rect>(rect);
  ZKW_PSGeomEmit_Field field;
  field.tilt.SetValue(30);
  field.width.SetValue(7);
  ExpectRoundTrip<ZKW_PSGeomEmit_Field>(field);
  ZKW_PSGeomEmit_Stream stream;
  stream.end.SetValue(D3DXVECTOR3(1, 2, 3));
  stream.firstEdge.SetValue(10);
  stream.perspective.SetValue(1);
  ExpectRoundTrip<ZKW_PSGeomEmit_Stream>(stream);
}

TEST_F(Emitters, OlderVersionsRead) {
  ZKW_PSGeomEmit_Point base;
  base.count.SetValue(7);
  // `part` is the emitter part as written today and `part1` the same part in version 1. Each
  // record below joins one of them to old fields of its kind, so the two version numbers vary
  // independently.
  const std::vector<uint8_t> part = EmitterPart(base);
  bool whole = false;
  // An emitter part of version 1: no figure.
  std::vector<uint8_t> part1 = Bytes([&](DS_IOF_Archive& a) {
    WriteRecordHeader(a, u"ZKW_PSGeometry_Emitter", 1);
    a.io().WriteFloat(2.0f);
    // The count. Its value 3 differs from the 7 in `part`, so the checks below can tell which part
    // was read.
    a.io().WriteUInt32(3);
    a.io().WriteFloat(1.0f);
    a.io().WriteFloat(0.0f);
    a.io().WriteFloat(0.0f);
    a.io().WriteUInt32(0);
    a.io().WriteUInt32(0);
    a.io().WriteInt32(0);
    // The geometry base closes the emitter part and is written in its current version.
    base.ZKW_PtclSys_Geometry::Save(a);
  });

  // Point 1: a sector figure first, no reverse flag.
  auto point1 =
      ReadAs<ZKW_PSGeomEmit_Point>(Concat(Bytes([](DS_IOF_Archive& a) {
                                            WriteRecordHeader(a, u"ZKW_PSGeomEmit_Point", 1);
                                            // In version 1 the sector's three numbers stand ahead
                                            // of the spin mode; the third, 25, is the radius
                                            // checked below.
                                            a.io().WriteUInt32(90);
                                            a.io().WriteUInt32(40);
                                            a.io().WriteUInt32(25);
                                            a.io().WriteInt32(1);
                                            WriteForcesPrm(a, ForcesPrm());
                                          }),
                                          part1),
                                   &whole);
  ASSERT_NE(point1, nullptr);
  // `whole` guards the layout: one field too many or too few for the version leaves bytes over or
  // runs past the end.
  EXPECT_TRUE(whole);
  auto* sectorFigure = dynamic_cast<ZKW_VFigure_Sector*>(point1->figure.Figure());
  // Version 1 of the emitter part has no figure, so this one can only come from the numbers in the
  // point's own fields, and reading the emitter part afterwards must not replace it.
  ASSERT_NE(sectorFigure, nullptr);
  EXPECT_EQ(sectorFigure->radius.Value(), 25u);
  EXPECT_EQ(point1->figureSpin.Value(), 1);
  // The flag is not in the record and keeps its default of 0.
  EXPECT_EQ(point1->reverse.Value(), 0);
  EXPECT_EQ(point1->count.Value(), 3u);

  // Point 2: no sector, no reverse flag.
  auto point2 =
      ReadAs<ZKW_PSGeomEmit_Point>(Concat(Bytes([](DS_IOF_Archive& a) {
                                            WriteRecordHeader(a, u"ZKW_PSGeomEmit_Point", 2);
                                            // From version 2 the spin mode comes straight after
                                            // the header; the figure is now read with the emitter
                                            // part.
                                            a.io().WriteInt32(0);
                                            WriteForcesPrm(a, ForcesPrm());
                                          }),
                                          part),
                                   &whole);
  ASSERT_NE(point2, nullptr);
  EXPECT_TRUE(whole);

  // Rect 1: width and height first become the rectangle; no direction flag.
  auto rect1 = ReadAs<ZKW_PSGeomEmit_Rect>(Concat(Bytes([](DS_IOF_Archive& a) {
                                                    WriteRecordHeader(a, u"ZKW_PSGeomEmit_Rect", 1);
                                                    // Width 40 and height 30 come before the sector's
                                                    // angle 90 and its spread 10. Version 2 below starts
                                                    // with the angle, so reading it in this layout would
                                                    // take 90 and 10 for a size.
                                                    a.io().WriteUInt32(40);
                                                    a.io().WriteUInt32(30);
                                                    a.io().WriteUInt32(90);
                                                    a.io().WriteUInt32(10);
                                                    WriteForcesPrm(a, ForcesPrm());
                                                  }),
                                                  part1),
                                           &whole);
  ASSERT_NE(rect1, nullptr);
  EXPECT_TRUE(whole);
  auto* rectFigure = dynamic_cast<ZKW_VFigure_Rect*>(rect1->figure.Figure());
  ASSERT_NE(rectFigure, nullptr);
  EXPECT_EQ(rectFigure->width.Value(), 40u);
  EXPECT_EQ(rectFigure->height.Value(), 30u);
  EXPECT_EQ(rect1->sector.Value(), 90u);

  // Rect 2: no direction flag.
  auto rect2 = ReadAs<ZKW_PSGeomEmit_Rect>(Concat(Bytes([](DS_IOF_Archive& a) {
                                                    WriteRecordHeader(a, u"ZKW_PSGeomEmit_Rect", 2);
                                                    a.io().WriteUInt32(90);
                                                    a.io().WriteUInt32(10);
                                                    WriteForcesPrm(a, ForcesPrm());
                                                  }),
                                                  part),
                                           &whole);
  ASSERT_NE(rect2, nullptr);
  EXPECT_TRUE(whole);
  // Nothing in the record sets the flag, so it has to be 0 and old records keep their former
  // behaviour.
  EXPECT_EQ(rect2->directionFromFigure.Value(), 0);

  // Circular 1: the rotation mode only.
  auto circular1 =
      ReadAs<ZKW_PSGeomEmit_Circular>(Concat(Bytes([](DS_IOF_Archive& a) {
                                               WriteRecordHeader(a, u"ZKW_PSGeomEmit_Circular", 1);
                                               // The single field of version 1. The radial speed
                                               // came later and has to stay at 0, so that old
                                               // particles neither drift in nor out.
                                               a.io().WriteInt32(2);
                                             }),
                                             part),
                                      &whole);
  ASSERT_NE(circular1, nullptr);
  EXPECT_TRUE(whole);
  EXPECT_EQ(circular1->rotationMode.Value(), 2);
  EXPECT_EQ(circular1->radialSpeed.value.Value(), 0u);

  // The default rectangle stays.
  auto sector1 =
      ReadAs<ZKW_PSGeomEmit_Sector>(Concat(Bytes([](DS_IOF_Archive& a) {
                                             // A version 2 record around a version 1 emitter part:
                                             // neither holds a figure, so the rectangle made by
                                             // the constructor has to survive the reading.
                                             WriteRecordHeader(a, u"ZKW_PSGeomEmit_Sector", 2);
                                             a.io().WriteUInt32(0);
                                             a.io().WriteUInt32(0);
                                             WriteForcesPrm(a, ForcesPrm());
                                           }),
                                           part1),
                                    &whole);
  ASSERT_NE(sector1, nullptr);
  EXPECT_TRUE(whole);
  EXPECT_NE(dynamic_cast<ZKW_VFigure_Rect*>(sector1->figure.Figure()), nullptr);
  EXPECT_EQ(sector1->count.Value(), 3u);
}

}  // namespace
