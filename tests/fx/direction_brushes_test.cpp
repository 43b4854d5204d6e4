// The brushes that work along a direction: the move, the linear ripple and the waterfall. Their
// older records, what they set on their effects, what the waterfall draws, and their pixels.
#include <gtest/gtest.h>

#include <memory>

#include "core/link/builtin_effects.h"
#include "core/link/builtin_pictures.h"
#include "core/math/angles.h"
#include "fx/direction/ds_move_fx.h"
#include "fx/direction/ds_quorbel_linear.h"
#include "fx/direction/ds_waterfall_fx.h"
#include "fx/fx_fixture.h"

namespace fx_test {
namespace {

using DirectionRecordsTest = FxTest;

// The modes of versions 1 and 2 start at the sine swing, which is 3 now, so reading adds 3: 0
// becomes 3 and 2 becomes 5. Version 1 also has no second strength and takes over the base
// strength, here 40. Version 3 reads back as stored.
TEST_F(DirectionRecordsTest, OlderMoveRecordsCountTheirSwingsFromTheSine) {
  DS_MoveFX base;
  base.baseStrength.SetValue(40);
  // Writes a record by hand in the order it is read: class name, version, the brush's own fields,
  // then the base class's part. Version 1 gets one field, versions 2 and 3 get two.
  auto old = [&](uint32_t version, std::vector<uint32_t> fields) {
    return Written([&](DS_IOF_Archive& a) {
      a.io().WriteWideString(u"DS_MoveFX");
      a.io().WriteDword(version);
      for (uint32_t v : fields)
        a.io().WriteUInt32(v);
      // The qualified call bypasses DS_MoveFX's own Save, so that only the header and fields
      // written by hand stand before the base part.
      base.DS_DirectionBased::Save(a);
    });
  };
  auto second = ReadBrush<DS_MoveFX>(old(2, {0, 7}));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->moveMode.Value(), 3) << "mode 0 of version 2 is the sine swing";
  EXPECT_EQ(second->secondStrength.Value(), 7u);

  auto first = ReadBrush<DS_MoveFX>(old(1, {2}));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->moveMode.Value(), 5);
  EXPECT_EQ(first->secondStrength.Value(), 40u) << "the base strength's";
  EXPECT_FLOAT_EQ(first->secondStrength.Scaled(), first->baseStrength.Scaled());

  auto current = ReadBrush<DS_MoveFX>(old(3, {1, 7}));
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->moveMode.Value(), 1);
}

// Strength 500 gives 0.1, a divisor of 5000. Mode 0 shifts by minus the direction times the
// strength, here -(0, -1) x 0.1 = (0, 0.1), and mode 1 by plus the same.
TEST_F(BrushValuesTest, MoveShiftsAgainstItsDirectionBySignedStrength) {
  DS_MoveFX brush;
  brush.directionAngle.SetValue(90);  // (0, -1) on screen
  brush.baseStrength.SetValue(500);   // 0.1
  EXPECT_TRUE(brush.KindFlag());
  ExpectNear(Values(Drawn(brush, 0.5f), "Direction", 2), {0, 0.1f}, 1e-6f, "mode 0");
  brush.moveMode.SetValue(1);
  ExpectNear(Values(Drawn(brush, 0.5f), "Direction", 2), {0, -0.1f}, 1e-6f, "mode 1 opposite");

  brush.timing.SetTiming(std::make_unique<FixedTimeline>(0.0f));
  // The timeline's 0 has to cancel the steady shifts of modes 0 and 1 as well as the swing of mode
  // 3.
  for (int mode : {0, 1, 3}) {
    brush.moveMode.SetValue(mode);
    ExpectNear(Values(Drawn(brush, 0.5f), "Direction", 2), {0, 0}, 1e-7f, "hidden");
  }

  // A sine swing at phase pi / 2 (angle 0) reaches the base strength, at 3 pi / 2 minus the
  // second one.
  brush.timing.SetTiming(std::make_unique<FixedTimeline>(1.0f));
  brush.moveMode.SetValue(3);
  // Unlike the base strength, to show which of the two each half of the swing uses: a sine of 1
  // gives 500 / 5000 = 0.1, a sine of -1 gives -250 / 5000 = -0.05.
  brush.secondStrength.SetValue(250);
  brush.speed.SetValue(0);  // the phase is set by hand
  auto& swing = static_cast<DS_MoveFX&>(Drawn(brush));
  swing.speed.localTime = kPi / 2;
  swing.Tick(0.0f);
  EXPECT_NEAR(swing.shift[1], 0.1f, 1e-6f);
  swing.speed.localTime = 3 * kPi / 2;
  swing.Tick(0.0f);
  EXPECT_NEAR(swing.shift[1], -0.05f, 1e-6f);
}

// Strength 50 is 0.1 here, a divisor of 500, and 180 degrees points to (-1, 0), hence (-0.1, 0).
// Shift is the fraction of phase / 2 pi: a whole turn wraps to 0, a phase of pi / 2 gives 0.25.
TEST_F(BrushValuesTest, LinearRippleShiftsByTheFractionOfATurn) {
  DS_QuorbelLinear brush;
  brush.effectLink = BuiltinEffect(kQuorbelLinearEffect);
  brush.baseStrength.SetValue(50);  // 0.1
  brush.directionAngle.SetValue(180);
  DS_FX_Constructor& drawn = Drawn(brush);
  ExpectNear(Values(drawn, "Direction", 2), {-0.1f, 0});
  ExpectNear(Values(drawn, "Shift", 1), {0});
  ExpectNear(Values(drawn, "Scale", 4), {800.0f / 600.0f, 1, 0.75f, 1});
  for (float phase : {2 * kPi, kPi / 2}) {
    // Set by hand and drawn without a Tick in between, so that the phase reaches the effect
    // unchanged.
    drawn.speed.localTime = phase;
    drawn.Draw(canvas_);
    ExpectNear(Values(drawn, "Shift", 1), {phase > 5 ? 0.0f : 0.25f}, 1e-6f);
  }
}

// Layer i of 4 stands at i / 4 of a turn. Its shift grows with that fraction, 0.4 x i / 4, while
// its translucency rises to the middle of the turn and falls again. Layer 2, at half a turn, has
// the full 0.6 and shift 0.2; layer 3 has 0.3 and shift 0.3. Layer 0 starts invisible, so the jump
// from the end of a turn to its start does not show.
TEST_F(BrushValuesTest, WaterfallLayersAreStaggeredOverOneTurn) {
  DS_WaterfallFX brush;
  brush.effectLink = BuiltinEffect(kWaterfallEffect);
  brush.layerCount.SetValue(4);
  brush.translucency.SetValue(40);   // 0.6
  brush.baseStrength.SetValue(100);  // 0.4
  brush.directionAngle.SetValue(90);
  auto& drawn = static_cast<DS_WaterfallFX&>(Drawn(brush));
  ASSERT_EQ(drawn.layers.size(), 4u);
  const float translucencies[] = {0, 0.5f, 1, 0.5f};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(drawn.layers[i].translucency, translucencies[i] * 0.6f, 1e-6f);
    EXPECT_NEAR(drawn.layers[i].shift[0], 0.0f, 1e-6f);
    EXPECT_NEAR(drawn.layers[i].shift[1], 0.4f * 0.25f * float(i), 1e-6f) << "up the screen";
  }
  // The effect holds what the last draw set, which is layer 3: half of 0.6. The parameter names
  // are looked up as spelled here.
  ExpectNear(Values(drawn, "transluency", 1), {0.5f * 0.6f}, 1e-6f, "the last layer drawn");
  ExpectNear(Values(drawn, "treshold", 1), {1});

  // The noise scrolls against the direction by a tenth of the phase per unit of scale.
  drawn.speed.localTime = 2.0f;
  drawn.Tick(0.0f);
  EXPECT_NEAR(drawn.noiseShift[1], 0.2f, 1e-6f);

  // A count from a file is kept as it was read, the layers at most 256.
  brush.layerCount.SetValue(0xFFFFFFFFu);
  // The limit applies to the layers built, not to the stored count, so a huge number costs no more
  // than 256 layers and is still there to be read.
  auto& many = static_cast<DS_WaterfallFX&>(Drawn(brush));
  EXPECT_EQ(many.layers.size(), 256u);
  EXPECT_EQ(many.layerCount.Value(), 0xFFFFFFFFu);
}

// The waterfall's draws through the frame log: the noise pass only with noise, one colour pass
// per layer, nothing when disabled; all through the 2 x 2-cell grid.
TEST_F(BrushValuesTest, WaterfallDrawsItsPassesThroughTheGrid) {
  DS_WaterfallFX brush;
  brush.effectLink = BuiltinEffect(kWaterfallEffect);
  brush.maskQuad.SetRect(200, 100, D3DXVECTOR3(400, 300, 0));
  struct Case {
    unsigned layers, noise;
    int disabled;
    std::vector<std::string> techniques;
  };
  // Zero layers still leave the noise pass, and noise 0 drops only that pass; the two settings do
  // not depend on each other.
  const Case cases[] = {
      {3, 50, 0, {"Noise", "ColorWaves", "ColorWaves", "ColorWaves"}},
      {2, 0, 0, {"ColorWaves", "ColorWaves"}},
      {0, 50, 0, {"Noise"}},
      {3, 50, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.layers << " layers, noise " << c.noise);
    brush.layerCount.SetValue(c.layers);
    brush.noiseAmplitude.SetValue(c.noise);
    brush.disabled.SetValue(c.disabled);
    for (int mode : {0, 1}) {
      brush.mode.SetValue(mode);
      object_ = MakeObject(brush);
      EXPECT_EQ(object_->NeedsPictureBelow(), 0) << "it reads through its grid only";
      // Cleared after the object is made, so that the log holds this one Draw.
      ClearLog();
      object_->Draw(canvas_);
      // ASSERT, because the loop indexes c.techniques by the log's position and would run past its
      // end if the sizes differed.
      ASSERT_EQ(Log().size(), c.techniques.size());
      for (size_t i = 0; i < Log().size(); ++i) {
        EXPECT_EQ(Log()[i].technique, c.techniques[i]);
        EXPECT_TRUE(Log()[i].indexed);
        // 2 x 2 cells of two triangles each.
        EXPECT_EQ(Log()[i].primitiveCount, 8u);
      }
    }
  }
}

using DirectionPixelsTest = BrushFrameTest;

// 1250 / 5000 is 0.25, and a quarter of the 64-pixel width is the 16 pixels expected. The three
// base modes must agree, since they change how the brush reaches the picture and not how far it
// shifts.
TEST_F(DirectionPixelsTest, MoveShiftsTheBarByItsStrength) {
  const float plain = BarCentre(StartBarSlide(renderer_));
  ASSERT_GT(plain, 0);
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    DS_MoveFX brush;
    brush.mode.SetValue(mode);
    brush.baseStrength.SetValue(1250);  // a quarter of the picture
    brush.moveMode.SetValue(0);
    auto object = MakeObject(brush);
    EXPECT_NEAR(BarCentre(FrameAfter(object, 0.0f, 0.5f)), plain + 16, 0.6f) << "to the right";

    brush.moveMode.SetValue(1);
    auto back = MakeObject(brush);
    EXPECT_NEAR(BarCentre(FrameAfter(back, 0.0f, 0.5f)), plain - 16, 0.6f) << "to the left";
  }
}

TEST_F(DirectionPixelsTest, LinearRippleMovesEdgesInsideItsQuadAndTravels) {
  const std::vector<uint32_t> picture = StartStripedSlide(renderer_);
  DS_QuorbelLinear brush;
  brush.effectLink = BuiltinEffect(kQuorbelLinearEffect);
  brush.baseStrength.SetValue(20);  // 0.04 of the picture
  brush.speed.SetValue(10);
  // 64 x 32 around (32, 16) covers rows 0 to 31, the part that y < 32 counts as inside.
  brush.maskQuad.SetRect(64, 32, D3DXVECTOR3(32, 16, 0));
  auto object = MakeObject(brush);
  const auto first = FrameAfter(object, 0.0f, 1.0f);
  const auto [inside, outside] =
      RegionDifferences(first, picture, [](uint32_t, uint32_t y) { return y < 32; });
  EXPECT_GT(inside, 100);
  EXPECT_LE(outside, 2) << "mode 0 draws the mask quad only";
  EXPECT_GT(MaxDifference(first, FrameAfter(object, 1.1f, 1.5f)), 60) << "it travels";

  // Without strength the brush still draws, but each pixel must come out as it was, up to
  // rounding.
  brush.baseStrength.SetValue(0);
  auto still = MakeObject(brush);
  EXPECT_LE(MaxDifference(FrameAfter(still, 0.0f, 1.0f), picture), 2) << "no strength";
}

TEST_F(DirectionPixelsTest, WaterfallStreaksBrightPartsAlongItsDirectionWithThePhase) {
  const std::vector<uint32_t> picture = StartStripedSlide(renderer_);
  DS_WaterfallFX brush;
  brush.effectLink = BuiltinEffect(kWaterfallEffect);
  brush.layerCount.SetValue(3);
  brush.baseStrength.SetValue(20);  // 0.08: half a stripe period over a turn
  // The threshold runs backwards: 500 lets brightness above 0.5 through, and 0 below puts the
  // limit at 1.
  brush.threshold.SetValue(500);    // brightness above 0.5
  brush.speed.SetValue(20);
  brush.maskQuad.SetRect(64, 32, D3DXVECTOR3(32, 16, 0));
  auto object = MakeObject(brush);
  const auto first = FrameAfter(object, 0.0f, 1.0f);
  const auto [inside, outside] =
      RegionDifferences(first, picture, [](uint32_t, uint32_t y) { return y < 32; });
  EXPECT_GT(inside, 60) << "white streaks over the black stripes";
  EXPECT_LE(outside, 2);
  EXPECT_GT(MaxDifference(first, FrameAfter(object, 1.1f, 1.6f)), 40) << "they stream on";

  brush.threshold.SetValue(0);  // nothing is brighter than 1
  // The noise pass is the other thing that could change the picture, so it is switched off too.
  brush.noiseAmplitude.SetValue(0);
  auto none = MakeObject(brush);
  EXPECT_LE(MaxDifference(FrameAfter(none, 0.0f, 1.0f), picture), 2);
}

}  // namespace
}  // namespace fx_test
