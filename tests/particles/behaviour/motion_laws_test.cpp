/*
 * Tests the motion laws, which give a new particle its position, direction and velocity, or attach
 * a transform that moves it later. ApplyToParticle takes the particle and a shape that may be
 * null; the laws that depend on a shape then do nothing. Many results are random, so the tests
 * seed the C runtime generator, and some replay its draws in the same order to predict the
 * outcome. The number and order of draws are therefore part of what is tested. The closing tests
 * save each law and read records in older layouts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "behaviour_classes.h"
#include "core/crt_rand.h"
#include "geometry/shape/zkw_vgeom2d_rect.h"
#include "particles/behaviour/laws/centred_laws.h"
#include "particles/behaviour/laws/motion_law.h"
#include "particles/behaviour/particle/motion_transforms.h"
#include "particles/behaviour/particle/process_clock.h"
#include "particles/behaviour/physics/emitting_physics.h"
#include "platform/math/d3dx_math.h"
#include "record_bytes.h"

namespace {

using behaviour_test::Bytes;
using behaviour_test::ExpectRoundTrip;
using behaviour_test::ReadAs;
using behaviour_test::Saved;

class MotionLaws : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterBehaviourTestClasses(); }
  // Each test starts from the same seed, so its random results repeat from run to run and don't
  // depend on which tests ran before.
  void SetUp() override { crt_srand(7); }
};

// Degrees in one radian.
constexpr float kDegrees = 57.29578f;

TEST_F(MotionLaws, VectorShootsAlongItsDirection) {
  ZKW_PtclSysMLaw_Vector law;
  law.direction.SetValue(90);
  ParticleRecord p;
  law.ApplyToParticle(&p, nullptr);
  EXPECT_NEAR(p.vectors[ParticleRecord::kDirection].x, 0.0f, 1e-6f);
  // Directions are in degrees and y is negated: 90 points to -y and 270 to +y.
  EXPECT_FLOAT_EQ(p.vectors[ParticleRecord::kDirection].y, -1.0f);
  EXPECT_NEAR(p.Velocity().y, -100.0f, 1e-4f);

  law.spread.SetValue(60);
  // Both start outside the arc, on the far side, so the first draw replaces them.
  float lowest = 0.0f, highest = -180.0f;
  for (int i = 0; i < 500; ++i) {
    ParticleRecord q;
    law.ApplyToParticle(&q, nullptr);
    const D3DXVECTOR3& d = q.vectors[ParticleRecord::kDirection];
    const float angle = std::atan2(d.y, d.x) * kDegrees;
    lowest = std::min(lowest, angle);
    highest = std::max(highest, angle);
  }
  // A spread of 60 is centred on the direction, 30 to each side of -90, which gives -120 to -60.
  // The small excess allows for rounding.
  EXPECT_GE(lowest, -120.001f);
  EXPECT_LE(highest, -59.999f);
  // Staying inside the arc isn't enough, since a constant angle would pass that. The 500 draws
  // must also come within 5 degrees of both ends.
  EXPECT_LT(lowest, -115.0f) << "the arc is used to its ends";
  EXPECT_GT(highest, -65.0f);
}

TEST_F(MotionLaws, AFigureSourceDrawsInItsOrder) {
  ZKW_PtclSysPhys_SourceFig source;
  source.SetGeometry(CreateVGeom2DByName("ZKW_VGeom2D_Rect"));
  auto law = std::make_unique<ZKW_PtclSysMLaw_Vector>();
  law->spread.SetValue(60);
  law->speed.spread.SetValue(50);
  source.law = DS_SafePtr<ZKW_PtclSys_MotionLaw>(std::move(law));
  ParticleRecord p;  // its Reset draws too
  // Seeded after the record is made, because the draws in its Reset would otherwise shift the
  // sequence.
  crt_srand(42);
  source.InitNewParticle(&p);

  crt_srand(42);
  // The replay has to match the source draw for draw: two for the point in the shape, one for the
  // angle, one for the speed. Values in braces are evaluated from left to right, so the first draw
  // is uv[0].
  float uv[2] = {crt_rand_unit(), crt_rand_unit()};
  D3DXVECTOR3 at;
  ASSERT_TRUE(source.GetGeometry()->PointAt(uv, &at, nullptr));
  const float r1 = crt_rand_unit(), r2 = crt_rand_unit();
  const float angle = -(60.0f * (r1 - 0.5f)) / kDegrees;
  // A speed spread of 50 only lowers the speed: the result lies between 50 and 100 and never above
  // the set value.
  const float speed = 100.0f * (0.5f + 0.5f * r2);
  EXPECT_EQ(p.Position(), at);
  EXPECT_NEAR(p.Velocity().x, speed * std::cos(angle), 1e-3f);
  EXPECT_NEAR(p.Velocity().y, speed * std::sin(angle), 1e-3f);
}

TEST_F(MotionLaws, RadialAimsAwayFromTheCentre) {
  ZKW_PtclSysMLaw_Radial law;
  {
    SCOPED_TRACE("at the exact centre: a random direction at full speed");
    ParticleRecord p;
    // There is no outward direction at the centre itself, as the offset has no length to divide
    // by. The law must still give a unit direction and the full speed.
    law.ApplyToParticle(&p, nullptr);
    EXPECT_NEAR(D3DXVec3Length(&p.vectors[ParticleRecord::kDirection]), 1.0f, 1e-5f);
    EXPECT_NEAR(D3DXVec3Length(&p.Velocity()), 50.0f, 1e-3f);
  }
  {
    SCOPED_TRACE("at the exact centre of a shape: the shape's random direction");
    // A rectangle without width or height puts its random points on its centre, which forces the
    // special case with a shape present.
    auto dot = std::make_unique<ZKW_VGeom2D_Rect>();
    dot->width.RawValue() = 0;
    dot->height.RawValue() = 0;
    dot->position.RawValue() = D3DXVECTOR3(5, 6, 0);
    ParticleRecord p;
    crt_srand(11);
    law.ApplyToParticle(&p, dot.get());
    EXPECT_EQ(p.Position(), D3DXVECTOR3(5, 6, 0));
    crt_srand(11);
    // The law has used two draws for the point by the time it asks for a direction, so the replay
    // discards two before it does the same.
    crt_rand();
    crt_rand();  // the shape's random point
    D3DXVECTOR3 expected;
    dot->RandomDirection(&expected);
    EXPECT_NEAR(p.vectors[ParticleRecord::kDirection].x, expected.x, 1e-5f);
    EXPECT_NEAR(p.vectors[ParticleRecord::kDirection].y, expected.y, 1e-5f);
    EXPECT_NEAR(D3DXVec3Length(&p.Velocity()), 50.0f, 1e-3f);
  }
  const auto rect = CreateVGeom2DByName("ZKW_VGeom2D_Rect");
  D3DXVECTOR3 centre;
  rect->GetCenter(&centre);
  int inwards = 0;
  // Mode 2 sends particles inwards or outwards with even chances.
  law.mode.RawValue() = 2;
  for (int i = 0; i < 1000; ++i) {
    ParticleRecord p;
    law.ApplyToParticle(&p, rect.get());
    const D3DXVECTOR3 out = p.Position() - centre;
    // A negative dot product of the offset from the centre and the velocity means that the
    // particle heads inwards.
    if (D3DXVec3Dot(&out, &p.Velocity()) < 0.0f) ++inwards;
  }
  // About 500 of 1000 are expected with a standard deviation near 16, so the bounds are loose
  // enough for a fair draw and still catch a bias.
  EXPECT_GT(inwards, 400);
  EXPECT_LT(inwards, 600);
}

TEST_F(MotionLaws, LawsWithoutAShapeLeaveTheParticle) {
  ZKW_PtclSysMLaw_Normal normal;
  ZKW_PtclSysMLaw_Loop loop;
  for (ZKW_PtclSys_MotionLaw* law : std::initializer_list<ZKW_PtclSys_MotionLaw*>{&normal, &loop}) {
    ParticleRecord p(D3DXVECTOR3(3, 4, 0));
    law->ApplyToParticle(&p, nullptr);
    // Neither law has a point to place the particle on, so it keeps its own position, gets no
    // transform and isn't marked dead.
    EXPECT_EQ(p.Position(), D3DXVECTOR3(3, 4, 0));
    EXPECT_EQ(p.Velocity(), D3DXVECTOR3(0, 0, 0));
    EXPECT_TRUE(p.transforms.empty());
    EXPECT_FALSE(p.Has(ParticleRecord::kDead));
  }
}

TEST_F(MotionLaws, TheTunnelOrbitsAndDives) {
  ZKW_PtclSysMLCentred_Tunel law;
  EXPECT_TRUE(law.NeedsDepthSort());
  EXPECT_FALSE(ZKW_PtclSysMLaw_Radial().NeedsDepthSort());
  {
    SCOPED_TRACE("depth 0 only orbits");
    ParticleRecord p(D3DXVECTOR3(10, 0, 0));
    law.ApplyToParticle(&p, nullptr);
    // The transform sets the position itself, so the flag goes on together with it.
    EXPECT_TRUE(p.Has(ParticleRecord::kNoKinematic));
    ASSERT_EQ(p.transforms.size(), 1u);
    // 100 degrees a second for 0.9 s is a quarter turn, which takes (10, 0) to the y axis. The
    // check uses the absolute value and leaves the sense of rotation open.
    p.transforms[0]->Apply(0.9f, &p);  // 100 degrees a second
    EXPECT_NEAR(p.Position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(p.Position().y), 10.0f, 1e-4f);
    EXPECT_EQ(p.Position().z, 0.0f);
    EXPECT_EQ(p.vectors[ParticleRecord::kPositionOffset], D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(p.floats[ParticleRecord::kScale], 1.0f);
  }
  {
    SCOPED_TRACE("reverse 0 runs from depth 0 to the full depth over the life");
    law.depth.SetValue(100);
    ParticleRecord p(D3DXVECTOR3(10, 0, 0));
    law.ApplyToParticle(&p, nullptr);
    // A step of 0 s stops the orbit, so x stays at 10 and the depth depends on the life alone.
    p.transforms[0]->Apply(0.0f, &p);
    EXPECT_EQ(p.Position().z, 0.0f);
    p.floats[ParticleRecord::kLife] = 1.0f;
    p.transforms[0]->Apply(0.0f, &p);
    EXPECT_FLOAT_EQ(p.Position().z, 100.0f);
    // k is 100 / 111, about 0.901. The scale drops to 0.099 and the offset is -9.01, so the
    // particle shows at x = 0.99: size and distance from the centre shrink by the same factor.
    const float k = 100.0f / (11.0f + 100.0f);
    EXPECT_FLOAT_EQ(p.floats[ParticleRecord::kScale], 1.0f - k);
    EXPECT_NEAR(p.vectors[ParticleRecord::kPositionOffset].x, -10.0f * k, 1e-4f);
  }
}

TEST_F(MotionLaws, SpiralAndLoopAttachTheirTransforms) {
  const auto rect = CreateVGeom2DByName("ZKW_VGeom2D_Rect");
  ZKW_PtclSysMLaw_Spiral spiral;
  ParticleRecord p;
  spiral.ApplyToParticle(&p, rect.get());
  ASSERT_EQ(p.transforms.size(), 1u);
  EXPECT_NE(dynamic_cast<PtclTr_Spiral*>(p.transforms[0].Get()), nullptr);
  p.transforms[0]->Apply(0.0f, &p);
  D3DXVECTOR3 centre;
  rect->GetCenter(&centre);
  // A pure rotation moves at right angles to the radius, so the dot product is about zero. Its
  // rounding error grows with the square of the radius, and so does the tolerance.
  const D3DXVECTOR3 q = p.Position() - centre;
  EXPECT_NEAR(D3DXVec3Dot(&q, &p.Velocity()), 0.0f, 1e-2f * D3DXVec3LengthSq(&q))
      << "an angular speed alone turns about the centre";
  // The inward switch is a stored Int32: any value moves the particle without overflowing.
  spiral.spiral.inward.RawValue() = std::numeric_limits<int32_t>::min();
  // The inward switch bears on the radial part of the motion, so that part needs a speed for the
  // test to reach it. The smallest Int32 is the hard value, since its negation doesn't fit in an
  // Int32.
  spiral.spiral.radialSpeed.value.SetValue(10);
  p.transforms[0]->Apply(0.0f, &p);
  EXPECT_TRUE(std::isfinite(p.Velocity().x));

  ZKW_PtclSysMLaw_Loop loop;
  ParticleRecord l;
  loop.ApplyToParticle(&l, rect.get());
  ASSERT_EQ(l.transforms.size(), 1u);
  EXPECT_NE(dynamic_cast<PtclTr_Loop*>(l.transforms[0].Get()), nullptr);
  // Attach mode 1 leaves the particle without a transform, so the loop doesn't steer it
  // afterwards.
  loop.attachMode.RawValue() = 1;
  ParticleRecord detached;
  loop.ApplyToParticle(&detached, rect.get());
  EXPECT_TRUE(detached.transforms.empty());
}

// The time that FixedClock reports; the test moves it by hand, so the field changes only when told
// to.
int64_t g_now = 0;
int64_t FixedClock() {
  return g_now;
}

TEST_F(MotionLaws, AVelocityFieldFlowsOnTheProcessClock) {
  SetProcessClockForTesting(&FixedClock);
  ZKW_PtclSysMLaw_VelocityField law;
  law.field.drift.value.SetValue(10);
  law.field.driftDirection.SetValue(270);  // +y
  ParticleRecord p(D3DXVECTOR3(37, 11, 0));
  law.ApplyToParticle(&p, nullptr);
  ASSERT_EQ(p.transforms.size(), 1u);
  g_now = 1000;
  p.transforms[0]->Apply(0.1f, &p);
  const D3DXVECTOR3 first = p.Velocity();
  // The step length is the same and the clock hasn't moved, so the field must give an identical
  // velocity and not build on the last one.
  p.transforms[0]->Apply(0.1f, &p);
  EXPECT_EQ(p.Velocity(), first) << "the same clock time, the same field";
  g_now = 4000;
  p.transforms[0]->Apply(0.1f, &p);
  EXPECT_NE(p.Velocity(), first) << "the field moves with the clock";
  // The strength changes on the law after the transform was attached and still takes effect, so
  // the transform reads the law's own parameters and the law has to outlive it.
  law.field.strength.SetValue(0);
  p.transforms[0]->Apply(0.1f, &p);
  EXPECT_NEAR(p.Velocity().x, 0.0f, 1e-4f);
  EXPECT_NEAR(p.Velocity().y, 10.0f, 1e-4f) << "the drift alone";
  // The clock is shared by the whole process; without this, later tests would go on reading g_now.
  SetProcessClockForTesting(nullptr);
}

TEST_F(MotionLaws, EveryLawReadsBack) {
  // The laws are held through their base class, so one loop can check them all and the class has
  // to be restored from the record.
  std::vector<std::unique_ptr<ZKW_PtclSys_MotionLaw>> laws;
  auto vector = std::make_unique<ZKW_PtclSysMLaw_Vector>();
  vector->direction.SetValue(45);
  vector->spread.SetValue(20);
  vector->detach.RawValue() = 1;
  laws.push_back(std::move(vector));
  laws.push_back(std::make_unique<ZKW_PtclSysMLaw_Kinematic>());
  laws.push_back(std::make_unique<ZKW_PtclSysMLaw_Normal>());
  auto field = std::make_unique<ZKW_PtclSysMLaw_VelocityField>();
  field->field.strength.SetValue(30);
  laws.push_back(std::move(field));
  auto loop = std::make_unique<ZKW_PtclSysMLaw_Loop>();
  loop->attachMode.RawValue() = 1;
  laws.push_back(std::move(loop));
  auto radial = std::make_unique<ZKW_PtclSysMLaw_Radial>();
  radial->mode.RawValue() = 2;
  radial->centreOffset.RawValue() = D3DXVECTOR3(1, 2, 3);
  laws.push_back(std::move(radial));
  auto spiral = std::make_unique<ZKW_PtclSysMLaw_Spiral>();
  spiral->spiral.inward.RawValue() = 1;
  laws.push_back(std::move(spiral));
  auto tunnel = std::make_unique<ZKW_PtclSysMLCentred_Tunel>();
  tunnel->depth.SetValue(300);
  tunnel->reverse.RawValue() = 1;
  laws.push_back(std::move(tunnel));
  for (const auto& law : laws) {
    ExpectRoundTrip<ZKW_PtclSys_MotionLaw>(*law);
  }
}

// The tail of a law record: the base record of `version` (version 1 has no detach flag).
void WriteBase(DS_IOF_Archive& a, uint32_t version) {
  WriteRecordHeader(a, u"ZKW_PtclSys_MotionLaw", version);
  if (version > 1) a.io().WriteInt32(1);
}

// The body of a Kinematic record, which sits between a derived law's own fields and the base
// record.
void WriteSpeed(DS_IOF_Archive& a, unsigned value) {
  WriteGraphSpreadPrm(a, GraphSpreadPrm{value, 1.0f});
}

TEST_F(MotionLaws, OlderLawRecordsRead) {
  bool whole = false;
  {
    SCOPED_TRACE("Vector 1: no spread; a base without the detach flag");
    const auto read =
        ReadAs<ZKW_PtclSysMLaw_Vector>(Bytes([](DS_IOF_Archive& a) {
                                         WriteRecordHeader(a, u"ZKW_PtclSysMLaw_Vector", 1);
                                         a.io().WriteUInt32(30);
                                         WriteRecordHeader(a, u"ZKW_PtclSysMLaw_Kinematic", 1);
                                         WriteSpeed(a, 70);
                                         // Records are nested from the derived class down to the
                                         // base, each with its own version, so an old base can sit
                                         // below any law. Base version 1 leaves detach at 0, while
                                         // version 2 stores the 1 that the later cases expect.
                                         WriteBase(a, 1);
                                       }),
                                       &whole);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(whole);
    EXPECT_EQ(read->direction.Value(), 30u);
    EXPECT_EQ(read->spread.Value(), 0u);
    EXPECT_EQ(read->speed.value.Value(), 70u);
    EXPECT_EQ(read->detach.Value(), 0);
  }
  {
    SCOPED_TRACE("VelocityField 1: no block");
    const auto read = ReadAs<ZKW_PtclSysMLaw_VelocityField>(
        Bytes([](DS_IOF_Archive& a) {
          WriteRecordHeader(a, u"ZKW_PtclSysMLaw_VelocityField", 1);
          WriteRecordHeader(a, u"ZKW_PtclSysMLaw_Kinematic", 1);
          WriteSpeed(a, 70);
          WriteBase(a, 2);
        }),
        &whole);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(whole);
    // The record has no field block, so the strength keeps its default of 100.
    EXPECT_EQ(read->field.strength.Value(), 100u);
    EXPECT_EQ(read->detach.Value(), 1);
  }
  for (const uint32_t version : {1u, 2u}) {
    SCOPED_TRACE(version == 1 ? "Radial 1: no mode, no offset" : "Radial 2: a mode, no offset");
    const auto read =
        ReadAs<ZKW_PtclSysMLaw_Radial>(Bytes([&](DS_IOF_Archive& a) {
                                         WriteRecordHeader(a, u"ZKW_PtclSysMLaw_Radial", version);
                                         // Version 2 adds the mode in front of the Kinematic
                                         // record. Neither version has a centre offset, so it must
                                         // read as zero.
                                         if (version > 1) a.io().WriteInt32(1);
                                         WriteRecordHeader(a, u"ZKW_PtclSysMLaw_Kinematic", 1);
                                         WriteSpeed(a, 80);
                                         WriteBase(a, 2);
                                       }),
                                       &whole);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(whole);
    EXPECT_EQ(read->mode.Value(), version > 1 ? 1 : 0);
    EXPECT_EQ(read->speed.value.Value(), 80u);
    EXPECT_EQ(read->centreOffset.Value(), D3DXVECTOR3(0, 0, 0));
  }
  {
    SCOPED_TRACE("Spiral 1: the base record follows the block");
    const auto read =
        ReadAs<ZKW_PtclSysMLaw_Spiral>(Bytes([](DS_IOF_Archive& a) {
                                         WriteRecordHeader(a, u"ZKW_PtclSysMLaw_Spiral", 1);
                                         SpiralPrm block;
                                         block.directionMode.RawValue() = 2;
                                         WriteSpiralPrm(a, block);
                                         WriteBase(a, 2);
                                       }),
                                       &whole);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(whole);
    EXPECT_EQ(read->spiral.directionMode.Value(), 2);
    // The record holds no Kinematic part and so no speed, which therefore stays at the default of
    // 50.
    EXPECT_EQ(read->speed.value.Value(), 50u);
  }
  {
    SCOPED_TRACE("an unknown law class fails the stream");
    const auto read =
        ReadAs<ZKW_PtclSysPhys_SourceFig>(Bytes([](DS_IOF_Archive& a) {
                                            WriteRecordHeader(a, u"ZKW_PtclSysPhys_SourceFig", 2);
                                            // In version 2 the law comes straight after the source
                                            // header, so the read meets the unknown name first.
                                            WriteRecordHeader(a, u"ZKW_PtclSysMLaw_Unknown", 1);
                                          }),
                                          &whole);
    EXPECT_FALSE(whole);
    // Both outcomes are accepted, no object at all or a source without a law; what counts is that
    // the failure was reported.
    if (read) {
      EXPECT_FALSE(read->law);
    }
  }
}

}  // namespace
