/*
 * Checks how a blur surface takes its owner's drawing into a reduced offscreen target, blurs it
 * there and leaves the frame as it found it. A pass has a fixed order: FitToRenderContext sizes
 * the targets, BeginFirstPass sends drawing to targetA, the owner draws, and Apply runs the blur
 * draws and returns to the back buffer. The results are read from the frame log, the current
 * target, the saved views and the pixels of targetA. One renderer serves all the passes of a test,
 * so state left over from one pass shows in the next.
 */
#include <gtest/gtest.h>

#include <climits>
#include <utility>

#include "core/link/builtin_effects.h"
#include "core/link/builtin_pictures.h"
#include "player/render/matrix_values.h"
#include "renderer_fixture.h"
#include "renderers/blur/blur_effect.h"

namespace renderer_test {
namespace {

class BlurSurfaceTest : public RendererTest {
 protected:
  BlurSurfaceTest() : RendererTest(32, 32) {}

  void SetUp() override {
    RendererTest::SetUp();
    ProvidePicture(BuiltinPicture(kDefaultBackgroundPicture), 32, 32, 0xFF000000);
    StartSlide(renderer_);
  }

  // Collects the techniques of the draws logged since the last ClearLog, in log order. Entries of
  // other kinds are passed over, so a test must clear the log just before the calls it wants to
  // count.
  std::vector<std::string> Techniques() {
    std::vector<std::string> out;
    for (const auto& entry : Log())
      if (entry.kind == gfx::FrameLogEntry::Kind::Draw) out.push_back(entry.technique);
    return out;
  }

  uint32_t ColourWriteMask() {
    uint32_t mask = 0;
    EXPECT_EQ(device_->GetRenderState(gfx::RenderState::ColorWriteEnable, &mask), gfx::kOk);
    return mask;
  }

  DS_2D_Light renderer_;
};

TEST_F(BlurSurfaceTest, ReducedSizes) {
  struct Case {
    uint32_t width, height;
    unsigned reduction;
    uint32_t w, h;
  } cases[] = {{801, 601, 50, 400, 300},
               {100, 100, 95, 20, 20},
               {1, 1, 80, 1, 1},
               {64, 32, 0, 64, 32},
               {0, 10, 10, 1, 9}};
  // Sizes round down: 801 at 50 is 400.5 and gives 400. A reduction of 95 leaves 20 of 100, as 80
  // would, and no side falls below 1, even from a width of 0.
  for (const Case& c : cases) {
    ZKW_BlurEffect blur;
    blur.width = c.width;
    blur.height = c.height;
    blur.reduction.SetValue(c.reduction);
    blur.ComputeReducedSize();
    EXPECT_EQ(blur.reducedW, c.w) << c.width << " at " << c.reduction;
    EXPECT_EQ(blur.reducedH, c.h) << c.height << " at " << c.reduction;
  }
}

TEST_F(BlurSurfaceTest, SizesFollowTheRenderContextAndTheReduction) {
  ZKW_BlurSurface surface;
  EXPECT_EQ(Doc().losableRegistry.Entries().size(), 1u);
  surface.FitToRenderContext();
  EXPECT_EQ(surface.width, 32u);
  ASSERT_TRUE(surface.HasTargets());
  EXPECT_EQ(surface.targetA->Width(), 32u);
  // Changing the reduction resizes the targets without another FitToRenderContext: 32 at 50
  // becomes 16.
  surface.reduction.SetValue(50);
  ASSERT_TRUE(surface.HasTargets());
  EXPECT_EQ(surface.targetA->Width(), 16u);
  EXPECT_EQ(surface.targetB->Height(), 16u);

  surface.OnLostDevice();
  EXPECT_FALSE(surface.HasTargets());
  // The document's reset call rebuilds the surface's targets at the reduced size, so the surface
  // keeps its size and reduction while the targets are gone.
  Doc().OnResetDevice();
  ASSERT_TRUE(surface.HasTargets());
  EXPECT_EQ(surface.targetA->Width(), 16u);

  ZKW_InnerGlowEffect glow;
  Context().frameW = 24;
  Context().frameH = 12;
  glow.FitToRenderContext();
  ASSERT_TRUE(glow.glowTarget);
  EXPECT_EQ(glow.glowTarget->Width(), 24u);
  glow.reduction.SetValue(75);
  // Plain scaling of 24 at 75 would give 6, but the target is 8 wide. The full-size glowTarget
  // stays at 24.
  EXPECT_EQ(glow.targetA->Width(), 8u);

  // A device reset brings every target back, the full-size glow target included.
  Doc().ReleaseDeviceObjects();
  EXPECT_FALSE(glow.glowTarget);
  ASSERT_EQ(device_->Reset(device_->GetPresentParameters()), gfx::kOk);
  Doc().OnResetDevice();
  ASSERT_TRUE(glow.HasTargets());
  EXPECT_EQ(glow.targetA->Width(), 8u);
  ASSERT_TRUE(glow.glowTarget);
  EXPECT_FALSE(glow.glowTarget->IsLost());
  EXPECT_EQ(glow.glowTarget->Width(), 24u);
  EXPECT_EQ(glow.glowTarget->Height(), 12u);
}

TEST_F(BlurSurfaceTest, PassesBlurTheOwnersDrawingAndRestoreEverything) {
  ZKW_BlurSurface surface;
  surface.effect = Doc().GetEffect(BuiltinEffect(kBlurGlowEffect));
  ASSERT_TRUE(surface.effect);
  surface.reduction.SetValue(50);
  surface.FitToRenderContext();

  // The second round reuses the surface and renderer of the first, so it also fails if Apply left
  // something changed.
  for (int extra : {0, 2}) {
    surface.BeginFirstPass(renderer_);
    EXPECT_EQ(CurrentTarget()->Container(), surface.targetA.Get());
    EXPECT_FLOAT_EQ(Context().viewW, 16);
    EXPECT_EQ(ColourWriteMask(), gfx::ColorWrite::All) << "the owner's drawing keeps its alpha";
    // The owner draws a dot into the middle of the reduced target.
    const gfx::Rect dot{8, 8, 9, 9};
    device_->Clear(1, &dot, gfx::ClearFlags::Target, 0xFFFFFFFF, 1, 0);
    ClearLog();
    // Every extra round adds one vertical and one horizontal draw to the first pair: 2 draws for
    // 0, 6 for 2.
    surface.Apply(renderer_, extra);
    const std::vector<std::string> expected =
        extra == 0
            ? std::vector<std::string>{"GaussianBlurVFirst", "GaussianBlurH"}
            : std::vector<std::string>{"GaussianBlurVFirst", "GaussianBlurH", "GaussianBlurV",
                                       "GaussianBlurH",      "GaussianBlurV", "GaussianBlurH"};
    EXPECT_EQ(Techniques(), expected);
    EXPECT_EQ(CurrentTarget(), BackBuffer());
    EXPECT_TRUE(renderer_.savedViews.empty());
    EXPECT_EQ(renderer_.pushedView, 0);
    EXPECT_FLOAT_EQ(Context().viewW, 32);
    EXPECT_EQ(ColourWriteMask(), 7u) << "colour only again, as the player draws";
  }
  // The dot is spread over its neighbours, symmetrically.
  const auto px = Pixels(surface.targetA.Get());
  // The target is 16 pixels wide, so pixel (x, y) is at y * 16 + x, and the shift by 24 keeps its
  // alpha. The dot at (8, 8) is index 136.
  const uint32_t centre = px[8 * 16 + 8] >> 24, left = px[8 * 16 + 7] >> 24,
                 right = px[8 * 16 + 9] >> 24, above = px[7 * 16 + 8] >> 24;
  EXPECT_GT(centre, 0u);
  EXPECT_LT(centre, 255u);
  EXPECT_GT(left, 0u);
  EXPECT_NEAR(double(left), double(right), 1.0);
  EXPECT_NEAR(double(above), double(left), 1.0);
}

// The extra rounds come from a file: 16 at the most, none for a count below 0.
TEST_F(BlurSurfaceTest, SixteenExtraRoundsAtTheMost) {
  ZKW_BlurSurface surface;
  surface.effect = Doc().GetEffect(BuiltinEffect(kBlurGlowEffect));
  ASSERT_TRUE(surface.effect);
  surface.FitToRenderContext();
  // The draw count is 2 + 2 * extra after limiting: -5 counts as 0 and gives 2, while 16, 17 and
  // INT_MAX all give 34.
  for (const auto& [extra, passes] : {std::pair{-5, 2u}, {16, 34u}, {17, 34u}, {INT_MAX, 34u}}) {
    SCOPED_TRACE(extra);
    surface.BeginFirstPass(renderer_);
    ClearLog();
    surface.Apply(renderer_, extra);
    EXPECT_EQ(Techniques().size(), passes);
  }
}

// The blur passes copy whole targets: the depth parallax of the object being drawn, which its
// own drawing into the first target takes, does not move the copies.
TEST_F(BlurSurfaceTest, PassesAreNotMovedByTheObjectsParallax) {
  ZKW_BlurSurface surface;
  surface.effect = Doc().GetEffect(BuiltinEffect(kBlurGlowEffect));
  surface.reduction.SetValue(50);
  surface.FitToRenderContext();
  Context().cameraActive = true;
  Context().cameraOffsetTranslation = TranslationMatrix(4, 0, 0);  // 2 pixels of the target
  surface.BeginFirstPass(renderer_);
  const gfx::Rect dot{8, 8, 9, 9};
  // The clear takes pixel coordinates, so the translation does not move the dot. A shift in the
  // result could only come from the blur passes.
  device_->Clear(1, &dot, gfx::ClearFlags::Target, 0xFFFFFFFF, 1, 0);
  surface.Apply(renderer_, 1);
  EXPECT_EQ(Context().cameraOffsetTranslation, TranslationMatrix(4, 0, 0));
  const auto px = Pixels(surface.targetA.Get());
  const auto alpha = [&](int x) { return double(px[8 * 16 + x] >> 24); };
  // The peak must stay at column 8 with equal neighbours; copies moved by the parallax would carry
  // it sideways.
  EXPECT_GT(alpha(8), alpha(9));
  EXPECT_GT(alpha(8), alpha(7));
  EXPECT_NEAR(alpha(7), alpha(9), 1.0);
}

TEST_F(BlurSurfaceTest, MissingTargetsOrEffectKeepTheFrameBalanced) {
  ZKW_BlurSurface empty;  // no size, so no targets
  empty.BeginFirstPass(renderer_);
  EXPECT_EQ(CurrentTarget(), BackBuffer());
  // Apply must cope with a first pass that never switched targets: it draws nothing and has
  // nothing to restore.
  empty.Apply(renderer_, 1);
  EXPECT_TRUE(Techniques().empty());
  EXPECT_EQ(CurrentTarget(), BackBuffer());
  EXPECT_TRUE(renderer_.savedViews.empty());
  EXPECT_FALSE(empty.savedTarget);

  ZKW_BlurSurface noEffect;
  noEffect.FitToRenderContext();
  noEffect.BeginFirstPass(renderer_);
  EXPECT_EQ(CurrentTarget()->Container(), noEffect.targetA.Get());
  ClearLog();
  // Here the first pass did switch to targetA, so Apply has to restore the back buffer and the
  // saved view even though it has no effect to draw with.
  noEffect.Apply(renderer_, 1);
  EXPECT_TRUE(Techniques().empty());
  EXPECT_EQ(CurrentTarget(), BackBuffer());
  EXPECT_TRUE(renderer_.savedViews.empty());
}

}  // namespace
}  // namespace renderer_test
