// The fire brush as a scene object of its own: read through the object registry, what its draw
// sets on its effect, what it draws, and its pixels.
#include <gtest/gtest.h>

#include <memory>

#include "core/link/builtin_pictures.h"
#include "fx/fx_fixture.h"
#include "platform/gfx/device.h"
#include "renderers/brush/ds_fire_fx.h"

namespace fx_test {
namespace {

using FireRecordTest = FxTest;

// The record ends with the base part, so colours and pattern come from the defaults of a new
// brush. The writer's own values, 1 and fire.png, differ from those defaults to show that they
// were not stored.
TEST_F(FireRecordTest, AVersionOneRecordHoldsNoFieldsOfItsOwn) {
  DS_FireFX fire;
  fire.firstColor.SetValue(1);
  fire.patternLink = DS_ImageFileLink(u"fire.png", 4);
  const auto old = Written([&](DS_IOF_Archive& a) {
    a.io().WriteWideString(u"DS_FireFX");
    a.io().WriteDword(1);
    // Qualified, to leave out the fields that DS_FireFX's own Save adds.
    fire.DS_FX_Constructor::Save(a);
  });
  auto read = ReadBrush<DS_FireFX>(old);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->firstColor.Value(), 0x0000FFFFu);
  EXPECT_EQ(read->patternLink.id, 93);
}

TEST_F(BrushValuesTest, FireColoursAndHeatFollowTheTimeline) {
  DS_FireFX fire;
  fire.maskQuad.SetRect(800, 100, D3DXVECTOR3(400, 550, 0));
  struct Case {
    float shown, brightness, density;
  };
  // Brightness goes with the square of the timeline, 0.3 x 0.5 x 0.5 = 0.075, and density is the
  // timeline minus 1, so a half-shown fire is both darker and thinner.
  for (const Case c : {Case{1, 0.3f, 0}, Case{0.5f, 0.075f, -0.5f}, Case{0, 0, -1}}) {
    SCOPED_TRACE(c.shown);
    fire.timing.SetTiming(std::make_unique<FixedTimeline>(c.shown));
    DS_FX_Constructor& drawn = Drawn(fire, 1.0f);
    // ColorK1 is the second colour, red by default; ColorK2 is yellow minus red, which leaves
    // green.
    ExpectNear(Values(drawn, "ColorK1", 3), {1, 0, 0});
    ExpectNear(Values(drawn, "ColorK2", 3), {0, 1, 0});
    ExpectNear(Values(drawn, "Brightness", 1), {c.brightness}, 1e-6f);
    ExpectNear(Values(drawn, "Density", 1), {c.density}, 1e-6f);
    // The tolerance is this small because the values themselves are only about 0.00125 and
    // 0.00167.
    ExpectNear(Values(drawn, "bg_scale_factor", 2), {1.0f / 800, 1.0f / 600}, 1e-9f);
    const float p = drawn.Phase();
    EXPECT_NEAR(p, 1.0f, 1e-4f);
    ExpectNear(Values(drawn, "c13", 2), {0, 2.3f * p}, 1e-5f);
  }
  // Colours are 0x00BBGGRR: ColorK2 is the first minus the second, per channel.
  fire.firstColor.SetValue(0x00FF8000);
  // Red comes out as 0 - 1 = -1: the difference is not clamped, so that adding it to the second
  // colour gives back the first.
  fire.secondColor.SetValue(0x000000FF);
  ExpectNear(Values(Drawn(fire), "ColorK2", 3), {-1, 128.0f / 255, 1});
}

// In every mode the fire draws "Main" once through its 8 x 8-cell grid, reads no picture below,
// and leaves the clip planes as it found them.
TEST_F(BrushValuesTest, FireDrawsThroughItsGridInEveryMode) {
  DS_FireFX fire;
  fire.maskQuad.SetRect(800, 100, D3DXVECTOR3(400, 550, 0));
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    fire.mode.SetValue(mode);
    auto object = MakeObject(fire);
    EXPECT_EQ(object->NeedsPictureBelow(), 0);
    EXPECT_FALSE(object->NeedsTargetCopy());
    // A value other than 0, so that putting it back can be told from merely switching the planes
    // off.
    device_->SetRenderState(gfx::RenderState::ClipPlaneEnable, 5);
    ClearLog();
    int readers = 0;
    object->Render(canvas_, &readers);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].technique, "Main");
    EXPECT_TRUE(Log()[0].indexed);
    // 8 x 8 cells of two triangles each.
    EXPECT_EQ(Log()[0].primitiveCount, 128u);
    EXPECT_EQ(Log()[0].state.Get(gfx::RenderState::ClipPlaneEnable), 0u) << "off while drawn";
    uint32_t clip = 0;
    ASSERT_EQ(device_->GetRenderState(gfx::RenderState::ClipPlaneEnable, &clip), gfx::kOk);
    EXPECT_EQ(clip, 5u);
    EXPECT_EQ(readers, 0);
  }
  // Render has put 5 back, so the planes are switched off here.
  device_->SetRenderState(gfx::RenderState::ClipPlaneEnable, 0);
}

using FirePixelsTest = BrushFrameTest;

TEST_F(FirePixelsTest, TheBandBurnsAlongTheLowerEdgeAndFlickers) {
  StartSlideOn(renderer_, 64, 64, 0xFF101020);
  Frame(renderer_);
  // The slide without a fire, against which the frames below are compared.
  const std::vector<uint32_t> night = BackBufferPixels();
  // Heat growing down the pattern, and noise that varies across it and down.
  std::vector<uint32_t> heat(64 * 64);
  // The same number in all four channels, alpha included: 0 in the top row, 63 x 4 = 252 in the
  // lowest, which still fits a byte.
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 64; ++x)
      heat[y * 64 + x] = (y * 4) << 24 | (y * 4) << 16 | (y * 4) << 8 | (y * 4);
  DS_FireFX fire;
  fire.patternLink = DS_ImageFileLink(u"flames.dll", 1);
  fire.noiseLink = DS_ImageFileLink(u"flames.dll", 2);
  ProvidePicture(fire.patternLink, 64, 64, 64, 64, heat);
  std::vector<uint32_t> noise(64 * 64);
  // Opaque grey; the mask wraps the sum into a byte and the product repeats it in three channels.
  // At x 1, y 2 it is 4 + 24 = 28, so 0xFF1C1C1C.
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 64; ++x)
      noise[y * 64 + x] = 0xFF000000 | ((x * 4 + y * 12) & 0xFF) * 0x010101;
  ProvidePicture(fire.noiseLink, 64, 64, 64, 64, noise);
  // 64 x 24 around (32, 52) covers rows 40 to 63, the part that y >= 40 counts as inside.
  fire.maskQuad.SetRect(64, 24, D3DXVECTOR3(32, 52, 0));
  auto object = MakeObject(fire);
  const auto first = FrameAfter(object, 0.0f, 0.5f);
  const auto [inside, outside] =
      RegionDifferences(first, night, [](uint32_t, uint32_t y) { return y >= 40; });
  EXPECT_GT(inside, 100) << "it burns in its quad";
  EXPECT_LE(outside, 2) << "and nowhere else";
  EXPECT_GT(MaxDifference(first, FrameAfter(object, 0.6f, 1.2f)), 30) << "the flames rise";

  // At 0 the brightness is 0 and the density -1, so the slide has to show through unchanged.
  fire.timing.SetTiming(std::make_unique<FixedTimeline>(0.0f));
  auto hidden = MakeObject(fire);
  EXPECT_LE(MaxDifference(FrameAfter(hidden, 0.0f, 0.5f), night), 2) << "hidden";
}

}  // namespace
}  // namespace fx_test
