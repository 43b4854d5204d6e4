/*
 * Checks how a particle's look is stored, copied, read from older records and applied to
 * particles. The record tests turn an appearance into bytes and compare those bytes, so a single
 * comparison covers every field that is written, and single checks follow for what bytes alone do
 * not show. The particle tests seed the C random generator, let the appearance set up a particle,
 * then seed again and repeat the draws in the same order. That makes the order of draws part of
 * the tested behaviour. The envelope test moves a particle's age by hand and asks for its size and
 * opacity.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "classic_fixture.h"
#include "core/crt_rand.h"
#include "core/link/builtin_effects.h"
#include "core/math/angles.h"
#include "particles/classic/appearance/particle_appearance.h"
#include "particles/classic/routines/age_routines.h"
#include "particles/classic/routines/color_routine.h"
#include "particles/classic/routines/motion_routines.h"
#include "particles/classic/routines/value_routines.h"
#include "platform/math/d3dx_math.h"

namespace classic_test {
namespace {

class AppearanceTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, not before each test.
  static void SetUpTestSuite() { RegisterClassicTestClasses(); }
};

// The bytes serve as the measure of equality: two looks count as the same when they save the same.
std::vector<uint8_t> SavedLook(const ParticleAppearance& look) {
  return Bytes([&](DS_IOF_Archive& a) { look.Save(a); });
}

// An appearance read from `bytes` as version `version`; `left` gets the unread byte count.
std::unique_ptr<ParticleAppearance> Read(std::vector<uint8_t> bytes, int32_t version,
                                         uint64_t* left = nullptr) {
  // The version comes as an argument because the bytes of an appearance do not carry it, so a test
  // must pass the one its bytes were laid out for.
  auto look = std::make_unique<ParticleAppearance>();
  ReadArchive source(std::move(bytes));
  look->Read(source.archive(), version);
  if (left != nullptr) *left = source.Remaining();
  return look;
}

void SetOscillation(OscillationParams& o, int mode, unsigned frequency, unsigned amplitude) {
  o.mode.SetValue(mode);
  o.frequency.SetValue(frequency);
  o.amplitude.SetValue(amplitude);
}

// Every stored field away from its default, each to a value of its own.
void SetEveryField(ParticleAppearance& a) {
  // Nearly all numbers differ from each other, so a reader that swaps two neighbouring fields
  // produces different bytes. A new stored field needs a line here with a value other than its
  // default, or the round trip cannot notice that it is dropped.
  DS_NamedFileLinkData picture({DS_ImageFileLink(u"spark.png", 41), DS_ImageFileLink(u"b", 2)});
  picture.valueA = 4;
  picture.valueB = 2;
  picture.currentName = u"spark.png";
  picture.currentId = 41;
  a.picture.SetValue(picture);
  a.effectLink = BuiltinEffect(kBlurGlowEffect);
  a.frameSpeed.SetValue(7);
  a.framesBackwards.SetValue(1);
  a.flipVertical.SetValue(2);
  a.flipHorizontal.SetValue(3);
  a.size.SetValue(31);
  a.colorSet.colors.RawValue() = {0x112233, 0x445566, 0x778899};
  a.colorSet.mode1.SetValue(2);
  a.colorSet.mode2.SetValue(5);
  a.colorSet.opacity.SetValue(20);
  a.sizeEnvelope.riseEnd.SetValue(11);
  a.sizeEnvelope.fallStart.SetValue(12);
  a.sizeEnvelope.startFactor.SetValue(13);
  a.sizeEnvelope.endFactor.SetValue(14);
  a.opacityEnvelope.riseEnd.SetValue(15);
  a.opacityEnvelope.fallStart.SetValue(16);
  a.opacityEnvelope.startFactor.SetValue(17);
  a.opacityEnvelope.endFactor.SetValue(18);
  a.sizeSpread.SetValue(19);
  a.opacitySpread.SetValue(21);
  a.spinDirection.SetValue(2);
  a.spinSpeed.SetValue(22);
  a.spinSpread.SetValue(23);
  a.blend.SetValue(1);
  a.orientation.SetValue(1);
  a.startAngle.SetValue(24);
  a.angleSpread.SetValue(25);
  a.glowMode.SetValue(2);
  a.glowSurface.reduction.SetValue(26);
  a.glowColour.SetValue(0x123456);
  a.glowBrightness.SetValue(27);
  a.glowPasses.SetValue(3);
  SetOscillation(a.opacityOscillation, 1, 28, 29);
  SetOscillation(a.sizeOscillation, 2, 30, 32);
  a.flags = 0x1F;
  a.gravityDirection.SetValue(2);
  a.gravity.SetValue(33);
  a.airResistance.SetValue(34);
  SetOscillation(a.alongOscillation, 1, 35, 36);
  SetOscillation(a.acrossOscillation, 2, 37, 38);
}

TEST_F(AppearanceTest, DefaultsAreTheDocumentedOnes) {
  ParticleAppearance a;
  EXPECT_EQ(a.frameSpeed.Value(), 1u);
  EXPECT_FLOAT_EQ(a.frameSpeed.Scaled(), 0.01f);
  EXPECT_EQ(a.colorSet.colors.Value(), (std::vector<uint32_t>{0xFFFFFF, 0}));
  EXPECT_EQ(a.colorSet.mode2.Value(), -1) << "random phase";
  EXPECT_EQ(a.colorSet.opacity.Scaled(), 255);
  EXPECT_EQ(a.sizeEnvelope.fallStart.Scaled(), 1.0f);
  // Stored as 0: the spread scales to 1 minus its hundredths, so no spread means a lower bound of
  // 1.
  EXPECT_EQ(a.spinSpread.Scaled(), 1.0f);
  EXPECT_EQ(a.glowSurface.reduction.Value(), 50u);
  EXPECT_EQ(a.glowColour.Value(), 0x0000FFFFu);
  EXPECT_FLOAT_EQ(a.glowBrightness.Scaled(), 2.0f);
  EXPECT_EQ(a.glowPasses.Value(), 2);
  EXPECT_FLOAT_EQ(a.opacityOscillation.amplitude.Scaled(), 0.5f);
  // The same kind of block scales differently by use. Here 50 stays 50, while the opacity
  // amplitude above comes out as 0.5.
  EXPECT_EQ(a.alongOscillation.amplitude.Value(), 50u);
  EXPECT_FLOAT_EQ(a.alongOscillation.amplitude.Scaled(), 50.0f);
  EXPECT_EQ(a.size.Value(), 0u);
  EXPECT_EQ(a.flipHorizontal.Value(), 0);
}

TEST_F(AppearanceTest, EveryFieldRoundTrips) {
  ParticleAppearance source;
  SetEveryField(source);
  const std::vector<uint8_t> bytes = SavedLook(source);
  // Starts at 1 so that the 0 below must come from the read.
  uint64_t left = 1;
  auto read = Read(bytes, ParticleAppearance::kVersion, &left);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(SavedLook(*read), bytes);

  // And field by field, where a reader could mix up neighbours.
  EXPECT_EQ(read->picture.Value().links.size(), 2u);
  EXPECT_EQ(read->picture.Value().valueA, 4u);
  EXPECT_EQ(read->effectLink.id, kBlurGlowEffect);
  EXPECT_EQ(read->flipVertical.Value(), 2);
  EXPECT_EQ(read->flipHorizontal.Value(), 3);
  EXPECT_EQ(read->colorSet.mode2.Value(), 5);
  EXPECT_EQ(read->sizeEnvelope.endFactor.Value(), 14u);
  EXPECT_EQ(read->opacityEnvelope.startFactor.Value(), 17u);
  // The source had 18 here, and 0 is the default. Comparing the bytes cannot show this, because
  // the value is in neither of the two.
  EXPECT_EQ(read->opacityEnvelope.endFactor.Value(), 0u)
      << "the start factor is stored twice, the end factor not at all";
  EXPECT_EQ(read->spinSpread.Value(), 23u);
  EXPECT_EQ(read->glowSurface.reduction.Value(), 26u);
  EXPECT_EQ(read->glowColour.Value(), 0x123456u);
  EXPECT_EQ(read->sizeOscillation.mode.Value(), 2);
  EXPECT_EQ(read->acrossOscillation.amplitude.Value(), 38u);
  EXPECT_EQ(read->flags, 0x1Fu);
  EXPECT_EQ(read->airResistance.Value(), 34u);
}

TEST_F(AppearanceTest, CopyAndAssignCarryEveryValue) {
  ParticleAppearance source;
  SetEveryField(source);
  const std::vector<uint8_t> bytes = SavedLook(source);
  ParticleAppearance copy(source);
  EXPECT_EQ(SavedLook(copy), bytes);
  ParticleAppearance assigned;
  // Assign works on an object that already exists, so it has to overwrite every default.
  assigned.Assign(source);
  EXPECT_EQ(SavedLook(assigned), bytes);
  // The bytes hold stored values only, so the scaled one needs its own check: 1 - 0.23 = 0.77.
  EXPECT_FLOAT_EQ(copy.spinSpread.Scaled(), 0.77f) << "the copy derives scaled values afresh";
}

// The start of every record: picture, effect link, frame speed, three flags, size.
void WriteCommon(DS_IOF_Archive& a, int32_t version) {
  DS_IOF_Virtual& io = a.io();
  // From version 7 on the picture is a whole link block. Before that it is a count word, a name
  // and a 64-bit id, which the reader has to put into the current name and id.
  if (version >= 7) {
    WriteNamedFileLinkData(a, DS_NamedFileLinkData({DS_ImageFileLink(u"p.png", 3)}));
  } else {
    io.WriteDword(1);
    io.WriteWideString(u"p.png");
    io.WriteInt64(3);
  }
  io.WriteWideString(u"glimres.dll");
  io.WriteInt64(kBlurGlowEffect);
  io.WriteUInt32(9);
  io.WriteInt32(1);
  io.WriteInt32(0);
  io.WriteInt32(1);
  io.WriteUInt32(12);
  // The start also holds one colour and the opacity value. A set of several colours is not part of
  // it.
  io.WriteDword(0x0000FF);
  io.WriteUInt32(40);
}

TEST_F(AppearanceTest, OlderRecordsKeepTheLaterFieldsAtTheirDefaults) {
  // Version 1: the common fields only.
  uint64_t left = 1;
  // The bytes end with the common fields, so a reader that asks for any later field would run past
  // the end.
  auto v1 = Read(Bytes([](DS_IOF_Archive& a) { WriteCommon(a, 1); }), 1, &left);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(v1->picture.Value().currentName, u"p.png");
  EXPECT_EQ(v1->picture.Value().currentId, 3);
  EXPECT_EQ(v1->frameSpeed.Value(), 9u);
  EXPECT_EQ(v1->flipHorizontal.Value(), 1);
  EXPECT_EQ(v1->size.Value(), 12u);
  // The record has a single colour. It replaces the first entry, and the second keeps its default
  // 0.
  EXPECT_EQ(v1->colorSet.colors.Value(), (std::vector<uint32_t>{0x0000FF, 0}));
  EXPECT_EQ(v1->colorSet.opacity.Value(), 40u);
  EXPECT_EQ(v1->sizeEnvelope.fallStart.Value(), 100u);
  EXPECT_EQ(v1->orientation.Value(), 0);
  EXPECT_EQ(v1->glowPasses.Value(), 2);

  // Version 3: envelopes, spreads and spin, then the four factors; a spinning picture turns.
  const auto v3bytes = Bytes([](DS_IOF_Archive& a) {
    // The six values are rise end and fall start of the size, the same two of the opacity, and the
    // two spreads. In the four factors further down, the last two both belong to the opacity's
    // start factor, so 3 is read and then replaced by 4.
    WriteCommon(a, 3);
    DS_IOF_Virtual& io = a.io();
    for (uint32_t v : {10u, 90u, 20u, 80u, 5u, 6u})
      io.WriteUInt32(v);
    io.WriteInt32(1);    // spin direction
    io.WriteUInt32(4);   // spin speed
    io.WriteUInt32(30);  // spin spread
    io.WriteInt32(1);    // blend
    for (uint32_t v : {1u, 2u, 3u, 4u})
      io.WriteUInt32(v);
  });
  auto v3 = Read(v3bytes, 3, &left);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(v3->opacityEnvelope.fallStart.Value(), 80u);
  EXPECT_EQ(v3->spinSpeed.Value(), 4u);
  EXPECT_EQ(v3->spinSpread.Value(), 30u);
  EXPECT_EQ(v3->blend.Value(), 1);
  EXPECT_EQ(v3->opacityEnvelope.startFactor.Value(), 4u) << "the fourth factor wins";
  EXPECT_EQ(v3->opacityEnvelope.endFactor.Value(), 0u);
  // The record has no orientation. The reader derives it from the spin, which is switched on here.
  EXPECT_EQ(v3->orientation.Value(), ParticleAppearance::kSpinning);
  EXPECT_EQ(v3->glowMode.Value(), 0);

  // Version 4 stores the orientation and angles itself.
  const auto v4bytes = Bytes([](DS_IOF_Archive& a) {
    WriteCommon(a, 4);
    DS_IOF_Virtual& io = a.io();
    for (int i = 0; i < 6; ++i)
      io.WriteUInt32(0);
    io.WriteInt32(0);
    io.WriteUInt32(4);
    io.WriteUInt32(0);
    io.WriteInt32(0);
    for (int i = 0; i < 4; ++i)
      io.WriteUInt32(0);
    // The stored 1 is the orientation, followed by the start angle and the angle spread. All
    // values before it but the spin speed are zero, so these three must be taken from the right
    // place.
    io.WriteInt32(1);
    io.WriteUInt32(45);
    io.WriteUInt32(15);
  });
  auto v4 = Read(v4bytes, 4, &left);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(v4->orientation.Value(), ParticleAppearance::kAlongVelocity);
  EXPECT_EQ(v4->startAngle.Value(), 45u);
  EXPECT_EQ(v4->angleSpread.Value(), 15u);
}

// The expected numbers come from repeating the draws after the same seed. An added, dropped or
// moved draw in InitParticle shifts all the later ones, so such a change has to be made in the
// replay below as well. Several seeds are tried so that a match by chance is unlikely and both
// spin signs can turn up.
TEST_F(AppearanceTest, InitParticleDrawsInItsOrder) {
  ParticleAppearance look;
  look.picture.RawValue().valueA = 4;  // columns
  look.picture.RawValue().valueB = 2;  // rows
  look.spinDirection.SetValue(2);
  look.spinSpread.SetValue(40);  // spins between 0.6 and 1
  look.startAngle.SetValue(30);
  look.angleSpread.SetValue(10);
  look.opacityOscillation.mode.SetValue(OscillationParams::kHarmonic);
  look.flags = ParticleAppearance::kGravity;
  look.gravityDirection.SetValue(1);
  look.gravity.SetValue(2);  // 10
  look.airResistance.SetValue(50);

  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    // The generator is global, so nothing between this seed and InitParticle may draw from it.
    crt_srand(seed);
    auto p = DS_SafePtr<RoutineParticle>(std::make_unique<RoutineParticle>(D3DXVECTOR3{}));
    look.InitParticle(p, MakeRoutine<IPR_ConstantAge>(2.0f));

    crt_srand(seed);
    // The order of these declarations is the order of the draws. Declarators within one
    // declaration are evaluated from left to right, but putting several draws into one expression
    // would leave their order open.
    const int column = crt_rand() % 4, row = crt_rand() % 2;
    const float phase = crt_rand_unit();
    const float r = crt_rand_unit() * (1.0f - 0.6f) + 0.6f;
    const float ownSize = crt_rand_unit(), ownOpacity = crt_rand_unit();
    // The sign is a draw of its own, made after the two spread numbers and not next to the size of
    // the spin. The random sign comes from spin direction 2.
    const float spin = crt_rand() % 2 == 0 ? r : -r;
    // The angle falls between 20 and 40 degrees: 30 plus or minus the spread of 10.
    const float angle = 30.0f + crt_rand_unit() * 20.0f - 10.0f;
    // This draw takes place because the opacity oscillation is switched on; the other oscillations
    // stay off and add no routine.
    const float harmonicPhase = crt_rand_unit() * kTwoPi;

    // Cell width and height come first, then the offset. With 4 columns and 2 rows, column 3 and
    // row 1 give {0.25, 0.5, 0.75, 0.5}.
    EXPECT_EQ(p->atlasCell, (std::array<float, 4>{0.25f, 0.5f, column * 0.25f, row * 0.5f}));
    EXPECT_FLOAT_EQ(p->ownSize, ownSize);
    EXPECT_FLOAT_EQ(p->ownOpacity, ownOpacity);
    EXPECT_FLOAT_EQ(p->spinFactor, spin);
    D3DXMATRIX turn;
    // The angle is negated, so a positive start angle turns the picture the other way round than
    // the matrix function would.
    D3DXMatrixRotationZ(&turn, DegreesToRadians180(-angle));
    EXPECT_EQ(p->matrix, turn);
    // Gravity 2 scales to 10, and direction 1 points it along +y.
    EXPECT_EQ(p->acceleration, D3DXVECTOR3(0, 10, 0));
    ASSERT_EQ(p->routines.size(), 3u) << "colour, harmonic, air";
    // The routines are checked in the order they were added. The reference cast throws on a
    // routine of another type, so a changed order fails here.
    auto it = p->routines.begin();
    EXPECT_FLOAT_EQ(dynamic_cast<IPR_Color&>(**it++).phase, phase);
    EXPECT_FLOAT_EQ(dynamic_cast<IPR_Harmonic&>(**it++).phase, harmonicPhase);
    EXPECT_FLOAT_EQ(dynamic_cast<IPR_AirResist&>(**it).coefficient, 0.5f);
    EXPECT_EQ(p->LifeLimit(), 2.0f);
    EXPECT_EQ(p->colour, 0xFFFFFFu) << "the first colour, applied at once";
  }
}

TEST_F(AppearanceTest, AnAtlasOfNoColumnsOrRowsIsOneCell) {
  ParticleAppearance look;
  // Zero would otherwise end up as a divisor, both in picking a cell by remainder and in the cell
  // size 1 / count. The result is the whole picture: full width and height at offset 0.
  look.picture.RawValue().valueA = 0;
  look.picture.RawValue().valueB = 0;
  auto p = DS_SafePtr<RoutineParticle>(std::make_unique<RoutineParticle>(D3DXVECTOR3{}));
  look.PickAtlasCell(*p);
  EXPECT_EQ(p->atlasCell, (std::array<float, 4>{1, 1, 0, 0}));
}

TEST_F(AppearanceTest, EnvelopesFollowTheLifeFraction) {
  ParticleAppearance look;
  look.opacityEnvelope.riseEnd.SetValue(20);
  look.opacityEnvelope.fallStart.SetValue(80);
  auto p = DS_SafePtr<RoutineParticle>(std::make_unique<RoutineParticle>(D3DXVECTOR3{}));
  p->SetLifeRoutine(MakeRoutine<IPR_ConstantAge>(10.0f));
  // With a life of 10 the age 1 is the fraction 0.1, halfway up the rise to 0.2, and the age 9 is
  // 0.9, halfway down from 0.8. At age 25 the fraction is past 1 and the opacity must stay at 0
  // instead of going negative.
  struct Case {
    float age, opacity;
  } cases[] = {{1.0f, 0.5f}, {5.0f, 1.0f}, {9.0f, 0.5f}, {10.0f, 0.0f}, {25.0f, 0.0f}};
  for (const Case& c : cases) {
    p->age = c.age;
    EXPECT_NEAR(look.ParticleOpacity(*p), c.opacity, 1e-6f) << c.age;
  }

  // Rise end 0 and fall start 1: nothing changes with age, even far past the life's end, where
  // the fall would divide by 1 - 1.
  for (float age : {0.0f, 5.0f, 10.0f, 100.0f}) {
    p->age = age;
    // The size envelope was never set, so this runs on its default marks 0 and 100. The comparison
    // is exact: the factor has to be skipped, not computed to almost 1.
    EXPECT_EQ(look.ParticleSize(*p), 1.0f) << age;
  }
  // A life that never ends: no envelope.
  p->SetLifeRoutine(MakeRoutine<IPR_ConstantAge>(0.0f));
  // A life limit of 0 stands for no end, so there is no fraction to compute, and the opacity is
  // full even though the rise is still set.
  p->age = 1.0f;
  EXPECT_EQ(look.ParticleOpacity(*p), 1.0f);

  // Spreads lower the value by the particle's own draw; the flags take the own value alone.
  look.opacitySpread.SetValue(50);
  // The spread 50 leaves a lower bound of 0.5, and the particle's own 0.5 lifts it to 0.75. The
  // multiplier 0.8 then makes it 0.6. With the own-opacity flag both the spread and the multiplier
  // drop out, and 0.5 is returned as it is.
  p->ownOpacity = 0.5f;
  p->multipliers[RoutineParticle::kOpacity] = 0.8f;
  EXPECT_FLOAT_EQ(look.ParticleOpacity(*p), 0.75f * 0.8f);
  look.flags = ParticleAppearance::kOwnOpacity;
  EXPECT_EQ(look.ParticleOpacity(*p), 0.5f);
}

}  // namespace
}  // namespace classic_test
