// The flat textured text drawn through the player's effect 1902 on a headless device.
#include <gtest/gtest.h>

#include "core/link/builtin_effects.h"
#include "objects/text3d/text3d_fixture.h"
#include "objects/text3d/zkw_2d_tex.h"

namespace text3d_test {
namespace {

// Texels and read-back pixels hold alpha, red, green and blue from the top byte down. The colour
// parameters hold red in the lowest byte instead, so a font colour of 0x0000FF shows as kRed.
constexpr uint32_t kYellow = 0xFFFFFF00, kCyan = 0xFF00FFFF;

// A text picture of 32 x 16 texels: opaque white in columns 8..23 and rows 4..11 (or all over),
// clear elsewhere.
std::vector<uint32_t> TextTexels(bool whole = false) {
  // Clear texels are white with alpha 0, so the block and its surroundings differ in alpha alone.
  std::vector<uint32_t> texels(32 * 16, 0x00FFFFFF);
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 32; ++x)
      if (whole || (x >= 8 && x < 24 && y >= 4 && y < 12)) texels[y * 32 + x] = 0xFFFFFFFF;
  return texels;
}

class FlatTextPixelsTest : public Text3dTest {
 protected:
  void SetUp() override {
    // The base fixture goes first. The 64 x 64 size is also the row stride that At() uses, so the
    // two must change together.
    Text3dTest::SetUp();
    StartSlideOn(renderer_, 64, 64, kBlack);
  }

  // A red flat text over a blue plate on the quad (16, 24)-(48, 40): one texel of its text
  // picture per scene unit, so its block lies on (24, 28)-(40, 36).
  std::unique_ptr<ZKW_2DTex> MakeText(bool wholePicture = false) {
    auto text = std::make_unique<ZKW_2DTex>();
    text->effectLink = BuiltinEffect(kFlatTextEffect);
    // The rectangle is given by its size and centre: 32 - 32 / 2 = 16 to 48 across, 32 - 16 / 2 =
    // 24 to 40 down.
    text->quad.SetRect(32, 16, D3DXVECTOR3(32, 32, 0));
    // A link's place in the list decides its part: the text first, the effect picture second, the
    // plate third.
    const DS_ImageFileLink links[] = {DS_ImageFileLink(u"text.dds", 1),
                                      DS_ImageFileLink(u"effect.dds", 2),
                                      DS_ImageFileLink(u"plate.dds", 3)};
    ProvideFrames(links[0], 32, 16, {TextTexels(wholePicture)});
    // The effect picture is all clear, so the pixels show only the text, its shadow and the plate.
    ProvideFrames(links[1], 2, 2, {std::vector<uint32_t>(4, 0)});
    ProvideFrames(links[2], 2, 2, {std::vector<uint32_t>(4, kBlue)});
    text->pictures.SetValue(DS_NamedFileLinkData({std::begin(links), std::end(links)}));
    text->text.font.color.SetValue(0x0000FF);
    return text;
  }

  // One frame of the object made of `text`, its timeline held at `state` and `value`.
  std::vector<uint32_t> Draw(ZKW_2DTex& text, TimingState state = TimingState::Shown,
                             float value = 1.0f) {
    // The object draws a clone of `text`, so the timeline is held on the clone, and a later change
    // to `text` shows only after another Draw().
    object_ = MakeObject(text);
    Hold(DrawnAs<ZKW_2DTex>(object_), state, value);
    return Redraw();
  }
  std::vector<uint32_t> Redraw() {
    // The log is emptied first, so that Log() afterwards describes this one frame.
    ClearLog();
    Frame(renderer_, RuntimeObjectList{object_});
    return BackBufferPixels();
  }
  ZKW_2DTex& Drawn() { return DrawnAs<ZKW_2DTex>(object_); }

  // Pixels lie row by row; x and y must stay within 0..63, as nothing checks them here.
  static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) {
    return pixels[size_t(y) * 64 + x];
  }

  // Declared before the object, so that the object is destroyed first and the renderer outlives
  // it.
  DS_2D_Light renderer_;
  DS_SafePtr<ZKW_RenderObj> object_;
};

TEST_F(FlatTextPixelsTest, TheTextShowsInTheFontColourOverItsPlate) {
  auto text = MakeText();
  const auto pixels = Draw(*text);
  // The three samples lie in the text's block, in the quad but outside the block, and outside the
  // quad.
  EXPECT_TRUE(gfx_test::ColorNear(At(pixels, 32, 32), kRed));
  EXPECT_TRUE(gfx_test::ColorNear(At(pixels, 18, 26), kBlue)) << "the plate around the text";
  EXPECT_TRUE(gfx_test::ColorNear(At(pixels, 8, 8), kBlack)) << "nothing outside the quad";
  std::vector<std::string> techniques;
  for (const gfx::FrameLogEntry& entry : Log())
    if (!entry.technique.empty()) techniques.push_back(entry.technique);
  // The order counts: the plate has to be drawn before the text, or it would cover it.
  EXPECT_EQ(techniques, (std::vector<std::string>{"Background", "MainColorFill"}));
}

TEST_F(FlatTextPixelsTest, TheShadowLiesItsDistanceAwayInItsDirection) {
  auto text = MakeText();
  text->shadow.enabled.SetValue(1);
  text->shadow.color.SetValue(0x00FF00);
  text->shadow.amount.SetValue(4);
  text->shadowDirection.SetValue(0);
  // The block's columns 24..39 give a shadow on 28..43: 42 is shadow beside the text, 45 is past
  // its end, and 22 is on the side away from it.
  const auto pixels = Draw(*text);
  EXPECT_TRUE(gfx_test::ColorNear(At(pixels, 42, 32), kGreen)) << "4 texels right of the text";
  EXPECT_TRUE(gfx_test::ColorNear(At(pixels, 45, 32), kBlue)) << "and no further";
  EXPECT_TRUE(gfx_test::ColorNear(At(pixels, 22, 32), kBlue)) << "nothing on the other side";
  EXPECT_TRUE(gfx_test::ColorNear(At(pixels, 32, 32), kRed)) << "the text over its shadow";

  // Direction 90 moves it up by the distance over the picture's height.
  text->shadowDirection.SetValue(90);
  // The shadow's rows go from 28..35 to 24..31, so row 26 shows it above the text and row 37,
  // below the text, shows the plate.
  const auto up = Draw(*text);
  EXPECT_TRUE(gfx_test::ColorNear(At(up, 32, 26), kGreen));
  EXPECT_TRUE(gfx_test::ColorNear(At(up, 32, 37), kBlue));
}

TEST_F(FlatTextPixelsTest, AHiddenTextStillShowsItsPlate) {
  auto text = MakeText();
  const auto pixels = Draw(*text, TimingState::Hidden, 0.0f);
  // This point is red when the text is shown, so the plate's blue here proves that hiding takes
  // away the text alone.
  EXPECT_TRUE(gfx_test::ColorNear(At(pixels, 32, 32), kBlue));
  EXPECT_TRUE(gfx_test::ColorNear(At(pixels, 8, 8), kBlack));
}

TEST_F(FlatTextPixelsTest, AWipeHalfWayShowsTheMiddleBand) {
  // With the whole picture opaque the text covers the quad, so blue inside the quad can only come
  // from the wipe, not from clear texels.
  auto text = MakeText(true);
  text->fadeInKind.SetValue(6);
  const auto pixels = Draw(*text, TimingState::FadingIn, 0.5f);
  EXPECT_TRUE(gfx_test::ColorNear(At(pixels, 32, 32), kRed));
  EXPECT_TRUE(gfx_test::ColorNear(At(pixels, 18, 33), kRed)) << "across the whole width";
  EXPECT_TRUE(gfx_test::ColorNear(At(pixels, 32, 25), kBlue)) << "wiped above the band";
  EXPECT_TRUE(gfx_test::ColorNear(At(pixels, 32, 38), kBlue)) << "and below it";

  // Only the timeline moves on here; the same object is drawn again, without a new clone.
  Hold(Drawn(), TimingState::FadingIn, 1.0f);
  EXPECT_TRUE(gfx_test::ColorNear(At(Redraw(), 32, 25), kRed)) << "all shown at the end";
}

TEST_F(FlatTextPixelsTest, ASlideMovesThePictureAndWhatLeavesTheQuadIsGone) {
  auto text = MakeText();
  text->fadeInKind.SetValue(2);
  const auto half = Draw(*text, TimingState::FadingIn, 0.5f);
  // The shift is (e - U1) / 2 = -0.5: the text, coming in from the left, is half the quad's
  // width short of its place, and what lies left of the quad is not drawn.
  EXPECT_EQ(Values(Drawn().effect.Get(), "Shift", 4),
            (std::vector<float>{-0.5f, 0.0f, -16.0f, 0.0f}));
  EXPECT_EQ(Values(Drawn().effect.Get(), "fade_pos", 4), (std::vector<float>{0, 0, 32, 32}));
  // The block's columns 24..39 move 16 to the left, to 8..23. Column 20 is text, column 32 is bare
  // plate, and column 12 would be text but lies left of the quad's edge at 16.
  EXPECT_TRUE(gfx_test::ColorNear(At(half, 20, 32), kRed));
  EXPECT_TRUE(gfx_test::ColorNear(At(half, 32, 32), kBlue));
  EXPECT_TRUE(gfx_test::ColorNear(At(half, 12, 32), kBlack));

  // Fading out by alpha: "Fade_Alpha" is the timeline's value.
  text->fadeOutKind.SetValue(1);
  // While fading out the fade-out kind counts, although the fade-in kind is still the slide.
  Draw(*text, TimingState::FadingOut, 0.25f);
  EXPECT_EQ(Values(Drawn().effect.Get(), "Fade_Alpha", 1), (std::vector<float>{0.25f}));
}

TEST_F(FlatTextPixelsTest, TheClipPlaneStateIsOffForTheTextAndComesBack) {
  auto text = MakeText();
  // A value other than 0 is set beforehand, so that a draw which merely left the state off would
  // be noticed.
  device_->SetRenderState(gfx::RenderState::ClipPlaneEnable, 3);
  Draw(*text);
  uint32_t after = 0;
  ASSERT_EQ(device_->GetRenderState(gfx::RenderState::ClipPlaneEnable, &after), gfx::kOk);
  EXPECT_EQ(after, 3u);
  // Without this flag the loop would pass even if no text had been drawn.
  bool drewText = false;
  for (const gfx::FrameLogEntry& entry : Log()) {
    if (entry.technique != "MainColorFill") continue;
    drewText = true;
    EXPECT_EQ(entry.state.Get(gfx::RenderState::ClipPlaneEnable), 0u);
  }
  EXPECT_TRUE(drewText);
}

TEST_F(FlatTextPixelsTest, AnAnimatedFillFillsTheText) {
  auto text = MakeText();
  const DS_ImageFileLink fill(u"fill.gif", 4);
  ProvideFrames(fill, 8, 8, {std::vector<uint32_t>(64, kYellow), std::vector<uint32_t>(64, kCyan)},
                0.1f);
  text->fillWithPicture.SetValue(1);
  text->fillPicture.SetValue(DS_NamedFileLinkData({fill}));
  text->fillScale.SetValue(200);
  EXPECT_TRUE(gfx_test::ColorNear(At(Draw(*text), 32, 32), kYellow));
  // One repeat of the 8-texel fill at 200 % spans 16 texels, and 1 / 16 = 0.0625.
  EXPECT_EQ(Values(Drawn().effect.Get(), "fill_tex_scale", 2),
            (std::vector<float>{0.0625f, 0.0625f}));
  // The steps end at 0.15 s, past the first frame's 0.1 s but short of the second one's end at 0.2
  // s.
  for (float t = 0.0f; t < 0.16f; t += 0.05f)
    object_->AdvanceTime(t);
  EXPECT_EQ(Drawn().fill.frameIndex, 1u);
  EXPECT_TRUE(gfx_test::ColorNear(At(Redraw(), 32, 32), kCyan));

  // A fill scale of 0, or a fill picture without size, gives no scale rather than inf.
  text->fillScale.SetValue(0);
  Draw(*text);
  EXPECT_EQ(Values(Drawn().effect.Get(), "fill_tex_scale", 2), (std::vector<float>{0, 0}));
  text->fillScale.SetValue(100);
  // The scale is back at 100 %, so only the missing width can give the 0. The height is still 8,
  // hence only the first component is checked.
  Doc().linkTextureSets[fill.Key()].sourceWidth = 0;
  Draw(*text);
  EXPECT_EQ(Values(Drawn().effect.Get(), "fill_tex_scale", 2)[0], 0.0f);
}

TEST_F(FlatTextPixelsTest, WithoutItsEffectNothingIsDrawn) {
  auto text = MakeText();
  // No effect is found under this number. The plate is drawn through the same effect as the text,
  // so it is missing too and the centre stays black.
  text->effectLink = BuiltinEffect(1999);
  const auto pixels = Draw(*text);
  EXPECT_FALSE(Drawn().effect);
  EXPECT_TRUE(gfx_test::ColorNear(At(pixels, 32, 32), kBlack));
}

}  // namespace
}  // namespace text3d_test
