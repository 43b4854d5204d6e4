/*
 * Tests the flame renderer from its saved record to its pixels. Records are written, read back and
 * compared; the other tests start a slide, advance the renderer with a time, and then look at quad
 * corners, effect values, back buffer pixels or the frame log. Time reaches the picture only
 * through Update, so it comes before the frame whose motion is checked. Pixel tests switch off
 * either the fire or the distortion, so that a difference can be put down to the other one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/link/builtin_pictures.h"
#include "renderer_fixture.h"
#include "renderers/flame/ds_flame_light.h"

namespace renderer_test {
namespace {

// The four (x, y) of a quad's vertices.
std::vector<std::pair<float, float>> Corners(SimpleMesh& quad) {
  std::vector<std::pair<float, float>> out;
  // A failed lock gives an empty list, which fails the comparison with four corners instead of
  // reading through a null pointer.
  if (!quad.vertices.Lock()) return out;
  const auto* v = static_cast<const TexVertex*>(quad.vertices.locked);
  for (int i = 0; i < 4; ++i)
    out.emplace_back(v[i].x, v[i].y);
  quad.vertices.Unlock();
  return out;
}

class FlameTest : public RendererTest {
 protected:
  static constexpr uint32_t kNight = 0xFF102040;

  FlameTest() : RendererTest(64, 64) {}

  std::vector<uint32_t> FrameAt(DS_2D_Light& renderer, float t) {
    renderer.Update(t);
    Frame(renderer);
    return BackBufferPixels();
  }

  // Reads up to four floats, so one helper serves scalars and vectors; `index` must be 0 to 3. A
  // failed read is reported but does not stop the test.
  float Value(gfx::Effect* effect, const char* name, int index = 0) {
    float values[4] = {};
    EXPECT_EQ(effect->GetFloatArray(name, values, 4), gfx::kOk) << name;
    return values[index];
  }
};

TEST_F(FlameTest, RecordsOfBothVersions) {
  DS_FlameLight renderer;
  EXPECT_EQ(renderer.fire->patternLink.Key(), BuiltinPicture(kFlameBandPicture).Key());
  EXPECT_EQ(renderer.fire->noiseLink.Key(), BuiltinPicture(kFireNoisePicture).Key());
  renderer.fireOn.SetValue(0);
  renderer.fireHeight.SetValue(40);
  renderer.distortion.strength.SetValue(60);
  renderer.fire->brightness.SetValue(30);
  const auto bytes = Written([&](DS_IOF_Archive& a) { renderer.Save(a); });
  auto back = ReadRenderer(bytes);
  auto* read = dynamic_cast<DS_FlameLight*>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->fireOn.Value(), 0);
  EXPECT_EQ(read->fireHeight.Value(), 40u);
  // 60 steps of 0.002 make 0.12.
  EXPECT_FLOAT_EQ(read->distortion.strength.Scaled(), 0.12f);
  EXPECT_EQ(read->fire->brightness.Value(), 30u);
  EXPECT_EQ(read->fire->patternLink.id, 7);
  // Saving what was read must give the same bytes, which also covers fields not compared one by
  // one above.
  EXPECT_EQ(Written([&](DS_IOF_Archive& a) { read->Save(a); }), bytes);

  // Version 1: the fire's speed follows the fire height; two picture links are dropped and the
  // fire keeps the flame's defaults.
  const auto v1 = Written([](DS_IOF_Archive& a) {
    // The order and width of these writes are the version 1 layout: a value added or moved here
    // shifts everything read after it.
    DS_IOF_Virtual& io = a.io();
    io.WriteWideString(u"DS_FlameLight");
    io.WriteDword(1);
    io.WriteInt32(1);
    io.WriteInt32(0);
    io.WriteUInt32(20);
    io.WriteUInt32(75);  // the fire's speed
    io.WriteWideString(u"bumps.dll");
    io.WriteInt64(4);
    io.WriteWideString(u"effects.dll");
    io.WriteInt64(5);
    io.WriteUInt32(100);
    io.WriteUInt32(10);
    io.WriteUInt32(0);
    for (int i = 0; i < 2; ++i) {
      io.WriteWideString(u"dropped.png");
      io.WriteInt64(i);
    }
    // The base renderer's part closes the record.
    DS_2D_Light().Save(a);
  });
  back = ReadRenderer(v1);
  read = dynamic_cast<DS_FlameLight*>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->distortionOn.Value(), 0);
  EXPECT_EQ(read->fireHeight.Value(), 20u);
  EXPECT_EQ(read->fire->speed.Value(), 75u);
  EXPECT_FLOAT_EQ(read->fire->speed.Scaled(), 1.5f);
  EXPECT_EQ(read->fire->patternLink.id, 7);
  EXPECT_EQ(read->distortion.bumpLink.Key(), (LinkKey{u"bumps.dll", 4}));
  EXPECT_EQ(read->distortion.effectLink.Key(), (LinkKey{u"effects.dll", 5}));
  EXPECT_FLOAT_EQ(read->distortion.speed.Scaled(), 0.1f);
  EXPECT_FLOAT_EQ(read->distortion.bump.Scaled(), 1.0f);
}

// The distortion's values are set on the effect as the finished picture is drawn through it, so
// that a heat-distortion brush of the slide, which shares the effect, leaves them as they are.
TEST_F(FlameTest, DistortionValuesAndClock) {
  DS_FlameLight renderer;
  StartSlideOn(renderer, 800, 600, kNight);
  gfx::Effect* effect = renderer.distortion.effect.Get();
  ASSERT_NE(effect, nullptr) << "effect 63 is built in";
  EXPECT_TRUE(renderer.distortion.bumpTexture);
  const auto frameAt = [&](float t) {
    renderer.Update(t);
    // The sevens stand in for a brush drawn between Update and the frame. If the renderer set its
    // values in Update, they would still be 7 when read below.
    const float brushes[2] = {7.0f, 7.0f};
    effect->SetFloatArray("Offset", brushes, 2);  // a brush's values
    effect->SetFloat("stenght", 7.0f);
    Frame(renderer);
  };
  frameAt(0.0f);
  EXPECT_FLOAT_EQ(Value(effect, "stenght"), 0.0025f);
  EXPECT_FLOAT_EQ(Value(effect, "bump_scale", 0), 0.208f);
  // The second component carries the picture's height over width: 600 / 800 = 0.75, so 0.156.
  EXPECT_FLOAT_EQ(Value(effect, "bump_scale", 1), 0.208f * 0.75f);
  frameAt(0.1f);
  EXPECT_NEAR(Value(effect, "Offset", 0), 0.005f, 1e-6f) << "0.05 a second";
  EXPECT_NEAR(Value(effect, "Offset", 1), -0.005f, 1e-6f);
  frameAt(1.1f);
  // The step is capped: 0.005 + 0.05 x 0.2 = 0.015, where a full second would have given 0.055.
  EXPECT_NEAR(Value(effect, "Offset", 0), 0.015f, 1e-6f) << "a gap of a second steps 0.2 s";
}

TEST_F(FlameTest, TheFireBandLiesOnTheLowerPartOfThePicture) {
  DS_FlameLight renderer;
  StartSlideOn(renderer, 800, 600, kNight);
  using C = std::vector<std::pair<float, float>>;
  // The band starts at 35 % of the height, 0.35 x 600 = 210, and ends at the picture's foot.
  EXPECT_EQ(Corners(renderer.fireQuad), (C{{0, 210}, {800, 210}, {0, 600}, {800, 600}}));
  renderer.fireHeight.SetValue(100);
  renderer.RefreshView();
  // The height moves the band without stretching it: it is still 390 high but 300 lower, so its
  // part below 600 lies outside the picture.
  EXPECT_EQ(Corners(renderer.fireQuad), (C{{0, 510}, {800, 510}, {0, 900}, {800, 900}}));
  // The distortion's quad covers the whole view whatever the fire height, and its vertices run
  // bottom to top, left before right, unlike the fire's.
  EXPECT_EQ(Corners(renderer.distortion.quad), (C{{0, 600}, {0, 0}, {800, 600}, {800, 0}}));
}

TEST_F(FlameTest, APictureWithoutWidthKeepsTheRatioFinite) {
  DS_FlameLight renderer;
  renderer.backgroundLink = DS_ImageFileLink(u"missing.png", 1);  // nothing stored for it
  StartSlide(renderer);
  EXPECT_EQ(renderer.PictureSize().width, 0u);
  // A width of 0 cannot divide the height, so the ratio falls back to 1.
  EXPECT_EQ(renderer.distortion.ratio, 1.0f);
  renderer.Update(0.0f);
  Frame(renderer);
  EXPECT_TRUE(std::isfinite(Value(renderer.distortion.effect.Get(), "bump_scale", 1)));
}

TEST_F(FlameTest, TheBandBurnsBelowAndLeavesThePictureAboveIt) {
  ProvidePicture(BuiltinPicture(kDefaultBackgroundPicture), 64, 64, kNight);
  DS_FlameLight renderer;
  // The haze would move pixels above the band too, and those are compared exactly below.
  renderer.distortionOn.SetValue(0);
  StartSlide(renderer);
  ASSERT_TRUE(renderer.fire->effect) << "effect 92 is built in";
  renderer.Update(0.0f);
  const auto first = FrameAt(renderer, 0.1f);
  const auto later = FrameAt(renderer, 0.3f);
  // The band's top is 35 % down the picture (22.4 pixels).
  for (uint32_t y = 0; y < 22; ++y)
    for (uint32_t x = 0; x < 64; ++x)
      ASSERT_EQ(first[y * 64 + x], kNight) << x << ", " << y;
  // Rows 48 to 63, the bottom quarter of the picture.
  const std::vector<uint32_t> bottom(first.begin() + 48 * 64, first.end());
  EXPECT_GT(MaxDifference(bottom, std::vector<uint32_t>(bottom.size(), kNight)), 100)
      << "flames at the foot";
  EXPECT_GT(MaxDifference(first, later), 30) << "the flames move with the phase";
}

TEST_F(FlameTest, TheHeatHazeMovesEdgesByItsStrength) {
  ProvidePicture(BuiltinPicture(kDefaultBackgroundPicture), 64, 64, 64, 64,
                 Stripes(64, 64, 8, 0xFF000000, 0xFFFFFFFF));
  // The base renderer's frame of the same picture is the reference for both strengths.
  DS_2D_Light plain;
  StartSlide(plain);
  Frame(plain);
  const auto picture = BackBufferPixels();

  for (unsigned strength : {0u, 5000u}) {
    SCOPED_TRACE(strength);
    DS_FlameLight renderer;
    renderer.fireOn.SetValue(0);
    renderer.distortion.strength.SetValue(strength);
    StartSlide(renderer);
    // Starting the slide can switch the distortion off, and then strength 0 would pass without the
    // haze being drawn at all.
    ASSERT_EQ(renderer.distortionOn.Value(), 1);
    renderer.Update(0.0f);
    const auto frame = FrameAt(renderer, 0.5f);
    if (strength == 0) {
      // At strength 0 the picture still goes through the effect, so a small rounding difference is
      // allowed.
      EXPECT_LE(MaxDifference(frame, picture), 2);
    } else {
      // A black and white edge that moves changes a channel by up to 255, so a real shift clears
      // 200 easily.
      EXPECT_GT(MaxDifference(frame, picture), 200);
    }
  }
}

TEST_F(FlameTest, WithoutTheDistortionNothingIsDrawnOffScreen) {
  ProvidePicture(BuiltinPicture(kDefaultBackgroundPicture), 64, 64, kNight);
  for (bool noEffect : {false, true}) {
    SCOPED_TRACE(noEffect ? "no effect" : "switched off");
    DS_FlameLight renderer;
    if (noEffect) {
      // With this link the start of the slide itself turns distortionOn to 0, so both cases must
      // end in the same state.
      renderer.distortion.effectLink = BuiltinEffect(1);
    } else {
      renderer.distortionOn.SetValue(0);
    }
    StartSlide(renderer);
    EXPECT_EQ(renderer.distortionOn.Value(), 0);
    EXPECT_FALSE(renderer.NeedsOffscreenPass());
    renderer.Update(0.5f);
    // DrawFrame and Compose are called apart, with the log cleared before each, so that each one's
    // draws can be checked alone.
    ClearLog();
    renderer.DrawFrame({});
    const uint64_t backBuffer = BackBuffer()->Id();
    for (const gfx::FrameLogEntry& entry : Log())
      EXPECT_EQ(entry.target, backBuffer);
    ClearLog();
    renderer.Compose(nullptr);
    // Exactly four entries also means that Compose does not draw the picture a second time.
    ASSERT_EQ(Log().size(), 4u) << "the four border bars";
    for (const gfx::FrameLogEntry& entry : Log()) {
      EXPECT_EQ(entry.target, backBuffer);
      // Position and colour without texture coordinates: plain bars, not a textured picture.
      EXPECT_EQ(entry.state.fvf, gfx::Fvf::Xyz | gfx::Fvf::Diffuse);
    }
  }
}

}  // namespace
}  // namespace renderer_test
