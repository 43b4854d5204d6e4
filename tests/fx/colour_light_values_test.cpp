// What the colour and light brushes set on their effects, read back with the effect's getters,
// on an 800 x 600 picture; and how the light brushes read the picture below.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/link/builtin_effects.h"
#include "core/math/angles.h"
#include "fx/colour/ds_color_shift_fx.h"
#include "fx/colour/ds_day_to_night.h"
#include "fx/colour/ds_saturation_fx.h"
#include "fx/colour/ds_saturation_wave_fx.h"
#include "fx/fx_fixture.h"
#include "fx/layer/ds_erase_layer_fx.h"
#include "fx/light/ds_light_fx.h"
#include "fx/light/ds_light_fx_ii.h"
#include "fx/light/ds_light_wave_fx.h"
#include "renderers/light/picture_below_check.h"

namespace fx_test {
namespace {

// The WaveFreq expected of a band of width 0, from kPi / 0 in float. It is compared with
// EXPECT_EQ, because the difference of two infinities is NaN and lies within no tolerance.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

using ColourValuesTest = BrushValuesTest;

// Call it before the brush is drawn. Tests that leave it out draw with the link the brush got from
// its constructor.
template <class Brush>
void LinkOurs(Brush& brush, int64_t id) {
  brush.effectLink = BuiltinEffect(id);
}

// Each pair reads as scale and offset. Below 100 the shift only scales: 50 gives (0.5, 0). Above
// 100 the scale falls again and the offset fills up to 1: 150 gives (0.5, 0.5), which leaves 1 at
// 1 and lifts 0 to 0.5.
TEST_F(ColourValuesTest, ValueAndSaturationShiftsScaleTowardsZeroOrOne) {
  DS_ColorShiftFX brush;
  LinkOurs(brush, kColorShiftEffect);
  // Hue mode 1 would flash, and at 0.2 s the shifts would still be off.
  brush.hueMode.SetValue(0);
  brush.timing.SetTiming(std::make_unique<FixedTimeline>(1.0f));
  struct Case {
    unsigned value, saturation;
    Floats valuePair, saturationPair;
  };
  // The first two cases swap their numbers, so value and saturation mixed up would show; 100 is
  // the neutral border between the two formulas.
  const Case cases[] = {{50, 150, {0.5f, 0}, {0.5f, 0.5f}},
                        {150, 50, {0.5f, 0.5f}, {0.5f, 0}},
                        {100, 100, {1, 0}, {1, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    brush.valueShift.SetValue(c.value);
    brush.saturationShift.SetValue(c.saturation);
    DS_FX_Constructor& drawn = Drawn(brush, 0.2f);
    ExpectNear(Values(drawn, "val_shift", 2), c.valuePair);
    ExpectNear(Values(drawn, "sat_shift", 2), c.saturationPair);
  }

  // Hidden by its timeline: neutral, whatever the shifts.
  brush.timing.SetTiming(std::make_unique<FixedTimeline>(0.0f));
  // A hue shift other than 0, so that the 0 in color_shift is the timeline's work.
  brush.hueShift.SetValue(30);
  DS_FX_Constructor& hidden = Drawn(brush, 0.2f);
  ExpectNear(Values(hidden, "color_shift", 1), {0});
  ExpectNear(Values(hidden, "val_shift", 2), {1, 0});
  ExpectNear(Values(hidden, "sat_shift", 2), {1, 0});
}

// The whole part of the phase decides: at 0.3 and 0.9 it is 0, even, and the effect gets neutral
// values; at 1.2 and 1.9 it is 1 and the full shifts apply. The times keep clear of the turn at 1,
// because the phase used lags by a frame.
TEST_F(ColourValuesTest, FlashingIsOffInEvenWholePhasesAndOnInOddOnes) {
  DS_ColorShiftFX brush;
  LinkOurs(brush, kColorShiftEffect);
  brush.hueMode.SetValue(1);
  brush.valueShift.SetValue(50);
  brush.saturationShift.SetValue(150);
  brush.timing.SetTiming(std::make_unique<FixedTimeline>(1.0f));
  // Speed 1 a second; each Tick works from the phase of the frame before.
  for (float seconds : {0.3f, 0.9f}) {
    SCOPED_TRACE(seconds);
    DS_FX_Constructor& off = Drawn(brush, seconds);
    ExpectNear(Values(off, "color_shift", 1), {0});
    ExpectNear(Values(off, "val_shift", 2), {1, 0});
    ExpectNear(Values(off, "sat_shift", 2), {1, 0});
  }
  for (float seconds : {1.2f, 1.9f}) {
    SCOPED_TRACE(seconds);
    DS_FX_Constructor& on = Drawn(brush, seconds);
    ExpectNear(Values(on, "color_shift", 1), {0.25f}, 1e-5f, "the hue swing");
    ExpectNear(Values(on, "val_shift", 2), {0.5f, 0});
    ExpectNear(Values(on, "sat_shift", 2), {0.5f, 0.5f});
  }
}

// The expected hue is the shift, 10 as 0.1, plus what the mode adds at this phase, and the
// timeline's 0.5 scales the sum. Modes 2, 3 and 5 add 0.25, so (0.1 + 0.25) x 0.5 = 0.175; modes 0
// and 7 add nothing, which leaves 0.05.
TEST_F(ColourValuesTest, HueModesTurnSwingOrHold) {
  DS_ColorShiftFX brush;
  LinkOurs(brush, kColorShiftEffect);
  brush.timing.SetTiming(std::make_unique<FixedTimeline>(0.5f));
  brush.hueShift.SetValue(10);
  auto& drawn = static_cast<DS_ColorShiftFX&>(Drawn(brush, 0.0f));
  struct Case {
    int mode;
    float hue;  // at phase pi / 2, before the timeline
  };
  for (const Case c : {Case{0, 0.1f}, Case{5, 0.1f + 0.25f}, Case{3, 0.1f + 0.25f},
                       Case{2, 0.1f + 0.25f}, Case{7, 0.1f}}) {
    SCOPED_TRACE(c.mode);
    drawn.hueMode.SetValue(c.mode);
    drawn.speed.localTime = kPi / 2;
    // Ticking at the time of the last tick lets no time pass, so the phase set by hand still
    // stands when the hue is computed.
    drawn.Tick(drawn.speed.lastTime);
    EXPECT_NEAR(drawn.hue, c.hue * 0.5f, 1e-5f);
  }
}

TEST_F(ColourValuesTest, TheSaturationBandSweepsPastTheQuadsFarEdge) {
  DS_SaturationWaveFX brush;
  LinkOurs(brush, kSaturationWaveEffect);
  brush.maskQuad.SetRect(1, 1, D3DXVECTOR3(0.5f, 0.5f, 0));
  brush.timing.SetTiming(std::make_unique<FixedTimeline>(1.0f));
  // Sweep mode 2 runs forth and back once per whole phase; speed 0.5 a second.
  ExpectNear(Values(Drawn(brush, 0.0f), "WavePos", 2), {0, 0}, 1e-5f, "from the near edge");
  // The quad spans 0 to 1 and the band is 100 wide, so the sweep ends at 1 + 100 = 101. After 1 s
  // at 0.5 a second the phase is 0.5, the turning point of the run forth and back.
  DS_FX_Constructor& far = Drawn(brush, 1.0f);
  ExpectNear(Values(far, "WavePos", 2), {101, 0}, 1e-3f, "to a band beyond the far edge");
  ExpectNear(Values(far, "BgSize", 2), {800, 600});
  ExpectNear(Values(far, "WaveDir", 2), {1, 0});
  ExpectNear(Values(far, "WaveFreq", 1), {kPi / 100});
  ExpectNear(Values(far, "SatMax", 1), {1});
  ExpectNear(Values(far, "SatMin", 1), {0});

  // Along 90 degrees the band runs up the screen; sweep mode 1 desaturates in odd phases.
  brush.waveDirection.SetValue(90);
  brush.sweepMode.SetValue(1);
  brush.speed.SetValue(100);  // 1 a second
  // Phase 1.5 has the odd whole part 1, so SatMax and SatMin trade places. Its fraction 0.5 puts
  // the band halfway along 101, and as up is negative y the run starts at the quad's lower edge: 1
  // - 50.5 = -49.5.
  DS_FX_Constructor& odd = Drawn(brush, 1.5f);
  ExpectNear(Values(odd, "WaveDir", 2), {0, -1}, 1e-6f);
  ExpectNear(Values(odd, "WavePos", 2), {0, 1 - 101 * 0.5f}, 1e-3f);
  ExpectNear(Values(odd, "SatMax", 1), {0});
  ExpectNear(Values(odd, "SatMin", 1), {1});
}

TEST_F(ColourValuesTest, TheSaturationBrushHasAHardEdgeBeyondTheTarget) {
  DS_SaturationFX brush;
  LinkOurs(brush, kSaturationWaveEffect);
  brush.timing.SetTiming(std::make_unique<FixedTimeline>(1.0f));
  DS_FX_Constructor& drawn = Drawn(brush, 0.0f);
  EXPECT_EQ(Values(drawn, "WaveFreq", 1)[0], kInfinity);
  // The x of 800 is the target's width, so the edge lies at the right border and the whole picture
  // gets one saturation.
  ExpectNear(Values(drawn, "WavePos", 2), {800, 0});
  // Sweep mode 2 pulses by the sine: halfway at phase 0.
  ExpectNear(Values(drawn, "SatMax", 1), {0.5f});
  // Mode 2 gave (sin 0 + 1) / 2 = 0.5 above; mode 0 does not pulse and holds 1.
  brush.sweepMode.SetValue(0);
  ExpectNear(Values(Drawn(brush, 0.0f), "SatMax", 1), {1});
}

TEST_F(ColourValuesTest, DayToNightSendsItsColoursAndFadesIn) {
  DS_DayToNight brush;
  LinkOurs(brush, kDayToNightEffect);
  brush.multiplyColor.SetValue(0x00FF8000);  // red 0, green 128, blue 255
  // Hue 240 is blue; saturation 50 at full brightness lifts red and green to 1 - 0.5 = 0.5.
  brush.softLight.SetHSB(240, 50, 100);
  brush.desaturation.SetValue(30);
  brush.timing.SetTiming(std::make_unique<FixedTimeline>(1.0f));
  DS_FX_Constructor& drawn = Drawn(brush);
  ExpectNear(Values(drawn, "mul_color", 4), {0, 0.5019608f, 1, 1});
  ExpectNear(Values(drawn, "soft_light_color", 4), {0.5f, 0.5f, 1, 1});
  ExpectNear(Values(drawn, "Fade", 1), {1});
  ExpectNear(Values(drawn, "Disaturate", 1), {0.3f});
  ExpectNear(Values(drawn, "Scale", 4), {800.0f / 600.0f, 1, 0.75f, 1});
  brush.timing.SetTiming(std::make_unique<FixedTimeline>(0.5f));
  // The fade follows a quarter of a sine, not the timeline itself: 0.5 gives sin(pi / 4), about
  // 0.707, while 1 gives sin(pi / 2) = 1.
  ExpectNear(Values(Drawn(brush), "Fade", 1), {std::sin(0.5f * kHalfPi)});
}

TEST_F(ColourValuesTest, TheLightPulsesOnAndOff) {
  DS_LightFX brush;
  brush.pulseMode.SetValue(1);
  brush.timing.SetTiming(std::make_unique<FixedTimeline>(1.0f));
  // Speed 40: sin(phase x 0.2) turns at phase 5 pi, after 0.39 s.
  ExpectNear(Values(Drawn(brush, 0.0f), "multiplier", 1), {0}, 1e-6f, "at its middle: off");
  // Phase 40 x 0.2 = 8 and sin(1.6) is about 1, above 0, so the full strength 0.4 shows. At 0.5 s
  // sin(4) is about -0.76: off.
  ExpectNear(Values(Drawn(brush, 0.2f), "multiplier", 1), {0.4f});
  ExpectNear(Values(Drawn(brush, 0.5f), "multiplier", 1), {0});
  // Mode 0 maps the same sine from -1..1 to 0..1 instead of cutting it at 0.
  brush.pulseMode.SetValue(0);
  const float smooth = (std::sin(40 * 0.2f * 0.2f) + 1) * 0.5f;
  ExpectNear(Values(Drawn(brush, 0.2f), "multiplier", 1), {0.4f * smooth});
}

TEST_F(ColourValuesTest, BlendModesChooseTheirTechniqueOrNone) {
  DS_LightFX_II brush;
  LinkOurs(brush, kLightBlendEffect);
  brush.strength.SetValue(50);
  brush.lightColor.SetValue(0x000080FF);
  brush.timing.SetTiming(std::make_unique<FixedTimeline>(1.0f));
  // Indexed by blend mode, so the order counts.
  const char* kNames[] = {"Blend_Normal", "Blend_Screen", "Blend_ColorDodge", "Linear_Dodge"};
  for (int mode = 0; mode < 4; ++mode) {
    brush.blendMode.SetValue(mode);
    EXPECT_EQ(Drawn(brush).effect->GetCurrentTechnique(), std::string(kNames[mode]));
  }
  brush.blendMode.SetValue(5);
  DS_FX_Constructor& sum = Drawn(brush);
  EXPECT_EQ(sum.effect->GetCurrentTechnique(), std::string("Blend_Sum"));
  // The colour is 0x00BBGGRR: red 255, green 128, blue 0. The fourth number is the strength, 50 as
  // 0.5.
  ExpectNear(Values(sum, "BlendColor", 4), {1, 0.5019608f, 0, 0.5f});
  // These modes set no technique, so the effect keeps the one from the draw before. Mode 5
  // therefore has to be drawn ahead of this loop: each mode finds Blend_Sum without having chosen
  // it.
  for (int mode : {4, 6, -1}) {
    SCOPED_TRACE(mode);
    brush.blendMode.SetValue(mode);
    EXPECT_EQ(Drawn(brush).effect->GetCurrentTechnique(), std::string("Blend_Sum")) << "kept";
  }
}

// From (100, 200) to (400, 600) is (300, 400), of length 500, hence 0.6 and 0.8; WaveDir has the
// opposite sign and points from the end back to the start. The timeline places the band: 0 at the
// start, 1 at the end.
TEST_F(ColourValuesTest, TheLightBandRunsFromTheStartToTheEnd) {
  DS_LightWaveFX brush;
  LinkOurs(brush, kLightBlendEffect);
  brush.startPoint.SetValue(D3DXVECTOR3(100, 200, 0));
  brush.endPoint.SetValue(D3DXVECTOR3(400, 600, 0));
  brush.bandWidth.SetValue(50);
  brush.strength.SetValue(80);
  for (float v : {0.0f, 1.0f}) {
    SCOPED_TRACE(v);
    brush.timing.SetTiming(std::make_unique<FixedTimeline>(v));
    DS_FX_Constructor& drawn = Drawn(brush, 0.5f);
    ExpectNear(Values(drawn, "WavePos", 2), v == 0 ? Floats{100, 200} : Floats{400, 600});
    ExpectNear(Values(drawn, "WaveDir", 2), {-0.6f, -0.8f});
    ExpectNear(Values(drawn, "WaveFreq", 1), {kPi / 50});
    ExpectNear(Values(drawn, "BlendColor", 4), {0, 0, 0, 0.8f}, 1e-5f, "pulse 0: no fade");
    EXPECT_EQ(drawn.effect->GetCurrentTechnique(), std::string("Blend_Normal"));
  }

  // One way: the sine swing is turned whenever it would run back. At phase pi the swing's cosine
  // is negative, so sin(pi + x) is mirrored to run on.
  brush.pulseMode.SetValue(2);
  brush.oneWay.SetValue(1);
  auto& oneWay = static_cast<DS_LightWaveFX&>(Drawn(brush, 0.0f));
  oneWay.speed.localTime = kPi + 0.5f;
  // Equal to the time ticked next, so the phase does not move on. sin(pi + 0.5) is about -0.479;
  // mirrored it gives w = 0.74 and x = 321.9, where the plain sine would give 178.1.
  oneWay.speed.lastTime = 1.0;
  oneWay.Tick(1.0f);
  const float w = (-std::sin(kPi + 0.5f) + 1) * 0.5f;
  EXPECT_NEAR(oneWay.wavePosition.x, 100 + 300 * w, 1e-3f);

  // Both ends at one point, a band of no width.
  brush.endPoint.SetValue(brush.startPoint.Value());
  brush.bandWidth.SetValue(0);
  DS_FX_Constructor& point = Drawn(brush);
  // Equal ends have no direction; the effect gets (0, 0), not the NaN of a division by length 0.
  ExpectNear(Values(point, "WaveDir", 2), {0, 0});
  EXPECT_EQ(Values(point, "WaveFreq", 1)[0], kInfinity);
}

// Draws over a striped slide on a canvas that notes switches and draws as events, and collects the
// messages of the picture-below check, so that a test can compare both.
class PictureReadersTest : public FxTest {
 protected:
  void SetUp() override {
    FxTest::SetUp();
    picture_ = StartStripedSlide(canvas_);
    previous_ = SetPictureBelowBreachHandler(
        [this](const std::string& message) { breaches_.push_back(message); });
  }
  void TearDown() override {
    // The handler holds `this`; left in place, it would write to the breaches_ of a destroyed
    // test.
    SetPictureBelowBreachHandler(previous_);
    FxTest::TearDown();
  }

  renderer_test::RecordingCanvas canvas_;
  std::vector<uint32_t> picture_;
  std::vector<std::string> breaches_;
  PictureBelowBreachHandler previous_;
};

// The light brushes read the picture below whatever their base mode: target mode 1 has the pass
// switch for its copy, 0 and every other value switch in the object's Render every frame (they
// redraw the whole picture all the same). The erase brush (mode 2) asks for a copy.
TEST_F(PictureReadersTest, TheTargetModeDecidesWhoSwitches) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<DS_FX_Constructor>()> make;
    int below;
    bool copy;
    std::vector<std::string> events;
  };
  // Makes a factory. It captures by value, because both parameters are gone by the time the
  // factory runs. The base modes vary between the cases to show that they change nothing.
  auto light = [](int targetMode, int baseMode) {
    return [=] {
      auto b = std::make_unique<DS_LightFX_II>();
      LinkOurs(*b, kLightBlendEffect);
      b->targetMode.SetValue(targetMode);
      b->mode.SetValue(baseMode);
      return b;
    };
  };
  auto wave = [] {
    auto b = std::make_unique<DS_LightWaveFX>();
    LinkOurs(*b, kLightBlendEffect);
    return b;
  };
  const std::vector<std::string> switches = {"switch replacing", "draw"};
  const Case cases[] = {
      {"target mode 0", light(0, 2), 1, false, switches},
      {"target mode 1", light(1, 0), 1, true, {"switch", "draw"}},
      {"target mode 2", light(2, 1), 1, false, switches},
      {"target mode -1", light(-1, 0), 1, false, switches},
      {"light wave", wave, 1, false, switches},
      {"erase",
       [] {
         auto b = std::make_unique<DS_EraseLayerFX>();
         LinkOurs(*b, kEraseLayerEffect);
         return b;
       },
       1,
       true,
       {"switch", "draw"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<DS_FX_Constructor> brush = c.make();
    DS_SafePtr<ZKW_RenderObj> object = MakeObject(*brush);
    EXPECT_EQ(object->NeedsPictureBelow(), c.below);
    EXPECT_EQ(object->NeedsTargetCopy(), c.copy);
    // More than one frame, since a switch made only in the first would pass a single one.
    for (int frame = 0; frame < 3; ++frame) {
      object->AdvanceTime(0.1f * float(frame));
      canvas_.events.clear();
      Frame(canvas_, {object});
      EXPECT_EQ(canvas_.events, c.events) << "frame " << frame;
    }
  }
  EXPECT_TRUE(breaches_.empty()) << (breaches_.empty() ? "" : breaches_.front());
}

}  // namespace
}  // namespace fx_test
