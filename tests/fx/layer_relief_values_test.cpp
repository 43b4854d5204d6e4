// What the layer, heat and bump brushes set on their effects, read back with the effect's
// getters, on an 800 x 600 picture; the blur's own targets; the pattern's frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/link/builtin_effects.h"
#include "core/link/builtin_pictures.h"
#include "core/math/angles.h"
#include "fx/fx_fixture.h"
#include "fx/layer/ds_blure_fx.h"
#include "fx/layer/ds_erase_layer_fx.h"
#include "fx/layer/ds_pattern_brush.h"
#include "fx/relief/ds_bump_fx.h"
#include "fx/relief/ds_heat_distortion.h"

namespace fx_test {
namespace {

// Draws one brush at a time on the 800 x 600 canvas and compares what it left on its effect, or
// the draws it logged, with values worked out by hand. Most tests set a description, pass it to
// Drawn, which makes a run-time object, runs its clock and draws it, then read the brush it
// answers. A change to the description therefore needs another Drawn to show, while a change to
// the drawn brush shows after its own Draw. Drawn replaces object_, so values are read from the
// newest brush. Where draws are counted, the log is cleared first.
class LayerValuesTest : public BrushValuesTest {
 protected:
  // The draws the device logged since the log was cleared.
  size_t Draws() {
    return size_t(std::count_if(Log().begin(), Log().end(), [](const gfx::FrameLogEntry& e) {
      return e.kind == gfx::FrameLogEntry::Kind::Draw;
    }));
  }

  // A picture of `width` x `height` units under `link` with one solid frame per delay.
  void ProvideFrames(const DS_ImageFileLink& link, uint32_t width, uint32_t height,
                     const std::vector<float>& delays) {
    ProvidePicture(link, width, height, 0xFFFFFFFF);
    ImageTextureSet& set = Doc().imageTextureSets[link.Key()];
    set.delays = delays;
    // Keeps the textures already in the set and adds only those short of the delays, so empty
    // delays add none. The index goes into the low byte of the colour, which makes each added
    // frame differ from the others added.
    while (set.textures.size() < delays.size())
      set.textures.push_back(MakeTexture(1, 1, {0xFF000000u + uint32_t(set.textures.size())}));
  }

  static ComRef<gfx::Texture> TextureOf(const DS_FX_Constructor& brush, const char* name) {
    gfx::Texture* texture = nullptr;
    // An empty slot must still answer kOk and leave the pointer null; the bump test without a
    // picture relies on that.
    EXPECT_EQ(brush.effect->GetTexture(name, &texture), gfx::kOk) << name;
    return ComRef<gfx::Texture>(texture);
  }
};

TEST_F(LayerValuesTest, EraseKeepsTheOutsideOrTheInsideOfItsMask) {
  DS_EraseLayerFX brush;
  brush.effectLink = BuiltinEffect(kEraseLayerEffect);
  EXPECT_EQ(brush.mode.Value(), 2);
  ExpectNear(Values(Drawn(brush), "mask_mod", 2), {1, -1});
  // The sense is set on the description, so it takes a second Drawn to bring it to an effect.
  brush.maskSense.SetValue(5);
  ExpectNear(Values(Drawn(brush), "mask_mod", 2), {0, 1});
}

TEST_F(LayerValuesTest, BlurRadiusPulsesAndFadesInThreePasses) {
  DS_BlureFX brush;
  brush.effectLink = BuiltinEffect(kBlurLayerEffect);
  brush.radius.SetValue(10);
  brush.timing.SetTiming(std::make_unique<FixedTimeline>(1.0f));
  object_ = MakeObject(brush);
  // Cleared between making the object and drawing it, so the three draws counted below are the
  // blur's passes alone.
  ClearLog();
  object_->Draw(canvas_);
  DS_FX_Constructor& drawn = Brushed(object_).Brush();
  ExpectNear(Values(drawn, "Radius", 1), {5}, 1e-6f, "pulse mode 0: half the radius");
  ExpectNear(Values(drawn, "PixelSize", 2), {1.0f / 800, 0}, 1e-9f, "the last pass across");
  EXPECT_EQ(drawn.effect->GetCurrentTechnique(), std::string("FinalPass"));
  ASSERT_EQ(Draws(), 3u);
  EXPECT_EQ(Log()[Log().size() - 1].technique, "FinalPass");
  EXPECT_TRUE(TextureOf(drawn, "Background"));

  // The pulse swings the radius between 0 and all of it.
  brush.pulseMode.SetValue(2);  // a sine
  // At its peak the sine gives the whole radius of 10, and the half timeline fades that to 5. The
  // pulse left at its middle would give 2.5, and a missing fade 10.
  brush.timing.SetTiming(std::make_unique<FixedTimeline>(0.5f));
  auto& pulsing = static_cast<DS_BlureFX&>(Drawn(brush));
  // Set on the drawn brush and drawn directly: another Drawn would make a new object with a clock
  // of its own.
  pulsing.speed.localTime = kPi / 2;
  pulsing.Draw(canvas_);
  ExpectNear(Values(pulsing, "Radius", 1), {5}, 1e-5f);
}

// The blur draws in targets the renderer lends, at the largest size the device accepts; without
// any it lays the picture below back as it is, in one pass. A device loss takes the lent targets,
// and the next draw is lent new ones.
TEST_F(LayerValuesTest, TheBlurDrawsInLentTargetsOfTheLargestSizeTheDeviceAccepts) {
  DS_BlureFX brush;
  brush.effectLink = BuiltinEffect(kBlurLayerEffect);
  brush.mode.SetValue(1);
  struct Case {
    uint32_t backBufferWidth;
    // Three times 1500 is 4500, past 4096, so twice is taken: 3000. For 3000 even twice is too
    // wide, so once is taken, and 4200 does not fit at all.
    uint32_t targetWidth;  // 0: none
  };
  // The device takes textures up to 4096 texels wide: 3, 2 or 1 times the back buffer, or none.
  for (const Case c : {Case{64, 192}, Case{1500, 3000}, Case{3000, 3000}, Case{4200, 0}}) {
    SCOPED_TRACE(c.backBufferWidth);
    GetDeviceValues().backBufferWidth = c.backBufferWidth;
    // Three times this height is only 12 texels, so the width alone decides the size.
    GetDeviceValues().backBufferHeight = 4;
    // Comes after the new back buffer size is set and before the draw, so that targets of the
    // previous case's size are not used again.
    canvas_.ReleaseDeviceObjects();
    object_ = MakeObject(brush);
    auto& blur = static_cast<DS_BlureFX&>(Brushed(object_).Brush());
    EXPECT_TRUE(blur.ReadyToDraw());
    EXPECT_EQ(object_->NeedsPictureBelow(), 1);
    ClearLog();
    object_->Render(canvas_, nullptr);
    EXPECT_EQ(Draws(), c.targetWidth != 0 ? 3u : 1u);
    const ComRef<gfx::Texture> laid = TextureOf(blur, "Background");
    gfx::SurfaceDesc desc;
    // The width is read only from a description that was answered. Without a target, the texture
    // laid must be the very one in the renderer's slot, so the pointers are compared.
    if (c.targetWidth != 0 && laid && laid->GetLevelDesc(0, &desc) == gfx::kOk) {
      EXPECT_EQ(desc.width, c.targetWidth);
    } else {
      EXPECT_EQ(laid.Get(), canvas_.GetTargetTextureSlot()->Get()) << "the picture below";
    }
  }
  // The last case left the width at 4200, where no target fits and the blur draws once; at 64 the
  // three passes are possible again.
  GetDeviceValues().backBufferWidth = 64;
  canvas_.ReleaseDeviceObjects();
  object_->ForwardLostDevice();
  ClearLog();
  object_->Render(canvas_, nullptr);
  EXPECT_EQ(Draws(), 3u) << "lent again after the loss";
}

TEST_F(LayerValuesTest, ThePatternTilesThePictureAtItsOwnSize) {
  DS_PatternBrush brush;
  brush.patternLink = DS_ImageFileLink(u"tile.png", 3);
  ProvideFrames(brush.patternLink, 200, 100, {});
  brush.timing.SetTiming(std::make_unique<FixedTimeline>(0.5f));
  DS_FX_Constructor& drawn = Drawn(brush);
  ExpectNear(Values(drawn, "scale", 2), {2, 1});
  // The picture's size over the tile's: 800 / 200 = 4 across and 600 / 100 = 6 down.
  ExpectNear(Values(drawn, "coord_transf", 4), {4, 0, 0, 6});
  ExpectNear(Values(drawn, "offset", 2), {0, 0});
  ExpectNear(Values(drawn, "mix_color", 4), {1, 1, 1, 0.5f}, 1e-6f, "time mode 1 fades it");
  EXPECT_TRUE(TextureOf(drawn, "Pattern"));

  // Half the size, turned by 90 degrees, mirrored across and shifted.
  brush.patternScale.SetValue(50);
  brush.patternAngle.SetValue(90);
  brush.flipHorizontal.SetValue(1);
  brush.offsetX.SetValue(20);
  brush.offsetY.SetValue(30);
  DS_FX_Constructor& turned = Drawn(brush);
  // At half scale the tile is 100 x 50, so the factors are 800 / 100 = 8 and 600 / 50 = 12, and
  // the quarter turn moves them off the diagonal. The offsets below are hundredths: 20 gives 0.2,
  // with its sign turned, and 30 gives 0.3.
  ExpectNear(Values(turned, "coord_transf", 4), {0, -8, -12, 0}, 1e-5f);
  ExpectNear(Values(turned, "offset", 2), {-0.2f, 0.3f});
}

TEST_F(LayerValuesTest, APatternOfNoSizeOrScaleDrawsNothing) {
  struct Case {
    const char* name;
    uint32_t width, height;
    unsigned scale;
  };
  for (const Case c : {Case{"no width", 0, 100, 100}, Case{"no height", 200, 0, 100},
                       Case{"scale 0", 200, 100, 0}, Case{"no picture", 0, 0, 100}}) {
    SCOPED_TRACE(c.name);
    DS_PatternBrush brush;
    // The number differs in each case (100, 200000, 200100 and 0), so no case finds the picture an
    // earlier one provided under the same name.
    brush.patternLink = DS_ImageFileLink(u"tile.png", int64_t(c.width * 1000 + c.height));
    if (c.width + c.height > 0) ProvideFrames(brush.patternLink, c.width, c.height, {});
    brush.patternScale.SetValue(c.scale);
    object_ = MakeObject(brush);
    ClearLog();
    object_->Draw(canvas_);
    EXPECT_EQ(Draws(), 0u);
  }
}

TEST_F(LayerValuesTest, PatternFramesFollowTheirDelaysWithThePhase) {
  DS_PatternBrush brush;
  brush.patternLink = DS_ImageFileLink(u"frames.png", 4);
  // A delay of 0.55 falls halfway between two clock steps of 0.1, so float rounding cannot move a
  // change to a neighbouring step.
  ProvideFrames(brush.patternLink, 16, 16, {0.55f, 0.55f});
  object_ = MakeObject(brush);
  auto& pattern = static_cast<DS_PatternBrush&>(Brushed(object_).Brush());
  std::vector<uint32_t> shown;
  // Speed 1 a second: a frame changes once its delay is passed, timed from that frame.
  for (int frame = 0; frame <= 12; ++frame) {
    object_->AdvanceTime(0.1f * float(frame));
    shown.push_back(pattern.patternFrames.frameIndex);
  }
  // The first change comes at 0.6, the first step past 0.55. The second frame is timed from 0.6,
  // so at 1.1 it has shown for only 0.5 and stays; at 1.2 it has shown for 0.6, and the index
  // wraps to 0.
  EXPECT_EQ(shown, (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0}));
  object_->Draw(canvas_);
  EXPECT_EQ(TextureOf(pattern, "Pattern").Get(), pattern.patternFrames.textures[0].Get());
}

TEST_F(LayerValuesTest, HeatScrollsItsBumpPictureWithAClockOfItsOwn) {
  DS_HeatDistortion brush;
  brush.effectLink = BuiltinEffect(kHeatDistortionEffect);
  brush.strength.SetValue(100);
  brush.heatSpeed.SetValue(500);  // 0.5 a second
  auto& drawn = static_cast<DS_HeatDistortion&>(Drawn(brush, 1.0f));
  // The second value is the picture's height over its width, 600 / 800.
  ExpectNear(Values(drawn, "bump_scale", 2), {1, 0.75f});
  ExpectNear(Values(drawn, "stenght", 1), {0.01f});
  // One second at 0.5 a second, with opposite signs across and down. The tolerance leaves room for
  // the clock's steps of 0.1 adding up.
  ExpectNear(Values(drawn, "Offset", 2), {0.5f, -0.5f}, 1e-5f);
  EXPECT_TRUE(TextureOf(drawn, "Bumpmap")) << "glimres.dll #62";
  // A value above 1 shows that the offset is sent as it is, not wrapped to 0.5.
  drawn.heatSpeed.localTime = 2.5f;
  drawn.Draw(canvas_);
  ExpectNear(Values(drawn, "Offset", 2), {2.5f, -2.5f});
  object_->Restart();
  EXPECT_EQ(drawn.Phase(), 0.0f);
  EXPECT_EQ(drawn.heatSpeed.localTime, 2.5f) << "a restart leaves the heat clock";
}

TEST_F(LayerValuesTest, TheBumpLightComesFromItsElevationAndAzimuth) {
  DS_BumpFX brush;
  brush.effectLink = BuiltinEffect(kBumpEffect);
  brush.bumpPicture = BuiltinPicture(kReliefBumpPicture);
  brush.maskQuad.SetRect(400, 300, D3DXVECTOR3(400, 300, 0));
  brush.pulseMode.SetValue(0);
  brush.timing.SetTiming(std::make_unique<FixedTimeline>(1.0f));
  ClearLog();
  DS_FX_Constructor& drawn = Drawn(brush);
  ExpectNear(Values(drawn, "LightDir", 3), {-0.7071068f, -0.0f, 0.7071068f});
  // One less the light's third component: 1 - 0.7071068.
  ExpectNear(Values(drawn, "AmbientLight", 1), {0.29289323f});
  ExpectNear(Values(drawn, "BumpStep", 2), {1.0f / 128, 1.0f / 128});
  // The quad is 400 x 300 about (400, 300), so its left edge is at 200 / 800 = 0.25 and its top at
  // 150 / 600 = 0.25; the picture is 800 / 400 = 2 times as wide and 600 / 300 = 2 times as high.
  ExpectNear(Values(drawn, "BumpTexScale", 4), {0.25f, 0.25f, 2, 2});
  ExpectNear(Values(drawn, "Animator", 2), {10, 0});
  EXPECT_TRUE(TextureOf(drawn, "Bumpmap1"));
  ASSERT_FALSE(Log().empty());
  EXPECT_TRUE(Log().back().indexed) << "mode 0 draws the mask quad's grid";
  EXPECT_EQ(Log().back().technique, "Main");

  brush.lightAzimuth.SetValue(90);
  brush.lightElevation.SetValue(30);
  // With elevation e and azimuth a the direction is (-cos e cos a, -cos e sin a, sin e). For 30
  // and 90 degrees that is 0, -cos 30 and 0.5.
  ExpectNear(Values(Drawn(brush), "LightDir", 3), {0, -std::cos(0.5235988f), 0.5f}, 1e-6f);
}

TEST_F(LayerValuesTest, TheBumpReliefFollowsTheTimelineByItsAnimatorMode) {
  DS_BumpFX brush;
  brush.effectLink = BuiltinEffect(kBumpEffect);
  brush.pulseMode.SetValue(0);
  struct Case {
    float timeline;
    int animatorMode;
    Floats animator;
  };
  // At half the timeline, mode 1 keeps the strength of 10 and sends the missing half as the second
  // value, mode 0 scales the strength to 5, and mode 2 ignores the timeline.
  const Case cases[] = {
      {1.0f, 1, {10, 0}}, {0.5f, 1, {10, 0.5f}}, {0.5f, 0, {5, 0}}, {0.5f, 2, {10, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.timeline << " in mode " << c.animatorMode);
    brush.timing.SetTiming(std::make_unique<FixedTimeline>(c.timeline));
    brush.animatorMode.SetValue(c.animatorMode);
    ExpectNear(Values(Drawn(brush), "Animator", 2), c.animator);
  }
  // A pulse of type mode + 1: the triangle wave, at its middle at phase 0.
  brush.pulseMode.SetValue(1);
  // Mode 0 at a full timeline leaves the strength at 10, so the 5 expected below comes from the
  // pulse alone.
  brush.animatorMode.SetValue(0);
  brush.timing.SetTiming(std::make_unique<FixedTimeline>(1.0f));
  ExpectNear(Values(Drawn(brush), "Animator", 2), {5, 0});
}

TEST_F(LayerValuesTest, ABumpWithoutPictureOrQuadSendsFiniteValues) {
  DS_BumpFX brush;
  brush.effectLink = BuiltinEffect(kBumpEffect);
  brush.mode.SetValue(1);
  ClearLog();
  DS_FX_Constructor& drawn = Drawn(brush);
  // The step and the scale come from dividing by the picture's and the quad's sizes; with neither
  // there, zeros are sent in place of infinite quotients.
  ExpectNear(Values(drawn, "BumpStep", 2), {0, 0});
  ExpectNear(Values(drawn, "BumpTexScale", 4), {0, 0, 0, 0});
  EXPECT_FALSE(TextureOf(drawn, "Bumpmap1"));
  ASSERT_FALSE(Log().empty());
  EXPECT_FALSE(Log().back().indexed) << "mode 1 draws the whole picture";
  EXPECT_EQ(Log().back().technique, "MainFX");
}

}  // namespace
}  // namespace fx_test
