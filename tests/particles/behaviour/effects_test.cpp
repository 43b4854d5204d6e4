/*
 * Tests the particle effects and the exploding-picture physics, partly through their saved records
 * and partly by applying them to hand-built particles. The record tests write bytes with Save or
 * field by field and read them back by class name, which needs the classes registered in the
 * fixture first. The random tests seed the shared generator, run the code, then seed it again with
 * the same number and compare, so any extra, missing or reordered draw shows as a wrong value. The
 * motion tests start from an identity rotation and compare whole matrices.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "behaviour_classes.h"
#include "core/archive/ds_iof_r.h"
#include "core/archive/ds_iof_w.h"
#include "core/archive/resource_buffer.h"
#include "core/crt_rand.h"
#include "core/math/angles.h"
#include "core/registry/read_by_name.h"
#include "effect_records.h"
#include "particles/behaviour/effects/angle_effects.h"
#include "particles/behaviour/effects/effects_vector.h"
#include "particles/behaviour/effects/motion_effects.h"
#include "particles/behaviour/laws/motion_law.h"
#include "particles/behaviour/particle/particle_transforms.h"
#include "particles/behaviour/physics/exploding_pic.h"
#include "platform/math/d3dx_math.h"

namespace {

class ParticleEffects : public ::testing::Test {
 protected:
  // Reading goes through the class registry by name, so the classes must be registered before the
  // first test that reads a record.
  static void SetUpTestSuite() { RegisterBehaviourTestClasses(); }
};

TEST_F(ParticleEffects, EveryKindReadsBack) {
  ZKW_PtclSysEffect<ZKW_OrientationInMotion> motion;
  // The values here and below are set so that a field lost by Save or by reading would show. The
  // comparison is on the bytes written again, not field by field.
  motion.mode->RawValue() = 2;
  motion.name = u"towards";
  ZKW_PtclSysEffect<ZKW_PtclSysEffect_AlignToSource> align;
  align.useClockTime = true;
  ZKW_PtclSysEffect<ZKW_PtclSysEffect_AngleBase> angleBase;
  angleBase.angles->value.SetValue(30);
  angleBase.angles->spread.SetValue(10);
  ZKW_PtclSysEffect<ZKW_PtclSysEffect_AngleDyn> angleDyn;
  angleDyn.direction.mode->RawValue() = 1;
  ZKW_PtclSysEffect<ZKW_PtclSysEffect_Spin> spin;
  spin.speed->value.SetValue(360);
  spin.speed->spread.SetValue(25);
  ZKW_PtclSysPhys_ExplodingPic exploding;
  exploding.pieceCount.RawValue() = 12;
  exploding.explodedTime.jitter.SetValue(250);
  exploding.pieceSpeed.value.SetValue(7);

  ExpectEachReadsBack({&motion, &align, &angleBase, &angleDyn, &spin, &exploding});
}

TEST_F(ParticleEffects, AnOlderBaseRecordHasFewerFields) {
  for (const uint32_t version : {1u, 2u, 3u}) {
    auto writer = std::make_unique<DS_IOF_W>();
    // The reference is taken before the move; the archive then owns the writer, so the reference
    // is good as long as the archive lives.
    DS_IOF_W& w = *writer;
    DS_IOF_Archive archive(std::move(writer));
    // The effect's own header comes first and carries no fields here; the base record with its own
    // version number follows.
    WriteRecordHeader(archive, u"ZKW_PtclSysEffect_AlignToSource", 1);
    WriteRecordHeader(archive, u"ZKW_ParticlSystem_Effect", version);
    archive.io().WriteWideString(u"old");
    // Version 2 added the second string and version 3 the flag, so a version 1 record ends after
    // the name. Writing a field too early would leave bytes over and make `whole` false.
    if (version > 1) archive.io().WriteWideString(u"linked");
    if (version > 2) archive.io().WriteBool(true);
    bool whole = false;
    const auto read = Read(w.TakeBytes(), &whole);
    auto* effect = dynamic_cast<ZKW_ParticlSystem_Effect*>(read.get());
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(whole) << version;
    EXPECT_EQ(effect->name, u"old");
    // Versions 1 and 2 leave the flag at false, since the stream has nothing for it; version 3
    // reads the true written above.
    EXPECT_EQ(effect->useClockTime, version > 2);
  }
}

TEST_F(ParticleEffects, ClonesDrawTheirOwnNumbersAndRunOnAClampedClock) {
  EffectList effects;
  effects.Insert(INT_MAX, DS_SafePtr<ZKW_ParticlSystem_Effect>(
                              std::make_unique<ZKW_PtclSysEffect<ZKW_PtclSysEffect_AngleBase>>()));
  effects.Insert(INT_MAX, DS_SafePtr<ZKW_ParticlSystem_Effect>());  // an entry without an effect
  ParticleRecord a, b;
  PtclTr_EffectsVector first(&effects, nullptr), second(&effects, nullptr);
  first.Restart(&a);
  second.Restart(&b);
  // Two entries give one clone: the empty entry is skipped rather than cloned as null.
  ASSERT_EQ(first.Clones().size(), 1u);
  const float ra = dynamic_cast<ZKW_PtclSysEffect_AngleBase&>(*first.Clones()[0]).r;
  const float rb = dynamic_cast<ZKW_PtclSysEffect_AngleBase&>(*second.Clones()[0]).r;
  EXPECT_NE(ra, rb);
  // The clone's number also differs from that of the effect in the list, so Restart draws afresh
  // instead of copying r.
  EXPECT_NE(ra, dynamic_cast<ZKW_PtclSysEffect_AngleBase&>(*effects.Value()[0]).r);

  first.Apply(0.5f, &a);
  // A step of 0.5 advances the clock by 0.2 only, so one long frame cannot make the effects jump.
  EXPECT_FLOAT_EQ(first.Context().clock.localTime, 0.2f);
  first.Apply(0.0f, &a);
  first.Restart(&a);
  EXPECT_FLOAT_EQ(first.Context().clock.localTime, 0.2f) << "a restart keeps the clock";
}

// A particle's copies draw their random numbers as Clone and PrepareParticle draw them, one
// effect after the other: a law's preparation between the copies around it. A restart with more
// effects than the copies held before makes them all the same way.
TEST_F(ParticleEffects, CopiesDrawInTheOrderOfTheEffects) {
  using Angle = ZKW_PtclSysEffect<ZKW_PtclSysEffect_AngleBase>;
  EffectList effects;
  const auto add = [&effects](std::unique_ptr<ZKW_ParticlSystem_Effect> effect) {
    effects.Insert(INT_MAX, DS_SafePtr<ZKW_ParticlSystem_Effect>(std::move(effect)));
  };
  // The angles' numbers of copies made one by one from the list.
  const auto expected = [&effects] {
    // Seeded before the particle is made, here and in `made`, so that whatever the record draws
    // for itself shifts both sequences alike.
    crt_srand(9);
    ParticleRecord p;
    std::vector<float> numbers;
    for (const DS_SafePtr<ZKW_ParticlSystem_Effect>& effect : effects.Value()) {
      const std::unique_ptr<ZKW_ParticlSystem_Effect> copy = effect->Clone();
      // Clone and PrepareParticle run for one effect before the next is touched. Cloning all first
      // and preparing afterwards would hand the same numbers to other effects.
      copy->PrepareParticle(&p);
      if (const auto* angle = dynamic_cast<const Angle*>(copy.get())) numbers.push_back(angle->r);
    }
    return numbers;
  };
  PtclTr_EffectsVector vector(&effects, nullptr);
  const auto made = [&vector] {
    crt_srand(9);
    ParticleRecord p;
    vector.Restart(&p);
    std::vector<float> numbers;
    for (const ZKW_ParticlSystem_Effect* copy : vector.Clones())
      if (const auto* angle = dynamic_cast<const Angle*>(copy)) numbers.push_back(angle->r);
    return numbers;
  };
  // The first restart holds one effect and the next one three, so the second call has to grow the
  // copies already held.
  add(std::make_unique<Angle>());
  EXPECT_EQ(made(), expected());
  auto law = std::make_unique<ZKW_PtclSysEffect<ZKW_PtclSysEffect_MotionLaw>>();
  law->law = DS_SafePtr<ZKW_PtclSys_MotionLaw>(std::make_unique<ZKW_PtclSysMLaw_VelocityField>());
  add(std::move(law));
  add(std::make_unique<Angle>());
  const std::vector<float> numbers = made();
  // Three copies but two numbers, as the law is not an Angle. Its own draws still show, because
  // they shift the number of the angle after it.
  ASSERT_EQ(numbers.size(), 2u);
  EXPECT_EQ(numbers, expected());
  EXPECT_EQ(vector.Clones().size(), 3u);
}

TEST_F(ParticleEffects, OrientationFollowsTheMotion) {
  struct Case {
    int mode;
    D3DXVECTOR3 velocity;
    D3DXMATRIX want;
  };
  D3DXMATRIX identity, mirrorX, mirrorY;
  D3DXMatrixIdentity(&identity);
  mirrorX = mirrorY = identity;
  mirrorX._11 = -1;
  mirrorY._22 = -1;
  const float halfPi = kHalfPi;
  // Mode 1 turns to the velocity's angle: (0, -5) gives minus a quarter turn, and a zero velocity
  // gives no turn. Mode 2 mirrors x when the velocity's x is negative, mode 3 mirrors y when its y
  // is positive.
  const Case cases[] = {
      {1, {0, -5, 0}, RotationZ(-halfPi)},
      {1, {3, 0, 0}, identity},
      {1, {0, 0, 0}, identity},
      {2, {-1, 1, 0}, mirrorX},
      {2, {1, 1, 0}, identity},
      {3, {1, 1, 0}, mirrorY},
      {3, {1, -1, 0}, identity},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ZKW_PtclSysEffect<ZKW_OrientationInMotion> effect;
    effect.mode->RawValue() = c.mode;
    ParticleRecord p;
    p.Velocity() = c.velocity;
    D3DXMatrixIdentity(&p.rotationA);
    // These modes need no context, so null is passed.
    effect.ApplyToParticle(nullptr, &p);
    ExpectMatrixNear(p.rotationA, c.want);
  }
}

TEST_F(ParticleEffects, SpinTurnsOverTheLifeOrOnTheClock) {
  const float turn = DegreesToRadiansFactor(100.0f);
  ZKW_PtclSysEffect<ZKW_PtclSysEffect_Spin> spin;
  ParticleRecord p;
  D3DXMatrixIdentity(&p.rotationA);
  // At life 1 the particle has made the whole turn, 100 degrees with the default speed.
  p.floats[ParticleRecord::kLife] = 1.0f;
  EffectContext context;
  spin.ApplyToParticle(&context, &p);
  ExpectMatrixNear(p.rotationA, RotationZ(turn));

  spin.useClockTime = true;
  context.clock.localTime = 2.0f;
  // Reset before each call so that the matrix compared holds the turn of that call alone.
  D3DXMatrixIdentity(&p.rotationA);
  spin.ApplyToParticle(&context, &p);
  ExpectMatrixNear(p.rotationA, RotationZ(2 * turn));  // 100 degrees a second

  spin.direction.mode->RawValue() = 1;
  D3DXMatrixIdentity(&p.rotationA);
  spin.ApplyToParticle(&context, &p);
  ExpectMatrixNear(p.rotationA, RotationZ(-2 * turn));

  // The rotation effect: a fixed angle within the range, negated.
  ZKW_PtclSysEffect<ZKW_PtclSysEffect_Rotation> rotation;
  rotation.angles->value.SetValue(90);
  // r is pinned by hand so that the angle does not hang on a draw. The step of 0.1 below does not
  // scale the turn either.
  rotation.r = 0.5f;
  D3DXMatrixIdentity(&p.rotationA);
  rotation.Apply(0.1f, &p);
  ExpectMatrixNear(p.rotationA, RotationZ(-kHalfPi));
}

TEST_F(ParticleEffects, TheExplodingPictureAlternatesWholeAndBurst) {
  crt_srand(3);
  ZKW_PtclSysPhys_ExplodingPic physics;  // both phases 1 s, 100 pieces
  ParticleList parents = {ParticleHandle(std::make_unique<ParticleRecord>())};
  const ParticleList whole = physics.SpawnForParents(&parents);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_TRUE(physics.Update(&parents, 0.6f).empty());
  // 0.6 + 0.6 = 1.2 passes the end of the first phase at 1, so this second step bursts the
  // picture.
  const ParticleList pieces = physics.Update(&parents, 0.6f);
  EXPECT_EQ(physics.exploded, 1);
  EXPECT_EQ(pieces.size(), 100u);
  EXPECT_EQ(physics.particles.size(), 100u) << "the whole picture is gone";
  // The handle in `whole` keeps the record readable after the physics has dropped it from its own
  // list.
  EXPECT_TRUE(whole[0]->Has(ParticleRecord::kDead));
  for (const ParticleHandle& piece : pieces)
    EXPECT_FALSE(piece->Has(ParticleRecord::kDiesWithParent));

  physics.Update(&parents, 0.15f);
  const size_t flying = physics.particles.size();
  EXPECT_GT(flying, 0u);
  // The steps add up to 2.15, past the second phase's end at 2. This step and the last make only
  // 0.95, so the 0.2 left over from the first phase has to count.
  const ParticleList back = physics.Update(&parents, 0.8f);
  EXPECT_EQ(physics.exploded, 0);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_TRUE(back[0]->Has(ParticleRecord::kDiesWithParent));
  // At most one more than before: the new whole picture joins the pieces still flying, and no new
  // pieces are made.
  EXPECT_LE(physics.particles.size(), flying + 1);
}

TEST_F(ParticleEffects, APieceDrawsScaleDirectionSpeedLifeThenItsSpin) {
  ZKW_PtclSysPhys_ExplodingPic physics;
  physics.pieceCount.RawValue() = 1;
  // With the phase this short, a single step of 1.0 already brings the burst.
  physics.phaseLength = 0.5f;
  ParticleList parents = {ParticleHandle(std::make_unique<ParticleRecord>())};

  // The physics and the parent are made before the seeding, so their construction cannot shift the
  // sequence.
  crt_srand(11);
  std::vector<float> draws;
  for (int i = 0; i < 16; ++i)
    draws.push_back(crt_rand_unit());
  crt_srand(11);
  const ParticleList pieces = physics.Update(&parents, 1.0f);
  ASSERT_EQ(pieces.size(), 1u);
  // Draws: 0 (which phase comes next), 1 and 2 (the piece's record), 3 scale, 4 and 5 direction,
  // 6 speed, 7 life, 8 the spin's number.
  const ParticleRecord& piece = *pieces[0];
  ASSERT_EQ(piece.transforms.size(), 3u);
  // The reference casts throw on another type, so the order of the three transforms is checked
  // along with their values.
  EXPECT_FLOAT_EQ(dynamic_cast<PtclTr_PrmMultiplicator&>(*piece.transforms[0]).factor,
                  physics.pieceScale.Factor(draws[3]));
  EXPECT_FLOAT_EQ(D3DXVec3Length(&piece.vectors[ParticleRecord::kVelocity]),
                  physics.pieceSpeed.Factor(draws[6]));
  EXPECT_FLOAT_EQ(dynamic_cast<PtclTr_DieOnTimer&>(*piece.transforms[1]).limit,
                  physics.pieceLife.Factor(draws[7]));
  EXPECT_FLOAT_EQ(dynamic_cast<ZKW_PtclSysEffect_Spiner&>(*piece.transforms[2]).r, draws[8]);
  const D3DXVECTOR3 d = piece.vectors[ParticleRecord::kDirection];
  EXPECT_NEAR(D3DXVec3Length(&d), 1.0f, 1e-5f);
  // The piece starts half a unit along its direction; its speed has no part in this offset.
  EXPECT_NEAR(piece.Position().x, 0.5f * d.x, 1e-6f);
}

}  // namespace
