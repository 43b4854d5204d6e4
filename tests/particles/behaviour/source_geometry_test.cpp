/*
 * Checks the geometry that creates, updates and stores the particles of a source. A new particle
 * gets an atlas cell, a chain of transforms and the geometry's position; its size and opacity are
 * worked out at each update. The random draws must keep their order, because the same seed has to
 * give the same particle, and one test replays them by hand. The record test reads the base part
 * into an existing object, without looking the class up by name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "core/archive/ds_iof_r.h"
#include "core/archive/resource_buffer.h"
#include "core/crt_rand.h"
#include "core/math/angles.h"
#include "particles/behaviour/particle/oscillation_transforms.h"
#include "particles/behaviour/sources/zkw_ptclsys_geometry.h"
#include "record_bytes.h"

namespace {

using behaviour_test::Saved;

// A cell is stored as width, height, left and top in parts of the texture: a 4 by 2 grid gives
// 0.25, 0.5, column / 4 and row / 2. These fractions are exact in binary, so the sets can be
// compared without a tolerance.
TEST(SourceGeometry, AtlasCellsFollowTheGrid) {
  ZKW_PtclSys_Geometry geometry;
  const ParticleHandle one = geometry.NewParticle(nullptr);
  EXPECT_FLOAT_EQ(one->presetCell[0], 1.0f);
  EXPECT_FLOAT_EQ(one->presetCell[1], 1.0f);
  EXPECT_FLOAT_EQ(one->presetCell[2], 0.0f);
  EXPECT_FLOAT_EQ(one->presetCell[3], 0.0f);

  geometry.SetAtlasGrid(4, 2);
  std::set<float> lefts, tops;
  // With 200 random picks it is practically certain that each of the four columns and two rows
  // turns up.
  for (int i = 0; i < 200; ++i) {
    const ParticleHandle p = geometry.NewParticle(nullptr);
    EXPECT_FLOAT_EQ(p->presetCell[0], 0.25f);
    EXPECT_FLOAT_EQ(p->presetCell[1], 0.5f);
    lefts.insert(p->presetCell[2]);
    tops.insert(p->presetCell[3]);
  }
  EXPECT_EQ(lefts, (std::set<float>{0.0f, 0.25f, 0.5f, 0.75f}));
  EXPECT_EQ(tops, (std::set<float>{0.0f, 0.5f}));

  geometry.SetAtlasGrid(0, -3);  // counts as 1 x 1
  EXPECT_FLOAT_EQ(geometry.NewParticle(nullptr)->presetCell[0], 1.0f);
}

TEST(SourceGeometry, InitParticleDrawsInItsOrder) {
  ZKW_PtclSys_Geometry geometry;
  geometry.SetAtlasGrid(4, 2);
  ParticleRecord p;
  p.transforms.clear();
  crt_srand(77);
  geometry.InitParticle(p);

  // Seeding again replays the same sequence. An added, missing or swapped draw in InitParticle
  // shifts all the numbers after it, so the checks below must draw in the same order: column, row,
  // four pairs of phase and seed, then the spin.
  crt_srand(77);
  const int column = crt_rand() % 4;
  const int row = crt_rand() % 2;
  EXPECT_FLOAT_EQ(p.presetCell[2], column / 4.0f);
  EXPECT_FLOAT_EQ(p.presetCell[3], row / 2.0f);
  ASSERT_EQ(p.transforms.size(), 7u);
  // The two jitter transforms use no random numbers here, so the next draw belongs to the first
  // oscillator.
  EXPECT_NE(dynamic_cast<PtclTr_JitterCtrl*>(p.transforms[0].Get()), nullptr);
  EXPECT_NE(dynamic_cast<PtclTr_JitterUpdater*>(p.transforms[1].Get()), nullptr);
  const int slots[] = {1, 2, 3, 4};
  for (int i = 0; i < 4; ++i) {
    auto* o = dynamic_cast<PtclTr_Oscilator*>(p.transforms[2 + i].Get());
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->harmonic.k, slots[i]);
    // The draw stands inside the check, which works because googletest evaluates each argument
    // once.
    EXPECT_FLOAT_EQ(o->harmonic.phase, crt_rand_unit() * kTwoPi) << i;
    // n is at most 32766, so n * n + 2 is at most 1073610758 and fits in an int.
    const int n = crt_rand() % 32767;
    EXPECT_EQ(o->perlin.seed, n * n + 2) << i;
  }
  auto* spin = dynamic_cast<PtclTr_StandardSpin*>(p.transforms[6].Get());
  ASSERT_NE(spin, nullptr);
  // A unit draw is stretched from 0 to 1 onto -1 to 1, so the random angle can go either way; the
  // speed keeps its draw as it is.
  EXPECT_FLOAT_EQ(spin->angleRandom, crt_rand_unit() * 2.0f - 1.0f);
  EXPECT_FLOAT_EQ(spin->speedRandom, crt_rand_unit());
  EXPECT_EQ(spin->spinSign, crt_rand() % 2 != 0 ? 1 : -1);
  EXPECT_FLOAT_EQ(spin->spinAngle, 0.0f);
}

TEST(SourceGeometry, NewParticlesStartAtThePositionWithTheSizeOfTheGeometry) {
  ZKW_PtclSys_Geometry geometry;
  geometry.position.SetValue(D3DXVECTOR3(3, 4, 5));
  const ParticleHandle parent(std::make_unique<ParticleRecord>());
  const ParticleHandle p = geometry.NewParticle(&parent);
  EXPECT_EQ(p->Parent(), parent.Get());
  EXPECT_FLOAT_EQ(p->Position().x, 3.0f);
  EXPECT_FLOAT_EQ(p->Position().z, 5.0f);
  ASSERT_EQ(geometry.particles.size(), 1u);
  // A new geometry's size is 0 %.
  geometry.UpdateParticles(0.1f);
  EXPECT_FLOAT_EQ(p->floats[ParticleRecord::kScale], 0.0f);
  // The size is looked up at each update, so a particle that already exists follows the change.
  geometry.size.value.SetValue(100);
  geometry.UpdateParticles(0.1f);
  EXPECT_FLOAT_EQ(p->floats[ParticleRecord::kScale], 1.0f);
  EXPECT_FLOAT_EQ(p->floats[ParticleRecord::kAlpha], 1.0f);
}

TEST(SourceGeometry, UpdateDropsTheDeadAndKeepsTheOrder) {
  ZKW_PtclSys_Geometry geometry;
  for (int i = 0; i < 5; ++i)
    geometry.NewParticle(nullptr);
  // The copied list keeps handles to all five records, so they can still be compared after the
  // geometry has dropped some of them.
  const ParticleList all = geometry.particles;
  // Particles 1 and 2 (adjacent) and 4 die.
  for (int i : {1, 2, 4})
    AttachTransform<PtclTr_MaxAge>(*all[i], 0.0f);
  geometry.UpdateParticles(0.1f);
  ASSERT_EQ(geometry.particles.size(), 2u);
  EXPECT_EQ(geometry.particles[0].Get(), all[0].Get());
  EXPECT_EQ(geometry.particles[1].Get(), all[3].Get());
  for (const ParticleHandle& p : geometry.particles)
    AttachTransform<PtclTr_MaxAge>(*p, 0.0f);
  geometry.UpdateParticles(0.1f);
  EXPECT_TRUE(geometry.particles.empty());
  // Clearing a list that is already empty must work as well.
  geometry.ClearParticles();
  EXPECT_TRUE(geometry.particles.empty());
}

TEST(SourceGeometry, BaseRecordRoundTrips) {
  ZKW_PtclSys_Geometry written;
  written.name = u"stars";
  written.position.SetValue(D3DXVECTOR3(1, -2, 3));
  written.size.value.SetValue(120);
  written.size.spread.SetValue(30);
  written.sizeOscillation.mode.SetValue(1);
  written.translucencyOscillation.frequency.SetValue(7);
  written.translucency.value.SetValue(25);
  written.translucency.jitter.SetValue(10);
  written.sizeEnvelope.values[1].SetValue(20);
  written.translucencyEnvelope.values[5].SetValue(40);
  written.alongOscillation.amplitude.SetValue(9);
  written.acrossOscillation.mode.SetValue(2);
  written.spin.mode.SetValue(2);
  written.spin.angle.value.SetValue(45);
  const std::vector<uint8_t> bytes = Saved(written);

  ResourceBuffer buffer;
  buffer.SetMemory(bytes.data(), bytes.size());
  DS_IOF_Archive archive(std::make_unique<DS_IOF_R<ResourceBuffer>>(&buffer));
  ZKW_PtclSys_Geometry read;
  ReadGeometryBasePart(archive, read);
  EXPECT_FALSE(archive.Failed());
  EXPECT_EQ(buffer.Remaining(), 0u);
  EXPECT_EQ(Saved(read), bytes);
  EXPECT_FLOAT_EQ(read.size.value.Scaled(), 1.2f);
  // Translucency turns into opacity, 1 - 0.25 = 0.75, while size is a plain percentage and the
  // offset amplitude is taken in units.
  EXPECT_FLOAT_EQ(read.translucency.value.Scaled(), 0.75f);
  EXPECT_FLOAT_EQ(read.alongOscillation.amplitude.Scaled(), 9.0f);

  // A new geometry: the offset oscillations default to 50 units.
  EXPECT_FLOAT_EQ(ZKW_PtclSys_Geometry().acrossOscillation.amplitude.Scaled(), 50.0f);
}

}  // namespace
