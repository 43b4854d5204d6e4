// The single-rectangle base and the static animation: the rectangle's quad, the frames played
// forwards and backwards, the draw through effect 116 and the records.
#include "core/link/builtin_effects.h"
#include "generator_fixture.h"
#include "objects/sprites/generators/ds_static_animation.h"

namespace generator_test {
namespace {

// Runs a one-rectangle animation on a headless device and checks its pixels, vertices, frame index
// and saved records. The fixture starts a grey slide and joins two plain pictures into one
// animated set, red and then blue. Lamp describes an animation using that set, RunTo starts it and
// advances it in small steps, and Frame draws it so that At can read the back buffer. Tests of
// frame choice or vertices alone skip the drawing.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

class StaticAnimation : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    StartSlideOn(renderer_, width_, height_, kGrey);
    // Two frames of half a second: red, then blue.
    ProvidePicture(kFrames, 8, 8, kRed);
    ProvidePicture(kSecond, 8, 8, kBlue);
    ImageTextureSet& set = Doc().imageTextureSets[kFrames.Key()];
    // Both pictures must have been provided before this line, because front() needs a texture to
    // be there. Afterwards the first link's set holds two textures, and the delays must have one
    // entry for each.
    set.textures.push_back(Doc().imageTextureSets[kSecond.Key()].textures.front());
    set.delays = {0.5f, 0.5f};
  }

  // The middle of the scene, 32 x 16, with the two frames at speed 1.0.
  DS_StaticAnimation Lamp() {
    // The centre (32, 16) and size 32 x 16 put the rectangle at x 16 to 48 and y 8 to 24, which
    // the pixel and corner checks below rely on.
    DS_StaticAnimation lamp;
    lamp.pictures = {kFrames};
    lamp.rectangle.SetRect(32, 16, D3DXVECTOR3(32, 16, 0));
    lamp.frameSpeed.SetValue(100);
    return lamp;
  }

  Running<DS_StaticAnimation> RunTo(DS_StaticAnimation& lamp, float until) {
    Running<DS_StaticAnimation> run = StartRuntime(lamp);
    if (run.obj == nullptr) return run;
    // The small allowance lets the last step run although repeated adding of 0.05 is inexact: for
    // 0.2 the updates fall at 0, 0.05, 0.1, 0.15 and 0.2.
    for (float t = 0.0f; t <= until + 1e-4f; t += 0.05f)
      run.obj->Update(t);
    return run;
  }
  uint32_t At(int x, int y) { return BackBufferPixels()[size_t(y) * width_ + x]; }

  const DS_ImageFileLink kFrames{u"lamp.png", 11};
  const DS_ImageFileLink kSecond{u"lamp2.png", 12};
  DS_2D_Light renderer_;
};

TEST_F(StaticAnimation, ANewAnimationLinksEffect116) {
  const DS_StaticAnimation lamp;
  EXPECT_EQ(lamp.effectLink.name, u"glimres.dll");
  EXPECT_EQ(lamp.effectLink.id, kBlendNormalEffect);
}

TEST_F(StaticAnimation, FramesChangeOnTheRectangleAndTheGreyAroundStays) {
  // With half a second per frame, 0.2 s lies in the red frame and 0.7 s in the blue one, both well
  // away from the change at 0.5 s.
  for (const auto& [until, colour] : {std::pair{0.2f, kRed}, {0.7f, kBlue}}) {
    SCOPED_TRACE(until);
    DS_StaticAnimation lamp = Lamp();
    auto run = RunTo(lamp, until);
    ASSERT_NE(run.obj, nullptr);
    Frame(renderer_, {run.handle});
    EXPECT_EQ(At(32, 16), colour);
    EXPECT_EQ(At(2, 2), kGrey);
  }
}

TEST_F(StaticAnimation, ReversedFromFrameZeroGoesToTheLast) {
  DS_StaticAnimation lamp = Lamp();
  lamp.reverse.SetValue(1);
  auto run = RunTo(lamp, 0.4f);
  ASSERT_NE(run.obj, nullptr);
  EXPECT_EQ(run.Clone().textures[0].frameIndex, 0u);
  // Carries on with the same run instead of starting again, so the clock passes 0.5 s just once.
  // One step back from frame 0 must wrap to frame 1, the last.
  for (float t = 0.45f; t <= 0.65f; t += 0.05f)
    run.obj->Update(t);
  EXPECT_EQ(run.Clone().textures[0].frameIndex, 1u);
}

TEST_F(StaticAnimation, ColorAlphaFollowsTheTimeline) {
  DS_StaticAnimation lamp = Lamp();
  lamp.colour1.SetValue(0x0000FF);  // red, as a COLORREF
  SetTimelineValue(lamp, 0.5f);
  auto run = RunTo(lamp, 0.1f);
  ASSERT_NE(run.obj, nullptr);
  Frame(renderer_, {run.handle});
  ASSERT_NE(run.Clone().effect.Get(), nullptr);
  float color[4] = {};
  ASSERT_EQ(run.Clone().effect->GetFloatArray("Color", color, 4), gfx::kOk);
  EXPECT_FLOAT_EQ(color[0], 1.0f);
  EXPECT_FLOAT_EQ(color[2], 0.0f);
  EXPECT_FLOAT_EQ(color[3], 0.5f);
  // Half the red over the grey.
  EXPECT_NEAR(Channel(At(32, 16), 16), (0xFF + 0x80) / 2, 2);
}

// A missing effect and an empty picture list must still give a runtime object that can be updated
// and drawn; the pixel at the rectangle's centre just stays grey.
TEST_F(StaticAnimation, WithoutItsEffectOrPictureNothingIsDrawn) {
  DS_StaticAnimation lamp = Lamp();
  lamp.effectLink = DS_HLSLEffectFile(u"missing.dll", 9);
  DS_StaticAnimation bare = Lamp();
  bare.pictures.clear();
  for (DS_StaticAnimation* kind : {&lamp, &bare}) {
    auto run = RunTo(*kind, 0.1f);
    ASSERT_NE(run.obj, nullptr);
    Frame(renderer_, {run.handle});
    EXPECT_EQ(At(32, 16), kGrey);
  }
}

// Second and third mode mirror the picture top to bottom and left to right: both turn it 180°.
TEST_F(StaticAnimation, TheModesMirrorTheRectangleQuad) {
  struct Case {
    int second, third;
    float u0, v0;
  };
  // Corner 1 is the lower left one, so unmirrored it has u 0 and v 1. The second mode turns v into
  // 0, the third turns u into 1, and together they give (1, 0).
  for (const Case& c : {Case{0, 0, 0, 1}, Case{1, 0, 0, 0}, Case{0, 1, 1, 1}, Case{1, 1, 1, 0}}) {
    SCOPED_TRACE(c.second * 2 + c.third);
    DS_StaticAnimation lamp = Lamp();
    lamp.secondMode.SetValue(c.second);
    lamp.thirdMode.SetValue(c.third);
    auto run = StartRuntime(lamp);
    ASSERT_NE(run.obj, nullptr);
    const auto v = LayerVertices(*run.obj, 0);
    ASSERT_EQ(v.size(), 4u);
    // The first vertex is corner 1, (16, 24).
    EXPECT_EQ(v[0].x, lamp.rectangle.corners[1].Value().x);
    EXPECT_EQ(v[0].y, lamp.rectangle.corners[1].Value().y);
    EXPECT_EQ(v[0].u, c.u0);
    EXPECT_EQ(v[0].v, c.v0);
  }
}

TEST_F(StaticAnimation, RecordsRoundTripAndVersionOneDropsTwoFloats) {
  DS_StaticAnimation lamp = Lamp();
  lamp.reverse.SetValue(1);
  lamp.frameSpeed.SetValue(250);
  ReadResult read = RoundTrip(lamp);
  ASSERT_NE(read.object, nullptr);
  EXPECT_FLOAT_EQ(As<DS_StaticAnimation>(read).frameSpeed.Scaled(), 2.5f);
  EXPECT_EQ(As<DS_StaticAnimation>(read).reverse.Value(), 1);
  EXPECT_EQ(As<DS_StaticAnimation>(read).rectangle.corners[3].Value(), D3DXVECTOR3(48, 24, 0));

  const std::vector<uint8_t> v1 = Written([&](DS_IOF_Archive& archive) {
    WriteRecordHeader(archive, u"DS_StaticAnimation", 1);
    archive.io().WriteUInt32(100);
    archive.io().WriteInt32(0);
    WriteRecordHeader(archive, u"DS_SingleRectGN", 1);
    WriteMediaQuad(archive, lamp.rectangle);
    // Version 1 of the rectangle part has two floats after the corners. The reader must consume
    // them although they are dropped, or the base part that follows would be read eight bytes too
    // early.
    archive.io().WriteFloat(7.0f);
    archive.io().WriteFloat(8.0f);
    lamp.DS_StaticGenerator::Save(archive);
  });
  read = ReadDescription(v1);
  ASSERT_TRUE(ReadWhole(read));
  // Corner 0 is the centre less half the size: (32 - 16, 16 - 8) = (16, 8).
  EXPECT_EQ(As<DS_StaticAnimation>(read).rectangle.corners[0].Value(), D3DXVECTOR3(16, 8, 0));

  const std::vector<uint8_t> bytes = SavedBytes(lamp);
  for (size_t cut : {bytes.size() / 3, bytes.size() - 1})
    EXPECT_TRUE(ReadDescription(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut)).failed);
}

}  // namespace
}  // namespace generator_test
