/*
 * Runs single particle transforms on hand-filled ParticleRecords and compares the slots they write
 * with numbers worked out by hand. A transform is built around a pointer to a parameter block, and
 * several tests change that block between calls to Apply, which pins that settings are read at
 * each step and not frozen at construction. The size and alpha transforms multiply into their
 * slot, so a known value has to be there before each call. One test also reads force records of
 * two layouts from memory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/archive/ds_iof_archive.h"
#include "core/archive/ds_iof_r.h"
#include "core/archive/resource_buffer.h"
#include "core/math/angles.h"
#include "particles/behaviour/params/forces_prm.h"
#include "particles/behaviour/particle/colour_transforms.h"
#include "particles/behaviour/particle/force_transforms.h"
#include "particles/behaviour/particle/oscillation_transforms.h"
#include "platform/math/d3dx_math.h"
#include "record_bytes.h"

namespace {

using behaviour_test::Bytes;

// The samples at 0.1 and 0.9 lie in the middle of the ramps: 0.1 / 0.2 = 0.5 on the way up and (1
// - 0.9) / (1 - 0.8) = 0.5 on the way down. The marks 0.2 and 0.8 already give the full factor.
TEST(SourceTransforms, EnvelopeRisesHoldsAndFalls) {
  ModedScaledParams envelope;
  envelope.values[1].SetValue(20);  // rise ends at 0.2
  envelope.values[2].SetValue(80);  // fall starts at 0.8
  envelope.values[4].SetValue(0);   // birth level
  envelope.values[5].SetValue(0);   // death level
  const struct {
    float t, factor;
  } cases[] = {{0.0f, 0.0f}, {0.1f, 0.5f}, {0.2f, 1.0f}, {0.5f, 1.0f},
               {0.8f, 1.0f}, {0.9f, 0.5f}, {1.0f, 0.0f}};
  for (const auto& c : cases)
    EXPECT_NEAR(EnvelopeFactor(envelope, c.t), c.factor, 1e-5f) << c.t;

  // The transform scales its slot by the factor of the particle's life.
  ParticleRecord p;
  // Life 0.1 gives the factor 0.5, so alpha 0.8 must become 0.4. The step length passed to Apply
  // is 0, since the factor comes from the life slot and not from elapsed time.
  p.floats[ParticleRecord::kLife] = 0.1f;
  p.floats[ParticleRecord::kAlpha] = 0.8f;
  PtclTr_AgeTransform age(ParticleRecord::kAlpha, &envelope);
  age.Apply(0.0f, &p);
  EXPECT_NEAR(p.floats[ParticleRecord::kAlpha], 0.4f, 1e-5f);
}

TEST(SourceTransforms, GravityAndDragModes) {
  ForcesPrm forces;
  // A stored 10 acts as 50, a scale of 5. The mode only picks the sign along y.
  forces.gravity.SetValue(10);
  const struct {
    int gravityMode, dragMode;
    D3DXVECTOR3 acceleration;
  } cases[] = {
      {0, 0, {0, 0, 0}},
      {1, 0, {0, 50, 0}},
      {2, 0, {0, -50, 0}},
      // Linear drag: the velocity (3, 4, 0) times -0.5.
      {0, 3, {-1.5f, -2, 0}},
      // Quadratic: the direction (0.6, 0.8) x -0.5 x 0.02 x 25.
      {0, 2, {-0.15f, -0.2f, 0}},
  };
  for (const auto& c : cases) {
    forces.gravityMode.SetValue(c.gravityMode);
    forces.dragMode.SetValue(c.dragMode);
    ParticleRecord p;
    p.vectors[ParticleRecord::kVelocity] = D3DXVECTOR3(3, 4, 0);
    // This must stay the unit vector of the velocity, (3, 4) / 5. The quadratic case takes its
    // direction from this slot and its 25 from the squared speed, so the two slots have to agree.
    p.vectors[ParticleRecord::kDirection] = D3DXVECTOR3(0.6f, 0.8f, 0);
    PtclTr_StandardForces transform(&forces, nullptr);
    EXPECT_TRUE(transform.Apply(0.1f, &p));
    const D3DXVECTOR3& a = p.vectors[ParticleRecord::kAcceleration];
    EXPECT_NEAR(a.x, c.acceleration.x, 1e-5f) << c.gravityMode << " " << c.dragMode;
    EXPECT_NEAR(a.y, c.acceleration.y, 1e-5f) << c.gravityMode << " " << c.dragMode;
    EXPECT_NEAR(a.z, c.acceleration.z, 1e-5f);
  }
}

TEST(SourceTransforms, ForcesRecordOfVersionOneDragsLinearly) {
  // The drag mode is left at its default 0, which is what the version 2 record must bring back.
  ForcesPrm written;
  written.gravityMode.SetValue(2);
  written.gravity.SetValue(7);
  written.drag.SetValue(30);
  const std::vector<uint8_t> v2 = Bytes([&](DS_IOF_Archive& a) { WriteForcesPrm(a, written); });
  // Version 1: no drag mode.
  const std::vector<uint8_t> v1 = Bytes([&](DS_IOF_Archive& a) {
    // The order is version, gravity mode, gravity, drag. The values equal those in the version 2
    // record, so both passes below can share their checks.
    a.io().WriteInt32(1);
    a.io().WriteInt32(2);
    a.io().WriteUInt32(7);
    a.io().WriteUInt32(30);
  });
  for (const auto* bytes : {&v2, &v1}) {
    ResourceBuffer buffer;
    buffer.SetMemory(bytes->data(), bytes->size());
    DS_IOF_Archive archive(std::make_unique<DS_IOF_R<ResourceBuffer>>(&buffer));
    ForcesPrm read;
    // Neither record leads to mode 1, so a reader that leaves the field untouched is caught.
    read.dragMode.SetValue(1);
    ReadForcesPrm(archive, read);
    EXPECT_FALSE(archive.Failed());
    // Nothing may be left over: the reader has to take exactly as many bytes as the version holds.
    EXPECT_EQ(buffer.Remaining(), 0u);
    EXPECT_EQ(read.dragMode.Value(), bytes == &v1 ? 3 : 0);
    EXPECT_EQ(read.gravityMode.Value(), 2);
    // Gravity 7 x 5 = 35. Drag is stored in hundredths and negated on scaling, so that it works
    // against the velocity.
    EXPECT_FLOAT_EQ(read.gravity.Scaled(), 35.0f);
    EXPECT_FLOAT_EQ(read.drag.Scaled(), -0.3f);
  }
}

TEST(SourceTransforms, OscillatorFollowsTheModeOfItsBlock) {
  OscillationParams params;  // frequency 5, amplitude 0.5
  ParticleRecord p;
  PtclTr_Oscilator oscillator(ParticleRecord::kScale, &params, 1.0f, 0.0f);
  p.floats[ParticleRecord::kScale] = 2.0f;
  oscillator.Apply(0.1f, &p);
  EXPECT_FLOAT_EQ(p.floats[ParticleRecord::kScale], 2.0f) << "mode 0 leaves the particle";

  // Switched on while the particle lives, it runs from its stored phase.
  params.mode.SetValue(OscillationParams::kHarmonic);
  // The phase grows by 5 x 0.1 = 0.5. The call in mode 0 must not have advanced it, or the cosine
  // would be taken at 1.0. With cos 0.5 = 0.8776 the factor is about 0.939, and 2 becomes about
  // 1.878.
  oscillator.Apply(0.1f, &p);
  const float c = std::cos(0.5f);
  EXPECT_NEAR(p.floats[ParticleRecord::kScale], ((c - 1.0f) * 0.5f + 1.0f) * 2.0f, 1e-5f);

  // Base 0 adds around the value.
  PtclTr_Harmonic adding(ParticleRecord::kAlong, &params, 0.0f, 0.0f);
  // At phase 0 the cosine is 1, so the whole amplitude 0.5 is added to 3.
  p.floats[ParticleRecord::kAlong] = 3.0f;
  adding.Apply(0.0f, &p);
  EXPECT_NEAR(p.floats[ParticleRecord::kAlong], 3.5f, 1e-5f);

  // The noise value itself is not pinned, only that it is finite and that the harmonic phase stays
  // where the previous step left it.
  params.mode.SetValue(OscillationParams::kPerlin);
  p.floats[ParticleRecord::kScale] = 1.0f;
  oscillator.Apply(0.1f, &p);
  EXPECT_TRUE(std::isfinite(p.floats[ParticleRecord::kScale]));
  EXPECT_FLOAT_EQ(oscillator.harmonic.phase, 0.5f) << "only the chosen part advances";
}

TEST(SourceTransforms, SpreadsScaleBySlotRandomNumbers) {
  ValueSpreadPrm size{0, 0.01f};
  size.value.SetValue(150);
  ParticleRecord p;
  p.floats[ParticleRecord::kRandom7] = 0.25f;
  PtclTr_JitterCtrl jitter(ParticleRecord::kScale, &size);
  jitter.Apply(0.0f, &p);
  EXPECT_FLOAT_EQ(p.floats[ParticleRecord::kScale], 1.5f) << "spread 0 % ignores the number";
  size.spread.SetValue(40);  // s = 0.6
  // Set back to 1 because the transform multiplies into the slot. The factor is 0.6 + 0.25 x 0.4 =
  // 0.7, so the result is 1.05.
  p.floats[ParticleRecord::kScale] = 1.0f;
  jitter.Apply(0.0f, &p);
  EXPECT_NEAR(p.floats[ParticleRecord::kScale], 1.5f * (0.6f + 0.25f * 0.4f), 1e-5f);

  ZKW_JitterParam translucency;
  // Scale -0.01 with offset 1 turns a translucency of 20 into an alpha factor of 1 - 0.2 = 0.8.
  // The jitter gives 0.5 + 0.5 x 0.5 = 0.75, together 0.6. Alpha draws on slot 8 and size on slot
  // 7, so the two spreads vary independently.
  translucency.value.SetScale(-0.01f, 1.0f);
  translucency.value.SetValue(20);   // 0.8
  translucency.jitter.SetValue(50);  // 0.5
  p.floats[ParticleRecord::kRandom8] = 0.5f;
  p.floats[ParticleRecord::kAlpha] = 1.0f;
  PtclTr_JitterUpdater updater(ParticleRecord::kAlpha, &translucency);
  updater.Apply(0.0f, &p);
  EXPECT_NEAR(p.floats[ParticleRecord::kAlpha], 0.8f * 0.75f, 1e-5f);
}

TEST(SourceTransforms, SpinKeepsTurnsOrAligns) {
  SpinPrm spin;
  spin.angle.value.SetValue(90);
  ParticleRecord p;
  PtclTr_StandardSpin fixed(&spin, 0.0f, 1.0f, -1);
  fixed.Apply(1.0f, &p);
  D3DXMATRIX expected;
  // A stored angle of 90 degrees comes out as a turn by minus a quarter circle about z.
  D3DXMatrixRotationZ(&expected, -kHalfPi);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(p.rotationA(i, j), expected(i, j), 1e-5f);

  // Spinning with direction 2 takes the drawn sign: -1 x 1 s x 2.5 rad/s.
  spin.mode.SetValue(2);
  spin.direction.SetValue(2);
  PtclTr_StandardSpin spinning(&spin, 0.0f, 1.0f, -1);
  spinning.Apply(1.0f, &p);
  EXPECT_NEAR(spinning.spinAngle, -2.5f, 1e-5f);
  // The angle accumulates in the transform: direction 0 adds 2.5 to the -2.5 already there and
  // ends at 0.
  spin.direction.SetValue(0);
  spinning.Apply(1.0f, &p);
  EXPECT_NEAR(spinning.spinAngle, 0.0f, 1e-5f);
}

TEST(SourceTransforms, ColourFromTheSetByModeAndTime) {
  ColorSetParams colours;
  // The lowest byte of a colour goes to x, so 0x0000FF is (255, 0, 0). In mode 2 the life picks an
  // entry: 0.5 x 3 = 1.5 gives entry 1, while life 1 would give entry 3, past the end, and has to
  // be held at 2.
  colours.colors.SetValue({0x0000FF, 0x00FF00, 0xFF0000});
  const struct {
    int mode;
    float life;
    D3DXVECTOR3 colour;
  } cases[] = {
      {0, 0.7f, {255, 0, 0}},          // the first colour
      {1, 0.5f, {127.5f, 127.5f, 0}},  // halfway from the first to the second
      {2, 0.5f, {0, 255, 0}},          // the middle entry of three
      {2, 1.0f, {0, 0, 255}},          // t = 1 takes the last
  };
  for (const auto& c : cases) {
    colours.mode1.SetValue(c.mode);
    ParticleRecord p;
    p.floats[ParticleRecord::kLife] = c.life;
    PtclTr_Color colour(&colours, 0.0f);
    colour.Apply(0.0f, &p);
    const D3DXVECTOR3& got = p.vectors[ParticleRecord::kColour];
    EXPECT_NEAR(got.x, c.colour.x, 1e-3f) << c.mode << " " << c.life;
    EXPECT_NEAR(got.y, c.colour.y, 1e-3f) << c.mode << " " << c.life;
    EXPECT_NEAR(got.z, c.colour.z, 1e-3f) << c.mode << " " << c.life;
  }
  // The second mode value picks the particle's own number instead of its life.
  colours.mode1.SetValue(2);
  colours.mode2.SetValue(1);
  ParticleRecord q;
  PtclTr_Color own(&colours, 0.0f);
  own.Apply(0.0f, &q);
  EXPECT_FLOAT_EQ(q.vectors[ParticleRecord::kColour].x, 255.0f);

  // Too few colours for the blend: the colour stays.
  colours.mode1.SetValue(1);
  colours.colors.SetValue({0x123456});
  q.vectors[ParticleRecord::kColour] = D3DXVECTOR3(1, 2, 3);
  own.Apply(0.0f, &q);
  EXPECT_FLOAT_EQ(q.vectors[ParticleRecord::kColour].y, 2.0f);
  // An empty set in mode 2 has no entry to pick, so the colour must stay here as well.
  colours.colors.SetValue({});
  colours.mode1.SetValue(2);
  own.Apply(0.0f, &q);
  EXPECT_FLOAT_EQ(q.vectors[ParticleRecord::kColour].z, 3.0f);
}

TEST(SourceTransforms, TimeParameterFollowsSpreadAndEnvelope) {
  GraphSpreadPrm param;
  // A spread of 50 with the random number 0.5 gives 0.5 + 0.5 x 0.5 = 0.75, and 2 x 0.75 = 1.5.
  param.value.SetValue(2);
  param.spread.SetValue(50);
  ParticleRecord p;
  p.floats[ParticleRecord::kRandom7] = 0.5f;
  p.floats[ParticleRecord::kScale] = 1.0f;
  PtclTr_TimePrm time(ParticleRecord::kScale, &param);
  time.Apply(0.0f, &p);
  // No graph: the envelope is 1.
  EXPECT_NEAR(p.floats[ParticleRecord::kScale], 2.0f * 0.75f, 1e-5f);
}

}  // namespace
