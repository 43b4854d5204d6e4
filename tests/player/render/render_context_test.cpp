/*
 * Checks how a render context fits a picture into a view and which matrices, border bars and
 * camera factors result. Some tests draw through the context and read back pixels; others call the
 * fitting directly and compare matrix entries or the bars' vertices. The bars need their buffers
 * made before the fit, because the fit only moves their corners. Further tests cover the order in
 * which world matrices are multiplied, sizes of zero, and rounding to integers.
 */
#include "player/render/render_context.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/scene/scene_services.h"
#include "core/startup/thread_slots.h"
#include "player/render/fit_mode.h"
#include "player/render/matrix_values.h"
#include "render_fixture.h"

namespace render_test {
namespace {

// Infinity and NaN both fail here, so this catches a division by zero anywhere in the matrix.
bool Finite(const D3DXMATRIX& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(m(r, c))) return false;
  return true;
}

// A picture of 1000 x 500 drawn white into an 80 x 80 back buffer (the fit of 800 x 800 scaled
// down tenfold), then the border bars in black.
class FitTest : public RenderTest {
 protected:
  FitTest() : RenderTest(80, 80) {}

  // Runs a whole frame in one fit mode: fit, clear, picture, bars. The context is new on each
  // call, so no mode inherits matrices from another.
  std::vector<uint32_t> DrawFitted(int mode) {
    RenderContext context;
    for (ColorQuadMesh& bar : context.borderBars)
      bar.InitWorld({}, 0xFF000000);
    QuadCorners view;
    view.FromBackBuffer();
    context.SetTargetView(view, {1000, 500}, {1000, 500}, mode, true);
    // Blue is neither the picture's white nor the bars' black, so a spot that nothing covers shows
    // up in the comparisons.
    device_->Clear(0, nullptr, gfx::ClearFlags::Target, 0xFF0000FF, 1, 0);
    ColorQuadMesh picture;
    picture.InitWorld({0, 0, 1000, 500}, 0xFFFFFFFF);
    device_->SetTransform(gfx::TransformState::View, &context.view);
    device_->SetTransform(gfx::TransformState::Projection, &context.projection);
    context.SetWorldTransform(IdentityMatrix());
    // Nothing binds a texture here, so the stage passes the vertex colour straight through.
    device_->SetTextureStageState(0, gfx::TextureStageState::ColorArg1, gfx::TextureArg::Diffuse);
    device_->SetTextureStageState(0, gfx::TextureStageState::ColorOp, gfx::TextureOp::SelectArg1);
    device_->SetFVF(ColorQuadMesh::kWorldFvf);
    // The stride of 16 bytes is three floats of position and one 32-bit colour.
    device_->SetStreamSource(0, picture.vertices.buffer.Get(), 0, 16);
    device_->DrawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
    // The bars come after the picture because they mask by painting over it.
    context.ApplyAndDrawBars();
    return BackBufferPixels();
  }
};

TEST_F(FitTest, FitModesPlaceThePictureAndMaskTheRest) {
  // Inside: bars above and below (rows 0-19 and 60-79).
  auto px = DrawFitted(kFitInside);
  // The picture scales by 80 / 1000 = 0.08 to 80 x 40, so it covers rows 20 to 59. The samples
  // stay a row or more off the edges.
  EXPECT_EQ(px[10 * 80 + 40], 0xFF000000u);
  EXPECT_EQ(px[21 * 80 + 40], 0xFFFFFFFFu);
  EXPECT_EQ(px[58 * 80 + 5], 0xFFFFFFFFu);
  EXPECT_EQ(px[70 * 80 + 40], 0xFF000000u);
  // Filled and cropped left and right: everything white.
  px = DrawFitted(kFitFill);
  EXPECT_EQ(px[0], 0xFFFFFFFFu);
  EXPECT_EQ(px[79 * 80 + 79], 0xFFFFFFFFu);
  // Both stretches lay the picture over the whole view.
  for (int mode : {kFitStretch, kFitWholeTarget}) {
    px = DrawFitted(mode);
    EXPECT_EQ(px[0], 0xFFFFFFFFu) << mode;
    EXPECT_EQ(px[79 * 80 + 79], 0xFFFFFFFFu) << mode;
  }
}

TEST_F(FitTest, ViewMatrixOfEachFitMode) {
  // Inside takes min(800 / 1000, 800 / 500) = 0.8 and centres the 400 rows: (800 - 400) / 2 = 200.
  // Fill takes the larger, 1.6, so the width of 1600 starts at (800 - 1600) / 2 = -400. Stretch
  // takes each axis by itself and needs no offset.
  struct Case {
    int mode;
    float sx, sy, dx, dy;
  } cases[] = {{kFitInside, 0.8f, 0.8f, 0, 200},
               {kFitFill, 1.6f, 1.6f, -400, 0},
               {kFitStretch, 0.8f, 1.6f, 0, 0}};
  for (const Case& c : cases) {
    RenderContext context;
    context.FitProjection({0, 0, 800, 800}, {0, 0, 1000, 500}, c.mode);
    EXPECT_FLOAT_EQ(context.view._11, c.sx) << c.mode;
    EXPECT_FLOAT_EQ(context.view._22, c.sy) << c.mode;
    EXPECT_FLOAT_EQ(context.view._41, c.dx) << c.mode;
    EXPECT_FLOAT_EQ(context.view._42, c.dy) << c.mode;
    EXPECT_FLOAT_EQ((context.view * context.inverseView)._11, 1.0f);
  }
  // A square frame in a square view has no offset inside or filling.
  for (int mode : {kFitInside, kFitFill}) {
    RenderContext context;
    context.FitProjection({0, 0, 800, 800}, {0, 0, 300, 300}, mode);
    EXPECT_FLOAT_EQ(context.view._41, 0);
    EXPECT_FLOAT_EQ(context.view._42, 0);
  }
  // The projection is that of the 80 x 80 back buffer, while objects take the frame, in
  // picture units, as the size of their target.
  RenderContext context;
  context.FitProjection({0, 0, 800, 800}, {0, 0, 1000, 500}, kFitInside);
  EXPECT_FLOAT_EQ(context.projection._11, 2.0f / 80);
  // Negative because y runs downwards in picture units but upwards in clip space.
  EXPECT_FLOAT_EQ(context.projection._22, -2.0f / 80);
  InstallRenderContextServices();
  // CurrentTargetSize reads the context from this slot. The slot is emptied right after the call
  // so that it doesn't point at a local that has gone out of scope.
  RenderContextTlsSlot::Set(&context);
  float w = 0, h = 0;
  CurrentTargetSize(w, h);
  RenderContextTlsSlot::Set(nullptr);
  EXPECT_FLOAT_EQ(w, 1000);
  EXPECT_FLOAT_EQ(h, 500);
}

TEST_F(FitTest, ZeroSizesLeaveTheFitIdentityWithoutBars) {
  // One frame lacks width and the other height, as each is a divisor of its own.
  const ScreenRect frames[] = {{0, 0, 0, 500}, {0, 0, 1000, 0}};
  for (const ScreenRect& frame : frames) {
    RenderContext context;
    for (ColorQuadMesh& bar : context.borderBars)
      bar.InitWorld({}, 0xFF000000);
    context.FitProjection({0, 0, 800, 800}, frame, kFitInside);
    EXPECT_TRUE(Finite(context.view));
    EXPECT_TRUE(Finite(context.inverseView));
    EXPECT_EQ(context.view, IdentityMatrix());
    const auto* v =
        reinterpret_cast<const float*>(context.borderBars[0].vertices.buffer->Data().data());
    // InitWorld put the bar at zero, so a zero here means the fit left it unmoved.
    EXPECT_EQ(v[0], 0.0f);
  }
  RenderContext context;
  QuadCorners view;
  view.Init();
  context.SetTargetView(view, {0, 0}, {0, 0}, kFitInside, false);
  EXPECT_TRUE(Finite(context.view));
  EXPECT_TRUE(Finite(context.Camera().screenMatrix));
  EXPECT_TRUE(Finite(context.Camera().fitMatrix));
  EXPECT_TRUE(std::isfinite(context.Camera().unitsPerPixel));
}

TEST_F(FitTest, BorderQuadsReachAThousandUnitsBeyondTheFrame) {
  RenderContext context;
  for (ColorQuadMesh& bar : context.borderBars)
    bar.InitWorld({}, 0xFF000000);
  context.FitProjection({0, 0, 800, 800}, {0, 0, 1000, 500}, 1);
  // Mirrors the 16-byte world vertex of the bars.
  struct V {
    float x, y, z;
    uint32_t c;
  };
  const auto* top =
      reinterpret_cast<const V*>(context.borderBars[0].vertices.buffer->Data().data());
  // The top bar spans x from -1000 to 1000 + 1000 = 2000 and y from -1000 to 0. Its corner 0 is at
  // the right, unlike the quads InitWorld lays out.
  EXPECT_FLOAT_EQ(top[0].x, 2000);
  EXPECT_FLOAT_EQ(top[0].y, -1000);
  EXPECT_FLOAT_EQ(top[3].x, -1000);
  EXPECT_FLOAT_EQ(top[3].y, 0);
  // The colour given before the fit survives, since only the corners are rewritten.
  EXPECT_EQ(top[3].c, 0xFF000000u);
  const auto* right =
      reinterpret_cast<const V*>(context.borderBars[3].vertices.buffer->Data().data());
  // The right bar reaches down to 500 + 1000 = 1500 and starts at the frame's right edge, x =
  // 1000.
  EXPECT_FLOAT_EQ(right[0].y, 1500);
  EXPECT_FLOAT_EQ(right[1].x, 1000);
}

TEST(RenderContextWorld, ModeThreeUsesTheMatrixAndTheCameraOffsetOnly) {
  RenderContext context;
  context.worldBase = ScalingMatrix(2, 2, 1);
  context.cameraWorld = ScalingMatrix(3, 3, 1);
  context.cameraOffsetTranslation = TranslationMatrix(5, 7, 0);
  const D3DXMATRIX m = TranslationMatrix(1, 1, 0);

  context.fitMode = kFitInside;
  EXPECT_EQ(context.WorldFor(m), m * ScalingMatrix(2, 2, 1));
  context.cameraActive = true;
  // Order matters: the object's matrix applies first, then the camera, then the offset. The origin
  // moves to (1, 1), scales to (3, 3) and ends at (8, 10).
  EXPECT_EQ(context.WorldFor(m), m * ScalingMatrix(3, 3, 1) * TranslationMatrix(5, 7, 0));
  context.fitMode = kFitWholeTarget;
  EXPECT_EQ(context.WorldFor(m), m * TranslationMatrix(5, 7, 0));
  context.cameraActive = false;
  EXPECT_EQ(context.WorldFor(m), m);

  D3DXMATRIX wvp;
  context.view = ScalingMatrix(2, 2, 1);
  // The mode is still kFitWholeTarget with the camera off, so the world part is m alone, and the
  // untouched projection has to act as identity.
  context.GetWorldViewProjection(wvp, m);
  EXPECT_EQ(wvp, m * ScalingMatrix(2, 2, 1));
}

class CameraBlockTest : public RenderTest {
 protected:
  CameraBlockTest() : RenderTest(800, 800) {}
};

TEST_F(CameraBlockTest, FitFactorsOfAWidePictureInASquareView) {
  CameraBlock block;
  // 1000 x 500 inside 800 x 800: fitted (0, 200)-(800, 600).
  block.Setup(800, 800, {1000, 500}, kFitStretch, true);
  EXPECT_FLOAT_EQ(block.fittedTop, 200);
  EXPECT_FLOAT_EQ(block.unitsPerPixel, 1000.0f / 800);
  EXPECT_FLOAT_EQ(block.scaleX, 1.0f);
  EXPECT_FLOAT_EQ(block.scaleY, 2.0f);
  // B = 1, C = (400 + 400) / 400 = 2.
  EXPECT_FLOAT_EQ(block.fitScaleX, 1.0f);
  EXPECT_FLOAT_EQ(block.fitScaleY, 0.5f);
  // This comes to -125: half of 500 is 250, which leaves 125 on either side of the centre.
  EXPECT_FLOAT_EQ(block.fitOffsetY, (1 - 2.0f) * 0.5f * 500 / 2);
  EXPECT_FLOAT_EQ(block.screenMatrix._11, 0.8f);
  EXPECT_FLOAT_EQ(block.screenMatrix._42, 200);
  // Fitting inside has no fit factors.
  block.Setup(800, 800, {1000, 500}, kFitInside, true);
  EXPECT_FLOAT_EQ(block.fitScaleY, 1.0f);
  EXPECT_FLOAT_EQ(block.fitOffsetY, 0.0f);
}

TEST(RoundToInt, RoundsHalfToEvenAndSaturates) {
  // 2.5 going to 2 rules out rounding half up, and 3.5 going to 4 rules out truncation. The huge
  // values and NaN need their own handling, as converting them straight to int is undefined in
  // C++.
  const std::pair<float, int> cases[] = {{2.5f, 2},           {3.5f, 4},   {-2.5f, -2},
                                         {1.4f, 1},           {-1.6f, -2}, {1e20f, INT32_MAX},
                                         {-1e20f, INT32_MIN}, {NAN, 0}};
  for (auto [value, expected] : cases)
    EXPECT_EQ(RoundToInt(value), expected) << value;
}

}  // namespace
}  // namespace render_test
