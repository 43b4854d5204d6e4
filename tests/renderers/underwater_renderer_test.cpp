/*
 * Renders a striped picture with and without the ripple effect on a 64 x 64 target and compares
 * pixels; other tests check the record and the values handed to the effect. SetUp stores the plain
 * renderer's frame in picture_, and the pixel tests start their own renderer on the same picture
 * and measure against it. The ripple moves with the times passed to Update, so the calls before a
 * frame decide what it shows.
 */
#include <gtest/gtest.h>

#include "core/link/builtin_effects.h"
#include "core/link/builtin_pictures.h"
#include "renderer_fixture.h"
#include "renderers/underwater/fake_undervater.h"

namespace renderer_test {
namespace {

class UnderwaterTest : public RendererTest {
 protected:
  UnderwaterTest() : RendererTest(64, 64) {}

  void SetUp() override {
    RendererTest::SetUp();
    // The picture must be there before StartSlide. It has the target's size, so the stripe edges
    // lie at multiples of 8 pixels and tests can address them by column.
    ProvidePicture(BuiltinPicture(kDefaultBackgroundPicture), 64, 64, 64, 64,
                   Stripes(64, 64, 8, kBlack, kWhite));
    DS_2D_Light plain;
    StartSlide(plain);
    Frame(plain);
    picture_ = BackBufferPixels();
  }

  // The frame at slide time t.
  std::vector<uint32_t> FrameAt(DS_2D_Light& renderer, float t) {
    // Update comes first, so the frame is drawn with the ripple already moved to t.
    renderer.Update(t);
    Frame(renderer);
    return BackBufferPixels();
  }

  std::vector<uint32_t> picture_;  // the striped picture as the plain renderer shows it
};

TEST_F(UnderwaterTest, RecordsOfBothVersions) {
  FakeUndervater renderer;
  EXPECT_EQ(renderer.effect.effectLink.id, kUnderwaterEffect);
  renderer.effect.amplitude.SetValue(80);
  renderer.effect.speed.SetValue(40);
  renderer.backgroundLink = DS_ImageFileLink(u"pictures.dll", 3);
  const auto bytes = Written([&](DS_IOF_Archive& a) { renderer.Save(a); });
  auto back = ReadRenderer(bytes);
  auto* read = dynamic_cast<FakeUndervater*>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->effect.amplitude.Value(), 80u);
  EXPECT_EQ(read->effect.maskId, renderer.effect.maskId);
  EXPECT_EQ(read->backgroundLink.id, 3);
  EXPECT_EQ(Written([&](DS_IOF_Archive& a) { read->Save(a); }), bytes);

  // Version 1 holds only a speed, which the brush takes halved.
  const auto v1 = Written([](DS_IOF_Archive& a) {
    a.io().WriteWideString(u"FakeUndervater");
    a.io().WriteDword(1);
    a.io().WriteUInt32(50);
    // A whole base record, with its own header, follows the fields of the derived class.
    DS_2D_Light().Save(a);
  });
  back = ReadRenderer(v1);
  read = dynamic_cast<FakeUndervater*>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->effect.speed.Value(), 25u);
  EXPECT_FLOAT_EQ(read->effect.amplitude.Scaled(), 0.00625f);
}

TEST_F(UnderwaterTest, RippleValuesFollowThePicture) {
  FakeUndervater renderer;
  StartSlideOn(renderer, 800, 600, kWhite);
  // The first call sets the starting time. The second comes a full second later but counts as 0.2
  // s, so the effect's time is 0.2 x 25 x 0.08 = 0.4.
  renderer.Update(0.0f);
  renderer.Update(1.0f);
  Frame(renderer);
  gfx::Effect* effect = renderer.effect.effect.Get();
  ASSERT_NE(effect, nullptr);
  float frequency[2], amplitude = 0, time = 0, scale[2];
  effect->GetFloatArray("frequency", frequency, 2);
  effect->GetFloatArray("amplitude", &amplitude, 1);
  effect->GetFloatArray("time", &time, 1);
  effect->GetFloatArray("Scale", scale, 2);
  // The horizontal frequency is the vertical one times the picture's aspect: 9.90099 x 800 / 600 =
  // 13.20132.
  EXPECT_FLOAT_EQ(frequency[0], 13.20132f);
  EXPECT_FLOAT_EQ(frequency[1], 9.90099f);
  EXPECT_FLOAT_EQ(amplitude, 0.00625f);
  EXPECT_FLOAT_EQ(time, 0.2f * 25 * 0.08f) << "a gap of a second steps 0.2 s";
  EXPECT_FLOAT_EQ(scale[0], 800.0f / 600.0f);
  EXPECT_FLOAT_EQ(scale[1], 1.0f);
}

// A slide without objects is drawn off screen and shown through the effect; at amplitude 0
// that is the picture itself.
TEST_F(UnderwaterTest, AmplitudeZeroShowsThePictureThroughTheEffect) {
  FakeUndervater renderer;
  renderer.effect.amplitude.SetValue(0);
  StartSlide(renderer);
  ClearLog();
  const auto frame = FrameAt(renderer, 1.0f);
  EXPECT_LE(MaxDifference(frame, picture_), 2);

  // Equal pixels alone would also result from skipping the effect, so the log must show both
  // passes: a draw to another target, then technique Main on the back buffer.
  const uint64_t backBuffer = BackBuffer()->Id();
  bool offscreen = false, rippled = false;
  for (const gfx::FrameLogEntry& entry : Log()) {
    if (entry.kind != gfx::FrameLogEntry::Kind::Draw) continue;
    offscreen |= entry.target != backBuffer;
    rippled |= entry.technique == "Main" && entry.target == backBuffer;
  }
  EXPECT_TRUE(offscreen);
  EXPECT_TRUE(rippled);
  // The off-screen pass has to be closed again once the frame is done.
  EXPECT_FALSE(renderer.Targets().Begun());
}

TEST_F(UnderwaterTest, TheRippleBendsTheStripesAndTravels) {
  FakeUndervater renderer;
  StartSlide(renderer);
  // Starts the clock at 0, so the two frames follow gaps of 0.1 s and 0.2 s.
  renderer.Update(0.0f);
  const auto first = FrameAt(renderer, 0.1f);
  const auto later = FrameAt(renderer, 0.3f);
  // Along the edge between the first two stripes the picture has one value in every row; the
  // rippled edge moves from row to row.
  uint32_t lowest = 0xFF, highest = 0;
  for (uint32_t y = 0; y < 64; ++y) {
    // Column 8 is the first pixel of the second stripe. The picture is black and white, so the
    // lowest byte is enough to read the grey; a straight edge would leave highest - lowest at 0.
    const uint32_t grey = first[y * 64 + 8] & 0xFF;
    lowest = std::min(lowest, grey);
    highest = std::max(highest, grey);
  }
  EXPECT_GT(highest - lowest, 40u);
  EXPECT_GT(MaxDifference(first, later), 20);
  // A small ripple: the middle of every stripe keeps its colour.
  for (uint32_t y = 0; y < 64; y += 7)
    for (uint32_t x = 3; x < 64; x += 8)
      EXPECT_EQ(first[y * 64 + x], picture_[y * 64 + x]) << x << ", " << y;
}

TEST_F(UnderwaterTest, WithoutItsEffectThePictureShowsUnchanged) {
  FakeUndervater renderer;
  renderer.effect.effectLink = BuiltinEffect(1);  // no such effect
  StartSlide(renderer);
  // With an effect loaded the comparison below would not test the fallback, so its absence is
  // asserted first.
  ASSERT_FALSE(renderer.effect.effect);
  EXPECT_LE(MaxDifference(FrameAt(renderer, 1.0f), picture_), 2);
  EXPECT_FALSE(renderer.Targets().Begun());
}

}  // namespace
}  // namespace renderer_test
