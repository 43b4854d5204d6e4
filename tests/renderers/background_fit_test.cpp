#include <gtest/gtest.h>

#include "core/link/builtin_pictures.h"
#include "player/render/fit_mode.h"
#include "renderer_fixture.h"

namespace renderer_test {
namespace {

// A 1000 x 500 background fitted into an 800 x 800 back buffer.
class BackgroundFit : public RendererTest {
 protected:
  BackgroundFit() : RendererTest(800, 800) {}

  void SetUp() override {
    RendererTest::SetUp();
    GetDeviceValues().targetScaleLimit = 1;
    ProvidePicture(BuiltinPicture(kDefaultBackgroundPicture), 1000, 500, kWhite);
  }

  std::vector<uint32_t> Frame(int fitMode) {
    DS_2D_Light renderer;
    StartSlide(renderer);
    renderer.SetFitMode(fitMode);
    renderer.DrawFrame({});
    renderer.Compose(nullptr);
    return BackBufferPixels();
  }
  static uint32_t At(const std::vector<uint32_t>& px, int x, int y) { return px[y * 800 + x]; }
};

TEST_F(BackgroundFit, FitModesWithBars) {
  // Inside, bars above and below the 800 x 400 picture.
  auto px = Frame(kFitInside);
  EXPECT_EQ(At(px, 400, 100), kBlack);
  EXPECT_EQ(At(px, 400, 198), kBlack);
  EXPECT_EQ(At(px, 400, 202), kWhite);
  EXPECT_EQ(At(px, 2, 400), kWhite);
  EXPECT_EQ(At(px, 400, 597), kWhite);
  EXPECT_EQ(At(px, 400, 602), kBlack);
  // Filled and cropped left and right.
  px = Frame(kFitFill);
  EXPECT_EQ(At(px, 0, 0), kWhite);
  EXPECT_EQ(At(px, 799, 799), kWhite);
  // Stretched over the whole view.
  for (int mode : {kFitStretch, kFitWholeTarget}) {
    px = Frame(mode);
    EXPECT_EQ(At(px, 0, 0), kWhite) << mode;
    EXPECT_EQ(At(px, 799, 400), kWhite) << mode;
  }
}

TEST_F(BackgroundFit, FadeOverlayBlendsOverTheFrame) {
  DS_2D_Light renderer;
  StartSlide(renderer);
  renderer.DrawFrame({});
  renderer.Compose(nullptr);
  QuadCorners screen;
  screen.FromBackBuffer();
  ColorQuadMesh overlay;
  overlay.InitScreen(screen, 0xFF000000);
  overlay.SetCornerAlphas(1, 1, 0, 0);  // opaque at the bottom, clear at the top
  renderer.DrawFadeOverlay(&overlay);
  // The overlay's alpha runs from 0 at the top to 1 at the bottom of the screen.
  const auto px = BackBufferPixels();
  for (int y : {205, 400, 590}) {
    const double expected = 255.0 * (1.0 - (y + 0.5) / 800.0);
    EXPECT_NEAR(double(At(px, 400, y) & 0xFF), expected, 2.0) << y;
    EXPECT_EQ(At(px, 400, y) & 0xFF, (At(px, 400, y) >> 16) & 0xFF) << "grey";
  }
}

}  // namespace
}  // namespace renderer_test
