// The cloud and water brushes: their read values, what they set on their effects, and their pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

#include "core/link/builtin_effects.h"
#include "core/link/builtin_pictures.h"
#include "core/math/angles.h"
#include "fx/fx_fixture.h"
#include "fx/sky/ds_cloud_fx.h"
#include "fx/water/ds_water_fx.h"

namespace fx_test {
namespace {

// Checks the cloud and water brushes at three depths: a saved brush read back, the parameters a
// drawn brush leaves on its effect, and the pixels of a 64 x 64 frame. The value tests set stored
// integers, draw through Drawn and compare what Values reads from the effect with numbers worked
// out by hand. The pixel tests keep a frame without the brush as a baseline, then compare frames
// of the brushed object with it. The picture link below ties the cloud tests together: a test
// provides a picture under it and gives the brush the same link.
const DS_ImageFileLink kCloudsDllPicture(u"clouds.dll", 87);

using CloudWaterRecordsTest = FxTest;

TEST_F(CloudWaterRecordsTest, ReadCloudsScaleTheirValuesAndKeepTheFlipFlagStraight) {
  DS_CloudFX clouds;
  clouds.threshold.SetValue(3);
  clouds.perspective.depthB.SetValue(5);
  clouds.perspective.flipFlag.SetValue(8);
  // Saves and reads back, so the scaled values below come from stored integers: 1 + 5 * 0.02 = 1.1
  // and 1 + 3 * 0.02 = 1.06. The flag's 8 must survive as 8, neither scaled nor cut down to 0 or
  // 1.
  auto read = ReadBrush<DS_CloudFX>(Written([&](DS_IOF_Archive& a) { clouds.Save(a); }));
  ASSERT_NE(read, nullptr);
  EXPECT_FLOAT_EQ(read->perspective.depthB.Scaled(), 1.1f);
  EXPECT_FLOAT_EQ(read->threshold.Scaled(), 1.06f);
  EXPECT_EQ(read->perspective.flipFlag.Value(), 8);
}

TEST_F(BrushValuesTest, CloudsLieInPerspectiveOverTheirQuad) {
  DS_CloudFX brush;
  brush.effectLink = BuiltinEffect(kCloudsEffect);
  brush.maskQuad.SetRect(800, 600, D3DXVECTOR3(400, 300, 0));
  DS_FX_Constructor& plain = Drawn(brush);
  ExpectNear(Values(plain, "PX_Transform", 1), {0});
  ExpectNear(Values(plain, "PY_TransformH", 1), {1});
  ExpectNear(Values(plain, "PY_TransformZ", 1), {0});
  ExpectNear(Values(plain, "tex_shift", 4), {1, 1, 0, 0});
  ExpectNear(Values(plain, "Velocity", 2), {0, 0});
  ExpectNear(Values(plain, "Threshold", 1), {1});
  ExpectNear(Values(plain, "Density", 1), {0});
  // The width's factor carries the scene's aspect: 1.333 / 0.4 = 3.33 across against 1 / 0.4 = 2.5
  // down.
  ExpectNear(Values(plain, "Scale", 2), {800.0f / 600.0f / 0.4f, 2.5f});
  ExpectNear(Values(plain, "mask_tex_shift", 4), {1, 0, 1, 0}, 1e-6f, "the whole scene");
  gfx::Texture* background = nullptr;
  ASSERT_EQ(plain.effect->GetTexture("Background", &background), gfx::kOk);
  EXPECT_EQ(background, nullptr) << "no cloud picture";

  brush.perspective.flipFlag.SetValue(1);
  brush.perspective.shiftX.SetValue(30);
  brush.perspective.depthB.SetValue(50);  // b = 2
  brush.perspective.heightC.SetValue(4);  // c = 1
  // Red is the low byte of a stored colour, so 0x0080FF reaches the effect as red 1, green 128 /
  // 255, blue 0.
  brush.color1.SetValue(0x0080FF);
  // The quad's left edge is 300 - 100 = 200 and its top 375 - 75 = 300. As shares of the 800 x 600
  // scene that gives width 0.25 and left 0.25, then height 0.25 and top 0.5, the order
  // mask_tex_shift holds them in.
  brush.maskQuad.SetRect(200, 150, D3DXVECTOR3(300, 375, 0));
  brush.speed.SetValue(1000);  // 1 a second
  brush.directionAngle.SetValue(90);
  gfx::Texture* picture = ProvidePicture(kCloudsDllPicture, 16, 16, 0xFFFFFFFF);
  brush.cloudLink = kCloudsDllPicture;
  DS_FX_Constructor& set = Drawn(brush, 1.0f);
  // The flip negates the vertical scale and adds 1 to the vertical offset, so v becomes 1 - v and
  // stays within the picture. The shift of 30 arrives as -0.3.
  ExpectNear(Values(set, "tex_shift", 4), {1, -1, -0.3f, 1});
  ExpectNear(Values(set, "PX_Transform", 1), {0.5f});
  ExpectNear(Values(set, "PY_TransformH", 1), {1.5f});
  ExpectNear(Values(set, "PY_TransformZ", 1), {1});
  ExpectNear(Values(set, "ColorK1", 3), {1, 128.0f / 255, 0});
  ExpectNear(Values(set, "mask_tex_shift", 4), {0.25f, 0.25f, 0.25f, 0.5f});
  ExpectNear(Values(set, "Velocity", 2), {0, set.Phase()}, 1e-6f, "drifting up the screen");
  EXPECT_NEAR(set.Phase(), 1.0f, 1e-4f);
  ASSERT_EQ(set.effect->GetTexture("Background", &background), gfx::kOk);
  EXPECT_EQ(background, picture);
  // Gives back the reference GetTexture added. The null check is needed because a failed EXPECT
  // lets the test run on.
  if (background != nullptr) background->Release();

  // Its picture is its Background: it reads no picture below in any mode.
  for (int mode : {0, 1, 2}) {
    brush.mode.SetValue(mode);
    auto object = MakeObject(brush);
    EXPECT_EQ(object->NeedsPictureBelow(), 0) << mode;
    EXPECT_FALSE(object->NeedsTargetCopy()) << mode;
  }
}

TEST_F(BrushValuesTest, WaterLightsItsSlopesAndTurnsItsBumps) {
  DS_WaterFX brush;
  DS_FX_Constructor& plain = Drawn(brush);
  ExpectNear(Values(plain, "P1", 3), {-0.998f, -1, -0.998f});
  // With the default surface n = 0.002, e is 2 / n - 1 = 999, which makes the middle refraction
  // value about 1.033.
  const float e = 2.0f / 0.002f - 1.0f;
  ExpectNear(Values(plain, "P2", 3), {1, (std::sqrt(e) + e) / (e - 1), 1});
  const float root5 = std::sqrt(5.0f);
  ExpectNear(Values(plain, "Vhalf", 3), {1 / root5, 2 / root5, 0});
  ExpectNear(Values(plain, "Color", 3), {1, 1, 1});
  ExpectNear(Values(plain, "BampTrans", 4), {0.02f, 0, 0, 0.02f}, 1e-6f, "phase 0");
  ExpectNear(Values(plain, "Time", 1), {0});
  ExpectNear(Values(plain, "Scale", 2), {800.0f / 600.0f / 0.6f, 1 / 0.6f});
  const float a = DegreesToRadians180(40);
  ExpectNear(Values(plain, "Direction2", 2),
             {-0.5f * 0.005f * std::cos(a), -0.5f * 0.005f * std::sin(a)});

  // The angle turns the direction as it is (90 is down the screen); the read brush keeps its
  // direction, its run-time copy follows the angle.
  brush.angle.SetValue(90);
  brush.lightHeight.SetValue(10);
  auto read = ReadBrush<DS_WaterFX>(Written([&](DS_IOF_Archive& a) { brush.Save(a); }));
  ASSERT_NE(read, nullptr);
  EXPECT_NEAR(read->direction.x, std::cos(a), 1e-6f);
  DS_FX_Constructor& turned = Drawn(*read, 0.5f);
  // The component is about -45.45, which magnifies any rounding in the angle, hence the wider
  // tolerance.
  ExpectNear(Values(turned, "Direction1", 2), {0, -0.5f / 0.011f}, 1e-4f);
  // The light's height adds a third component to (1, 2, 0), so the length it is normalised by
  // grows from root 5 to root 6.
  ExpectNear(Values(turned, "Vhalf", 3),
             {1 / std::sqrt(6.0f), 2 / std::sqrt(6.0f), 1 / std::sqrt(6.0f)});
  // The expected turn uses the phase the brush really reached, so clock rounding can't upset the
  // matrix check; the next line pins the phase itself. At 0.5 the bumps have turned 2.25 radians.
  const float p = turned.Phase(), w = 4.5f * p;
  EXPECT_NEAR(p, 0.5f, 1e-4f);
  ExpectNear(Values(turned, "BampTrans", 4),
             {0.02f * std::cos(w), -0.02f * std::sin(w), 0.02f * std::sin(w), 0.02f * std::cos(w)});
  ExpectNear(Values(turned, "Time", 1), {2 * p});
}

// Stored values up to 2 (20000) are drawn as they are; only those whose refraction is not finite
// count as the nearest stored value whose refraction is.
TEST_F(BrushValuesTest, WaterSurfaceValuesAreDrawnAsTheyAreWhereTheRefractionIsFinite) {
  DS_WaterFX brush;
  // With e = 2 / n - 1, n = 0 divides by zero, n = 1 makes e - 1 zero, and n above 2 takes the
  // root of a negative number. So 0 counts as 1, 10000 as 9999 and anything above 20000 as 20000.
  // At exactly 2, e is 0 and the result is finite.
  const std::pair<unsigned, float> cases[] = {{0, 0.0001f},     {1, 0.0001f},  {9999, 0.9999f},
                                              {10000, 0.9999f}, {15000, 1.5f}, {19999, 1.9999f},
                                              {20000, 2.0f},    {20001, 2.0f}, {0xFFFFFFFF, 2.0f}};
  for (const auto& [stored, n] : cases) {
    SCOPED_TRACE(stored);
    brush.surface.SetValue(stored);
    DS_FX_Constructor& drawn = Drawn(brush);
    ExpectNear(Values(drawn, "P1", 3), {n - 1, -1, n - 1});
    for (float v : Values(drawn, "P2", 3))
      EXPECT_TRUE(std::isfinite(v));
  }
  // Above 1 the refraction turns: e = 1/3 at 1.5 gives -(sqrt 3 + 1) / 2.
  brush.surface.SetValue(15000);
  EXPECT_NEAR(Values(Drawn(brush), "P2", 3)[1], -(std::sqrt(3.0f) + 1) / 2, 1e-4f);
}

class CloudWaterPixelsTest : public BrushFrameTest {
 protected:
  // Rows lie one after another, 64 pixels each; x and y must stay below 64, as nothing checks
  // them.
  static uint32_t At(const std::vector<uint32_t>& frame, uint32_t x, uint32_t y) {
    return frame[y * 64 + x];
  }
};

TEST_F(CloudWaterPixelsTest, CloudsCoverWhereThePicturePassesTheThresholdAndDrift) {
  StartSlideOn(renderer_, 64, 64, 0xFF0000FF);  // blue
  Frame(renderer_);
  const std::vector<uint32_t> sky = BackBufferPixels();
  // A cloud picture bright on its left half, dim on its right.
  std::vector<uint32_t> texels(64 * 64);
  for (uint32_t i = 0; i < texels.size(); ++i)
    texels[i] = i % 64 < 32 ? 0xFFFFFFFF : 0xFF333333;
  ProvidePicture(kCloudsDllPicture, 64, 64, 64, 64, texels);

  DS_CloudFX brush;
  brush.effectLink = BuiltinEffect(kCloudsEffect);
  brush.cloudLink = kCloudsDllPicture;
  brush.color1.SetValue(0x0000FF);  // red
  brush.color2.SetValue(0x0000FF);
  brush.threshold.SetValue(25);  // 1.5: a brightness above 0.5
  brush.density.SetValue(250);   // 5
  brush.scale.SetValue(125);     // the picture once over the quad
  brush.speed.SetValue(1000);    // 1 a second
  brush.maskQuad.SetRect(64, 32, D3DXVECTOR3(32, 16, 0));
  auto object = MakeObject(brush);
  const auto still = FrameAfter(object, 0.0f, 0.0f);
  // Columns 16 and 48 are the middles of the two halves, 16 pixels from the seam, so filtering
  // there can't touch them. The dim texels, 0x33, have a brightness of 0.2, below the 0.5 needed.
  EXPECT_EQ(At(still, 16, 16), 0xFFFF0000u) << "the bright half is cloud";
  EXPECT_EQ(At(still, 48, 16), At(sky, 48, 16)) << "the dim half stays sky";
  // The quad covers rows 0 to 31, so the comparison starts at pixel 32 * 64, the first one below
  // it.
  EXPECT_LE(
      MaxDifference({still.begin() + 32 * 64, still.end()}, {sky.begin() + 32 * 64, sky.end()}), 2)
      << "outside the quad";

  // Half a turn of the picture later the clouds have drifted half across.
  const auto drifted = FrameAfter(object, 0.1f, 0.5f);
  // Half a picture is 32 pixels, so the two sampled columns trade places: column 16 now shows the
  // dim half and column 48 the bright one.
  EXPECT_EQ(At(drifted, 16, 16), At(sky, 16, 16));
  EXPECT_EQ(At(drifted, 48, 16), 0xFFFF0000u);
}

TEST_F(CloudWaterPixelsTest, WaterRipplesInsideItsMaskAndMoves) {
  const std::vector<uint32_t> picture = StartStripedSlide(renderer_);
  ProvidePicture(BuiltinPicture(kReliefBumpPicture), 64, 64, 64, 64, renderer_test::Ramp(64));
  // White over the left half, black over the right.
  std::vector<uint32_t> mask(64 * 64);
  for (uint32_t i = 0; i < mask.size(); ++i)
    mask[i] = i % 64 < 32 ? 0xFFFFFFFF : 0xFF000000;
  DS_WaterFX brush;
  // A surface of 0.3 gives e = 5.67 and a refraction of about 1.72, against 1.03 at the default.
  brush.surface.SetValue(3000);
  brush.bumpScale.SetValue(300);
  GiveMask(brush, MakeTexture(64, 64, mask));
  auto object = MakeObject(brush);
  const auto first = FrameAfter(object, 0.0f, 0.5f);
  const auto [inside, outside] =
      RegionDifferences(first, picture, [](uint32_t x, uint32_t) { return x < 32; });
  EXPECT_GT(inside, 100);
  EXPECT_LE(outside, 2);
  // A fixed distortion would pass the checks above, so a later frame of the same object must also
  // differ from the first.
  EXPECT_GT(MaxDifference(first, FrameAfter(object, 0.6f, 1.0f)), 60) << "the ripples move";
}

}  // namespace
}  // namespace fx_test
