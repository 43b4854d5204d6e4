/*
 * Checks the effects that follow a periodic wave: first the wave itself against time, mode and
 * phase, then what pulsation, vibration, deformation and swinging make of it in a particle. Most
 * tests apply an effect at time 0, where the cosine is 1 with phase 0 and -1 with phase 50, so the
 * wanted result can be worked out by hand. The last tests read effects back from records,
 * including hand-built ones of earlier versions that lack some fields.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "behaviour_classes.h"
#include "core/math/angles.h"
#include "core/noise/value_noise.h"
#include "effect_records.h"
#include "particles/behaviour/effects/periodic_effects.h"

namespace {

class PeriodicEffects : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterBehaviourTestClasses(); }
};

EffectContext At(float localTime) {
  EffectContext context;
  context.clock.localTime = localTime;
  return context;
}

TEST_F(PeriodicEffects, TheWaveIsACosineOrNoiseOfTheClock) {
  ZKW_PtclSysEffect<ZKW_PtclSysEffect_Swinging> effect;  // speed 2.5 a second, phase 0
  struct Case {
    int mode;
    float time;
    unsigned phase;  // hundredths of a turn
    double want;
  };
  // The cosine takes time times 2.5 plus the phase as a part of a full turn: 0.4 s with phase 50
  // gives 1.0 + pi. The noise takes the same product, 1.0 at 0.4 s and 7.5 at 3 s.
  const Case cases[] = {
      {0, 0.0f, 0, 1.0},
      {0, 0.4f, 0, std::cos(1.0)},
      {0, 0.0f, 25, std::cos(std::numbers::pi / 2)},
      {0, 0.4f, 50, std::cos(1.0 + std::numbers::pi)},
      {2, 0.4f, 0, std::cos(1.0)},  // any other mode is the cosine
      {1, 0.4f, 0, OctaveValueNoise1D(2, 1.0, 2.0, 0.5)},
      {1, 3.0f, 0, OctaveValueNoise1D(2, 7.5, 2.0, 0.5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    effect.wave->mode.RawValue() = c.mode;
    effect.phase->SetValue(c.phase);
    const EffectContext context = At(c.time);
    EXPECT_NEAR(effect.Wave(&context), c.want, 1e-5);
  }
  // Were these two equal, a noise that ignored the clock could pass both noise cases above.
  EXPECT_NE(OctaveValueNoise1D(2, 1.0, 2.0, 0.5), OctaveValueNoise1D(2, 7.5, 2.0, 0.5));
}

TEST_F(PeriodicEffects, TheRandomPhaseSwitchGivesEachCloneItsOwnPhase) {
  ZKW_PtclSysEffect<ZKW_PtclSysEffect_Swinging> effect;
  const EffectContext context = At(0.0f);
  const auto a = effect.Clone();
  const auto b = effect.Clone();
  const auto& wa = dynamic_cast<ZKW_PtclSysEffect_TimeFunc&>(*a);
  const auto& wb = dynamic_cast<ZKW_PtclSysEffect_TimeFunc&>(*b);
  EXPECT_FLOAT_EQ(wa.Wave(&context), wb.Wave(&context)) << "switch off: one shared phase";
  effect.randomPhaseOn->SetValue(1);  // the clones share the switch
  EXPECT_NE(wa.randomPhase, wb.randomPhase);
  // At time 0 the speed adds nothing, so the wave is the cosine of the clone's own phase alone.
  EXPECT_NEAR(wa.Wave(&context), std::cos(wa.randomPhase), 1e-6);
  EXPECT_NEAR(wb.Wave(&context), std::cos(wb.randomPhase), 1e-6);
}

// The scale is multiplied by 1 - a * (wave + 1) / 2. With amplitude 100 and phase 25 the wave is
// 0, so the factor is 1 - 0.5 = 0.5 and the scale goes from 2 to 1. Starting at 2 instead of 1
// shows that the effect multiplies the value already there and does not replace it.
TEST_F(PeriodicEffects, PulsationScalesBetweenOneMinusTheAmplitudeAndOne) {
  struct Case {
    unsigned amplitude;  // percent
    unsigned phase;      // hundredths of a turn
    float want;
  };
  const Case cases[] = {
      {50, 0, 0.5f},                    // wave 1: 1 - a
      {50, 50, 1.0f},                   // wave -1: 1
      {100, 0, 0.0f},                   // a = 1 reaches 0
      {0, 0, 1.0f},   {100, 25, 0.5f},  // wave 0
  };
  for (const Case& c : cases) {
    ZKW_PtclSysEffect<ZKW_PtclSysEffect_Pulsation> pulse;
    pulse.wave->amplitude.SetValue(c.amplitude);
    pulse.phase->SetValue(c.phase);
    ParticleRecord p;
    p.floats[ParticleRecord::kScale] = 2.0f;
    EffectContext context = At(0.0f);
    pulse.ApplyToParticle(&context, &p);
    EXPECT_NEAR(p.floats[ParticleRecord::kScale], 2.0f * c.want, 1e-5f)
        << c.amplitude << " " << c.phase;
  }
}

// -1 and kFloatCount are the nearest indices outside the valid range of 0 to kFloatCount - 1, so
// an off-by-one in the bounds check would show here.
TEST_F(PeriodicEffects, APulsationIndexOutsideTheFloatsChangesNothing) {
  for (const int index : {-1, ParticleRecord::kFloatCount, 1000000}) {
    ZKW_PtclSysEffect<ZKW_PtclSysEffect_Pulsation> pulse;
    pulse.parameterIndex = index;
    ParticleRecord p;
    std::vector<float> before(std::begin(p.floats), std::end(p.floats));
    pulse.Apply(0.0f, &p);
    for (int i = 0; i < ParticleRecord::kFloatCount; ++i)
      EXPECT_EQ(p.floats[i], before[i]) << index;
  }
}

TEST_F(PeriodicEffects, VibrationShakesAlongItsDirectionAndTurnsWithTheParticle) {
  ZKW_PtclSysEffect<ZKW_PtclSysEffect_Vibration> shake;  // 90 degrees, amplitude 50
  ParticleRecord p;
  D3DXMatrixIdentity(&p.previousWorld);
  shake.Apply(0.0f, &p);  // wave 1 at time 0
  const D3DXVECTOR3& offset = p.vectors[ParticleRecord::kPositionOffset];
  EXPECT_NEAR(offset.x, 0.0f, 1e-4f);
  EXPECT_NEAR(offset.y, -50.0f, 1e-4f);

  // Turned by the particle's previous world rotation (90 degrees): (0, -1) becomes (1, 0).
  ParticleRecord turned;
  // The scale of 3 and the shift of 20 must not reach the offset: only the rotation counts, so its
  // length stays 50 and does not become 150.
  D3DXMATRIX scale;
  D3DXMatrixScaling(&scale, 3.0f, 3.0f, 1.0f);
  turned.previousWorld = scale * RotationZ(kHalfPi);
  turned.previousWorld._41 = 20.0f;
  shake.rotateWithParticle.SetValue(1);
  shake.Apply(0.0f, &turned);
  const D3DXVECTOR3& moved = turned.vectors[ParticleRecord::kPositionOffset];
  EXPECT_NEAR(moved.x, 50.0f, 1e-3f);
  EXPECT_NEAR(moved.y, 0.0f, 1e-3f);
}

// With the wave at 1 and amplitude 0.5 the factor along the direction is 1.5, while the axis
// across it keeps 1. Starting from the identity leaves just the effect's own matrix in rotationB,
// which at 0 and 90 degrees is a plain scaling of x or y.
TEST_F(PeriodicEffects, DeformationStretchesAlongItsDirection) {
  struct Case {
    unsigned degrees;
    float sx, sy;
  };
  for (const Case& c : {Case{0, 1.5f, 1.0f}, Case{90, 1.0f, 1.5f}}) {
    ZKW_PtclSysEffect<ZKW_PtclSysEffect_Deformation> stretch;  // amplitude 0.5
    stretch.direction->SetValue(c.degrees);
    ParticleRecord p;
    D3DXMatrixIdentity(&p.rotationB);
    stretch.Apply(0.0f, &p);
    D3DXMATRIX want;
    D3DXMatrixScaling(&want, c.sx, c.sy, 1.0f);
    SCOPED_TRACE(c.degrees);
    ExpectMatrixNear(p.rotationB, want);
  }
}

TEST_F(PeriodicEffects, SwingingTurnsByTheAmplitudeInDegrees) {
  ZKW_PtclSysEffect<ZKW_PtclSysEffect_Swinging> swing;  // 90 degrees
  ParticleRecord p;
  D3DXMatrixIdentity(&p.rotationA);
  swing.Apply(0.0f, &p);
  ExpectMatrixNear(p.rotationA, RotationZ(kHalfPi));
  swing.phase->SetValue(50);  // wave -1
  // Back to the identity, so that nothing of the first turn can enter the second check.
  D3DXMatrixIdentity(&p.rotationA);
  swing.Apply(0.0f, &p);
  ExpectMatrixNear(p.rotationA, RotationZ(-kHalfPi));
}

TEST_F(PeriodicEffects, EveryKindReadsBack) {
  ZKW_PtclSysEffect<ZKW_PtclSysEffect_Pulsation> pulse;
  pulse.parameterIndex = 2;
  pulse.wave->mode.RawValue() = 1;
  pulse.randomPhaseOn->RawValue() = 1;
  pulse.phase->SetValue(30);
  pulse.spreadValue->value.SetValue(7);
  ZKW_PtclSysEffect<ZKW_PtclSysEffect_Vibration> shake;
  shake.direction->SetValue(45);
  shake.rotateWithParticle.RawValue() = 1;
  shake.wave->speed.SetValue(80);
  ZKW_PtclSysEffect<ZKW_PtclSysEffect_Deformation> stretch;
  stretch.direction->SetValue(10);
  stretch.name = u"stretch";
  ZKW_PtclSysEffect<ZKW_PtclSysEffect_Swinging> swing;
  swing.wave->amplitude.SetValue(20);
  swing.wave->third.SetValue(5);
  ExpectEachReadsBack({&pulse, &shake, &stretch, &swing});
  bool whole = false;
  const auto read = Read(Written(stretch), &whole);
  const auto& back = dynamic_cast<ZKW_PtclSysEffect_Deformation&>(*read);
  EXPECT_EQ(back.direction->Value(), 10u);
  EXPECT_FLOAT_EQ(back.Amplitude(), 0.5f);
}

// A Vibration record of version `vibration` over a TimeFunc record of version `timeFunc`.
std::vector<uint8_t> OldVibration(uint32_t vibration, uint32_t timeFunc) {
  RecordBytes r;
  DS_IOF_Archive& a = r.archive();
  // The parts run from the derived class down to the base, each behind a header with its own
  // version, so the two versions can be combined freely.
  WriteRecordHeader(a, u"ZKW_PtclSysEffect_Vibration", vibration);
  a.io().WriteUInt32(30);
  if (vibration > 1) a.io().WriteInt32(1);
  WriteRecordHeader(a, u"ZKW_PtclSysEffect_TimeFunc", timeFunc);
  // The test looks at neither value, but both must be written to keep the later fields in their
  // places.
  for (const uint32_t v : {5u, 10u})
    a.io().WriteUInt32(v);
  a.io().WriteInt32(1);
  a.io().WriteInt32(1);  // noise
  for (const uint32_t v : {60u, 70u, 80u})
    a.io().WriteUInt32(v);
  if (timeFunc > 1) {
    a.io().WriteInt32(1);
    a.io().WriteUInt32(40);
  }
  WriteRecordHeader(a, u"ZKW_ParticlSystem_Effect", 3);
  a.io().WriteWideString(u"old");
  a.io().WriteWideString(u"");
  a.io().WriteBool(false);
  return r.Take();
}

// All four pairs of versions are read. A field the record does not hold keeps its default:
// rotation off, random phase off, phase 0. The name comes from the last part, so finding it intact
// shows that the reader kept its place across the gaps.
TEST_F(PeriodicEffects, OlderRecordsKeepTheDefaultsOfWhatTheyLack) {
  for (const uint32_t vibration : {1u, 2u}) {
    for (const uint32_t timeFunc : {1u, 2u}) {
      SCOPED_TRACE(testing::Message() << vibration << " " << timeFunc);
      bool whole = false;
      const auto read = Read(OldVibration(vibration, timeFunc), &whole);
      ASSERT_NE(read, nullptr);
      EXPECT_TRUE(whole);
      const auto& v = dynamic_cast<ZKW_PtclSysEffect_Vibration&>(*read);
      EXPECT_EQ(v.direction->Value(), 30u);
      EXPECT_EQ(v.rotateWithParticle.Value(), vibration > 1 ? 1 : 0);
      EXPECT_EQ(v.wave->mode.Value(), 1);
      EXPECT_EQ(v.wave->speed.Value(), 60u);
      EXPECT_FLOAT_EQ(v.Amplitude(), 70.0f);
      EXPECT_EQ(v.randomPhaseOn->Value(), timeFunc > 1 ? 1 : 0);
      EXPECT_EQ(v.phase->Value(), timeFunc > 1 ? 40u : 0u);
      EXPECT_EQ(v.name, u"old");
    }
  }
}

}  // namespace
