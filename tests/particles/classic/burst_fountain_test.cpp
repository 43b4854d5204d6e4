/*
 * Checks how burst and fountain particle systems give birth to particles, set up their motion and
 * store themselves. Most tests set raw fields, drive a system by Advance or EmitAtPoint, then look
 * at its particle list; a fixed timeline takes the place of a running one where visibility
 * matters. The record tests save a system to bytes, or write an older record by hand, and read it
 * back through the object registry. That registry must be filled before a record can be read by
 * its class name, so the fixture registers the classes first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "classic_fixture.h"
#include "core/crt_rand.h"
#include "core/list_limits.h"
#include "core/math/angles.h"
#include "particles/classic/kinds/burst_ptcl_sys.h"
#include "particles/classic/kinds/fontain_ptcl_sys.h"
#include "particles/classic/kinds/fountain_presets.h"
#include "particles/classic/routines/age_routines.h"
#include "particles/classic/routines/motion_routines.h"

namespace classic_test {
namespace {

class BurstTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterClassicTestClasses(); }
};

// A burst that lives long enough for counting: 100 units at 4 units a second.
void LongLived(ZKW_BurstPtclSys& burst) {
  // Raw speed counts fourfold, so the particles live 100 / 4 = 25 s. That outlasts the time these
  // tests simulate, so the list size equals the number born.
  burst.startSpeed.SetValue(1);
  burst.distance.SetValue(100);
}

TEST_F(BurstTest, BurstsItsCountOncePerVisiblePhase) {
  ZKW_BurstPtclSys burst;
  LongLived(burst);
  burst.count.SetValue(10);
  // The burst owns the timeline; the reference lets the test change state and value between steps.
  FixedTimeline& timeline = UseFixedTimeline(burst);
  burst.Advance(0.1f);
  EXPECT_EQ(burst.particles.size(), 10u) << "no fade-in: all at once";
  burst.Advance(0.1f);
  EXPECT_EQ(burst.particles.size(), 10u) << "nothing more while it stays visible";

  // Hidden: a new phase, nothing due at the value 0 a hidden phase has once stepped.
  timeline.Set(TimingState::Hidden, 0.0f);
  // A hidden step starts the phase count afresh but leaves the 10 particles already born alive.
  burst.Advance(0.1f);
  EXPECT_EQ(burst.emitted, 0);
  EXPECT_EQ(burst.particles.size(), 10u);
  std::vector<size_t> sizes;
  // Each step tops the phase up to 10 x value, rounded down: 2, 5, 5 (from 5.9), 10, 10. Added to
  // the 10 from the earlier phase, that gives the sizes below. The repeated 1.0 shows that a full
  // phase adds nothing.
  for (float value : {0.25f, 0.5f, 0.59f, 1.0f, 1.0f}) {
    timeline.Set(TimingState::FadingIn, value);
    burst.Advance(0.1f);
    sizes.push_back(burst.particles.size());
  }
  EXPECT_EQ(sizes, (std::vector<size_t>{12, 15, 15, 20, 20}))
      << "in proportion to the visibility, rounded down, never past the count";

  // The value counts as it stands, also while hidden: a timeline just made or reset keeps its
  // value (a new random one 1.0) until it steps, and bursts the whole count at once.
  timeline.Set(TimingState::Hidden, 1.0f);
  // Going back to hidden opens another phase, so a value of 1.0 makes all 10 due again: 20 + 10 =
  // 30.
  burst.Advance(0.1f);
  EXPECT_EQ(burst.emitted, 10);
  EXPECT_EQ(burst.particles.size(), 30u);
  // Leaving the hidden state does not open a phase. The target of 2 lies below the 10 already
  // emitted, and the shortfall must neither remove particles nor lower the count.
  timeline.Set(TimingState::FadingIn, 0.25f);
  burst.Advance(0.1f);
  EXPECT_EQ(burst.particles.size(), 30u) << "nothing more in that phase";

  burst.Restart();
  EXPECT_TRUE(burst.particles.empty());
  EXPECT_EQ(burst.emitted, 0);

  // A count from a file fills the list to its limit and no further.
  ZKW_BurstPtclSys flood;
  LongLived(flood);
  flood.count.SetValue(std::numeric_limits<uint32_t>::max());
  // One shared particle fills the list, which spares making a separate object for each entry.
  auto one = DS_SafePtr<RoutineParticle>(std::make_unique<RoutineParticle>(D3DXVECTOR3{}));
  flood.particles.assign(kMaxParticlesPerList - 5, one);
  flood.Advance(0.1f);
  EXPECT_EQ(flood.particles.size(), kMaxParticlesPerList);
  // The phase count takes in the particles really born, not the number asked for.
  EXPECT_EQ(flood.emitted, 5);
}

TEST_F(BurstTest, FountainsFollowTheirRateAndTheVisibility) {
  struct Case {
    unsigned rate;
    float visibility;
    // A raw rate of 100 means 20 particles a second, and visibility scales that: 100 at 0.5 gives
    // 10.
    size_t perSecond;
  } cases[] = {{100, 1.0f, 20}, {100, 0.5f, 10}, {0, 1.0f, 0}, {50, 1.0f, 10}};
  for (const Case& c : cases) {
    ZKW_FontainPtclSys fountain;
    LongLived(fountain);
    fountain.counter.rate.SetValue(c.rate);
    UseFixedTimeline(fountain).Set(TimingState::Shown, c.visibility);
    // Twenty steps of 0.05 s make one second. At 10 a second a step is due half a particle, so the
    // fraction has to carry over from step to step.
    for (int i = 0; i < 20; ++i)
      fountain.Advance(0.05f);
    EXPECT_NEAR(double(fountain.particles.size()), double(c.perSecond), 1.0)
        << c.rate << " at " << c.visibility;
  }
  // While hidden the rate follows the value too: none at 0, all at a value a timeline keeps
  // until it steps.
  for (const auto& [value, born] : {std::pair{0.0f, 0u}, {1.0f, 4u}}) {
    ZKW_FontainPtclSys hidden;
    LongLived(hidden);
    hidden.counter.rate.SetValue(100);
    UseFixedTimeline(hidden).Set(TimingState::Hidden, value);
    // 20 a second for 0.2 s makes 4 at the value 1.
    hidden.Advance(0.2f);
    EXPECT_EQ(hidden.particles.size(), born) << value;
  }
  ZKW_FontainPtclSys warm;
  LongLived(warm);
  // Pre-warming takes 51 steps of 0.1 s, as the float sum stays just under 5 s after 50. At 20 a
  // second that makes 102, and none has reached its 25 s.
  warm.Restart();
  EXPECT_NEAR(double(warm.particles.size()), 102.0, 1.0) << "a fountain pre-warms 5.1 s";
}

TEST_F(BurstTest, SetUpGivesLifetimeMotionAndDirection) {
  ZKW_BurstPtclSys burst;
  burst.startSpeed.SetValue(5);  // 20 units a second
  // Lifetime is distance over speed: 60 / 20 = 3 s.
  burst.distance.SetValue(60);
  burst.sector.SetValue(90);
  // Without spread the direction is exact, so the velocity can be compared with fixed numbers.
  burst.sector.spread.SetValue(0);
  burst.emitter.point.RawValue() = {50, 50, 0};
  // The newborns are returned and also added to the system's own list, as the last check of this
  // burst shows.
  RoutineParticleList born = burst.EmitAtPoint(1);
  ASSERT_EQ(born.size(), 1u);
  RoutineParticle& p = *born.front();
  EXPECT_EQ(p.LifeLimit(), 3.0f);
  EXPECT_EQ(p.ownOpacity, 0.0f);
  EXPECT_NE(dynamic_cast<IPR_Kinematic*>(p.routines.back().Get()), nullptr);
  EXPECT_NEAR(p.velocity.x, 0.0f, 1e-4f);
  // Picture y grows downwards, so an upward direction has a negative y.
  EXPECT_NEAR(p.velocity.y, -20.0f, 1e-4f) << "90 degrees point up the picture";
  EXPECT_EQ(burst.particles.size(), 1u);

  // No distance at no speed lives no time instead of a NaN.
  ZKW_BurstPtclSys still;
  // Both fields keep their defaults, so the plain quotient would be 0 / 0.
  still.EmitAtPoint(1);
  EXPECT_EQ(still.particles.front()->LifeLimit(), 0.0f);
}

TEST_F(BurstTest, FocusedParticlesStartScatteredAndFlyToTheFocus) {
  ZKW_BurstPtclSys parallel;
  parallel.startSpeed.SetValue(1);
  parallel.focus.SetValue(1);
  parallel.scatterRadius.SetValue(10);
  parallel.sector.SetValue(0);
  // Start positions are scattered, so twenty particles are checked against a rule instead of fixed
  // positions.
  for (const auto& p : parallel.EmitAtPoint(20)) {
    EXPECT_NEAR(p->velocity.x, 4.0f, 1e-5f);
    EXPECT_NEAR(p->velocity.y, 0.0f, 1e-5f) << "spread 0: all along the direction";
    EXPECT_LE(std::hypot(p->position.x, p->position.y), 10.0f + 1e-4f);
  }

  ZKW_BurstPtclSys focused;
  focused.startSpeed.SetValue(1);
  focused.focus.SetValue(1);
  focused.scatterRadius.SetValue(10);
  focused.sector.SetValue(0);
  // Half the spread is the angle used: 60 / 2 = 30 degrees.
  focused.sector.spread.SetValue(60);  // the focus lies 10 / sin 30 = 20 along +x
  for (const auto& p : focused.EmitAtPoint(20)) {
    const D3DXVECTOR3 towards = D3DXVECTOR3(20, 0, 0) - p->position;
    // Starts lie within 10 of the origin and the focus is 20 away, so the length is at least about
    // 10 and the division below cannot meet zero.
    const float length = std::hypot(towards.x, towards.y);
    // The speed of 4 is split along the unit vector to the focus. From (0, 10) the way is (20,
    // -10) with length 22.36, which gives a velocity of about (3.58, -1.79).
    EXPECT_NEAR(p->velocity.x, towards.x / length * 4, 1e-3f);
    EXPECT_NEAR(p->velocity.y, towards.y / length * 4, 1e-3f);
  }
}

TEST_F(BurstTest, FireAcceleratesAlongItsDirectionAndSmokeDriftsWithoutGravity) {
  DS_PtclFire fire;
  fire.sector.SetValue(90);
  // Raw gravity counts fivefold. Fire applies it along the sector direction, here 90 degrees,
  // hence the negative y below.
  fire.appearance.gravity.SetValue(4);  // 20
  fire.EmitAtPoint(1);
  EXPECT_NEAR(fire.particles.front()->acceleration.y, -20.0f, 1e-4f);

  DS_PtclSmoke smoke;
  smoke.wind.SetValue(50);  // 50 x 10 - 500 = 0
  smoke.appearance.airResistance.SetValue(30);
  // Gravity is switched on with a strength of 10 on purpose: emitting must clear the flag in the
  // smoke's own appearance and leave the particle without acceleration.
  smoke.appearance.flags = ParticleAppearance::kGravity;
  smoke.appearance.gravityDirection.SetValue(1);
  smoke.appearance.gravity.SetValue(10);
  smoke.EmitAtPoint(1);
  RoutineParticle& p = *smoke.particles.front();
  auto* wind = dynamic_cast<IPR_Wind*>(p.routines.front().Get());
  ASSERT_NE(wind, nullptr) << "the wind comes first";
  EXPECT_EQ(wind->wind, D3DXVECTOR3(0, 0, 0));
  // Air resistance reaches the particle as the wind's coefficient, 30 / 100 = 0.3, so no separate
  // resistance routine may be added; the loop below checks that.
  EXPECT_FLOAT_EQ(wind->coefficient, 0.3f);
  EXPECT_EQ(p.acceleration, D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(smoke.appearance.flags & ParticleAppearance::kGravity, 0u);
  for (const auto& routine : p.routines)
    EXPECT_EQ(dynamic_cast<IPR_AirResist*>(routine.Get()), nullptr);
}

TEST_F(BurstTest, AttachTurnsOffsetOscillationsOnAndMakesOneBatch) {
  DS_WaterJet jet;
  std::unique_ptr<ZKW_RenderObj> object = jet.CreateRuntimeObject();
  // A cast to a reference throws on a wrong type, so the test fails here instead of going on with
  // a null pointer.
  auto& mech = dynamic_cast<ZKW_ParticleSystemMech&>(*object);
  EXPECT_EQ(mech.batches.size(), 1u);
  EXPECT_EQ(mech.quadCounts, std::vector<uint32_t>{0});
  // The flag is set on the runtime copy during attachment; the description it was copied from must
  // stay unchanged.
  EXPECT_TRUE(mech.ctrl->appearance.flags & ParticleAppearance::kOffsetOscillation);
  EXPECT_FALSE(jet.appearance.flags & ParticleAppearance::kOffsetOscillation);
}

void SetBurstFields(ZKW_BurstPtclSys& b) {
  b.emitter.point.RawValue() = {1.5f, -2.5f, 3.0f};
  b.count.SetValue(12);
  b.startSpeed.SetValue(7);
  b.distance.SetValue(90);
  b.spatial.SetValue(1);
  b.sector.SetValue(45);
  b.sector.spread.SetValue(30);
  b.focus.SetValue(1);
  b.scatterRadius.SetValue(6);
  // Size and speed belong to the base control, so the nested control record is exercised along
  // with the burst's own fields.
  b.appearance.size.SetValue(14);
  b.speed.SetValue(150);
}

TEST_F(BurstTest, EverySevenKindRoundTripsThroughItsClassName) {
  // The order matters: smoke at index 4 and the water jet at index 5 are picked out again after
  // the loop.
  std::vector<std::unique_ptr<ZKW_BurstPtclSys>> kinds;
  kinds.push_back(std::make_unique<ZKW_BurstPtclSys>());
  kinds.push_back(std::make_unique<ZKW_FontainPtclSys>());
  auto fire = std::make_unique<DS_PtclFire>();
  // Fields that a kind adds to the burst get values too, so the byte comparison notices if one is
  // lost.
  fire->keptInt = -3;
  fire->kept1.SetValue(1);
  fire->kept2.SetValue(2);
  fire->kept3.SetValue(3);
  kinds.push_back(std::move(fire));
  auto stream = std::make_unique<DS_PtclFireStream>();
  stream->kept.SetValue(8);
  kinds.push_back(std::move(stream));
  auto smoke = std::make_unique<DS_PtclSmoke>();
  smoke->kept.SetValue(5);
  smoke->wind.SetValue(61);
  kinds.push_back(std::move(smoke));
  kinds.push_back(std::make_unique<DS_WaterJet>());
  kinds.push_back(std::make_unique<DS_LightBeams>());
  for (auto& kind : kinds) {
    SetBurstFields(*kind);
    // The cast also matches kinds derived from the fountain; the others have no rate to set.
    if (auto* fountain = dynamic_cast<ZKW_FontainPtclSys*>(kind.get()))
      fountain->counter.rate.SetValue(33);
    const std::vector<uint8_t> bytes = Saved(*kind);
    // Both results start at the wrong value, so the checks pass only if the read sets them.
    uint64_t left = 1;
    bool failed = true;
    auto read = ReadObject(bytes, &left, &failed);
    ASSERT_NE(read, nullptr);
    // Plain references let typeid see the dynamic type without a smart pointer dereference inside
    // its operand.
    const auto& readObject = *read;
    const auto& kindObject = *kind;
    EXPECT_EQ(typeid(readObject), typeid(kindObject));
    EXPECT_EQ(left, 0u);
    EXPECT_FALSE(failed);
    // Saving the object read back must give the same bytes, which also covers fields not checked
    // by name.
    EXPECT_EQ(Saved(*read), bytes) << typeid(kindObject).name();
    const auto& burst = dynamic_cast<const ZKW_BurstPtclSys&>(*read);
    EXPECT_EQ(burst.emitter.point.Value(), D3DXVECTOR3(1.5f, -2.5f, 3.0f));
    EXPECT_FLOAT_EQ(burst.startSpeed.Scaled(), 28.0f);
    EXPECT_NEAR(burst.SectorDirection().y, -std::sin(kPi / 4), 1e-6f);
  }
  const auto smokeBytes = Saved(*kinds[4]);
  // Wind scales as raw x 10 - 500: 61 gives 110.
  EXPECT_FLOAT_EQ(dynamic_cast<DS_PtclSmoke&>(*ReadObject(smokeBytes)).wind.Scaled(), 110.0f);
  const auto jetBytes = Saved(*kinds[5]);
  // The jet's record is read by hand to pin its layout: its own name and version 0, then straight
  // the header of the nested record.
  ReadArchive jet(jetBytes);
  zkw_string name;
  uint32_t version = 9;
  jet.archive().io().ReadWideString(name);
  jet.archive().io().ReadDword(version);
  EXPECT_EQ(name, u"DS_WaterJet");
  EXPECT_EQ(version, 0u);
  EXPECT_EQ(ReadBaseHeader(jet.archive()), 2u) << "the fountain's record follows at once";
}

// The motion fields of a burst body, as versions 1 to 4 store them.
void WriteMotion(DS_IOF_Virtual& io, bool withCount) {
  // The emitter point comes first, as x, y and z.
  for (float v : {4.0f, 5.0f, 0.0f})
    io.WriteFloat(v);
  // A fountain's record has no count here; its rate stands before these fields instead.
  if (withCount) io.WriteUInt32(9);
  io.WriteUInt32(3);   // speed
  io.WriteUInt32(40);  // distance
  io.WriteInt32(0);
  io.WriteUInt32(270);
  io.WriteUInt32(20);
}

// Older bursts nest an older control record, which stores neither gravity nor envelopes.
std::vector<uint8_t> LegacyBurst(uint32_t version) {
  const std::vector<uint8_t> nested = LegacyControl(4, {1}, true);
  return Bytes([&](DS_IOF_Archive& a) {
    DS_IOF_Virtual& io = a.io();
    io.WriteWideString(u"ZKW_BurstPtclSys");
    io.WriteDword(version);
    WriteMotion(io, true);
    io.WriteUInt32(6);  // gravity
    io.WriteInt32(1);   // upwards
    // Focus and scatter radius exist from version 2 on. Writing them for version 1 would shift the
    // nested record that follows.
    if (version >= 2) {
      io.WriteInt32(1);
      io.WriteUInt32(15);
    }
    io.WriteBytes(uint32_t(nested.size()), nested.data());
  });
}

TEST_F(BurstTest, OlderBurstAndFountainRecords) {
  // Versions 1 and 3 lie on either side of both changes: the focus fields arriving at 2 and the
  // envelope defaults changing at 3.
  for (uint32_t version : {1u, 3u}) {
    uint64_t left = 1;
    auto read = ReadObject(LegacyBurst(version), &left);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(left, 0u) << version;
    const auto& burst = dynamic_cast<const ZKW_BurstPtclSys&>(*read);
    EXPECT_EQ(burst.count.Value(), 9u);
    EXPECT_EQ(burst.sector.Value(), 270u);
    EXPECT_EQ(burst.appearance.gravity.Value(), 6u);
    // The stored direction is moved up by one: 1 (upwards) becomes 2, and in the fountain below 0
    // (downwards) becomes 1. Reading also turns the gravity flag on.
    EXPECT_EQ(burst.appearance.gravityDirection.Value(), 2);
    EXPECT_TRUE(burst.appearance.flags & ParticleAppearance::kGravity);
    EXPECT_EQ(burst.focus.Value(), version == 1 ? 0 : 1);
    EXPECT_EQ(burst.scatterRadius.Value(), version == 1 ? 0u : 15u);
    // The record stores no envelope, so the reader fills it in by version: 10 and 60 below version
    // 3, otherwise 0 and 100.
    EXPECT_EQ(burst.appearance.opacityEnvelope.riseEnd.Value(), version < 3 ? 10u : 0u);
    EXPECT_EQ(burst.appearance.opacityEnvelope.fallStart.Value(), version < 3 ? 60u : 100u);
  }

  const std::vector<uint8_t> nested = LegacyControl(4, {1}, true);
  // The old fountain is flat: rate, motion and gravity stand directly in its record, with no burst
  // record between them and the nested control.
  const auto flat = Bytes([&](DS_IOF_Archive& a) {
    DS_IOF_Virtual& io = a.io();
    io.WriteWideString(u"ZKW_FontainPtclSys");
    io.WriteDword(1);
    io.WriteUInt32(60);
    WriteMotion(io, false);
    io.WriteUInt32(2);
    io.WriteInt32(0);  // downwards
    io.WriteBytes(uint32_t(nested.size()), nested.data());
  });
  uint64_t left = 1;
  auto read = ReadObject(flat, &left);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(left, 0u);
  const auto& fountain = dynamic_cast<const ZKW_FontainPtclSys&>(*read);
  EXPECT_EQ(fountain.counter.rate.Value(), 60u);
  EXPECT_EQ(fountain.emitter.point.Value(), D3DXVECTOR3(4, 5, 0));
  // With no count in the record, the field stays at 0.
  EXPECT_EQ(fountain.count.Value(), 0u);
  EXPECT_EQ(fountain.distance.Value(), 40u);
  EXPECT_EQ(fountain.appearance.gravityDirection.Value(), 1);
  EXPECT_EQ(fountain.focus.Value(), 0);
  EXPECT_EQ(fountain.appearance.opacityEnvelope.fallStart.Value(), 60u);
}

}  // namespace
}  // namespace classic_test
