/*
 * Builds the matrix chain from picture units to the target: object matrix, world base or camera
 * world, parallax, view, projection. SetTargetView or FitProjection has to run first, because the
 * other methods read the view, projection and fit mode they store. WorldWith alone composes the
 * world, and drawing, effect parameters and PictureAt go through it, so a picked point matches
 * what is drawn.
 */
#include "player/render/render_context.h"

#include <cmath>

#include "core/float_to_int.h"
#include "core/scene/scene_services.h"
#include "platform/gfx/device.h"
#include "player/device/device_values.h"
#include "player/render/device_desc.h"
#include "player/render/fit_mode.h"
#include "player/render/matrix_values.h"

RenderContext::RenderContext(std::unique_ptr<CameraBlock> block)
    : projection(IdentityMatrix()),
      view(IdentityMatrix()),
      inverseView(IdentityMatrix()),
      worldBase(IdentityMatrix()),
      cameraWorld(IdentityMatrix()),
      cameraOffsetTranslation(IdentityMatrix()),
      cameraBlock(std::move(block)) {
  // Camera() dereferences the block unchecked, so a null argument is replaced here.
  if (!cameraBlock) cameraBlock = std::make_unique<CameraBlock>();
}

void RenderContext::SetTargetView(const QuadCorners& quad, const Size& picture, const Size& frame,
                                  int mode, bool keepView) {
  // Left and top come from corners 0 and 1, the size from the distances to corners 3 and 2: a quad
  // from (10, 20) to (110, 70) gives x 10, y 20, width 100, height 50.
  const ScreenRect viewRect{quad.corners[0].x, quad.corners[1].y,
                            quad.corners[3].x - quad.corners[0].x,
                            quad.corners[2].y - quad.corners[1].y};
  FitProjection(viewRect,
                {0.0f, 0.0f, static_cast<float>(frame.width), static_cast<float>(frame.height)},
                mode);
  pictureW = static_cast<float>(picture.width);
  pictureH = static_cast<float>(picture.height);
  // Uses the view size that FitProjection has just stored, so it must follow that call.
  cameraBlock->Setup(SaturatingTruncate<uint32_t>(viewW), SaturatingTruncate<uint32_t>(viewH),
                     picture, mode, keepView);
}

void RenderContext::FitProjection(const ScreenRect& viewRect, const ScreenRect& frame, int mode) {
  const float w = viewRect.width, h = viewRect.height;
  frameW = frame.width;
  frameH = frame.height;
  viewW = w;
  viewH = h;
  fitMode = mode;

  gfx::SurfaceDesc target;
  GetRenderTargetDesc(target);
  // Sized by the render target in force now, not by the view: after a change of target the fit
  // must be made again.
  projection =
      TargetProjection(static_cast<float>(target.width), static_cast<float>(target.height));

  // Without area there is nothing to fit: no scale, no offset, no bars.
  if (!(frame.width > 0.0f) || !(frame.height > 0.0f) || !(w > 0.0f) || !(h > 0.0f)) {
    // The negated comparisons bring NaN sizes here too. The sizes, the mode and the projection
    // above are already stored.
    view = IdentityMatrix();
    inverseView = IdentityMatrix();
    const ColorQuadMesh::Point zero;
    for (ColorQuadMesh& bar : borderBars)
      bar.SetCornersRaw(zero, zero, zero, zero);
    return;
  }

  const FittedSize fitted = FitFrame(w, h, frame.width, frame.height, mode);
  const float fw = fitted.width, fh = fitted.height;
  // Half of what is left over centres the frame. A 1000 x 500 frame fitted inside an 800 x 600
  // view becomes 800 x 400, so dy is 100 and the scale 0.8; a cropped fit of 1200 x 600 gives dx =
  // -200.
  const float dx = (w - fw) * 0.5f, dy = (h - fh) * 0.5f;
  view = ScalingMatrix(fw / frame.width, fh / frame.height, 1.0f) *
         TranslationMatrix(dx + viewRect.x, dy + viewRect.y, 0.0f);
  D3DXMatrixInverse(&inverseView, nullptr, &view);

  const float W = frameW, H = frameH;
  using P = ColorQuadMesh::Point;
  // The bars are in frame units and pass through the view like the picture, so their inner edges
  // lie on the frame's border at any fit. Each reaches 1000 units outwards.
  borderBars[0].SetCornersRaw(P{W + 1000, -1000, 0}, P{W + 1000, 0, 0}, P{-1000, -1000, 0},
                              P{-1000, 0, 0});
  borderBars[1].SetCornersRaw(P{-1000, -1000, 0}, P{0, -1000, 0}, P{-1000, H + 1000, 0},
                              P{0, H + 1000, 0});
  borderBars[2].SetCornersRaw(P{-1000, H + 1000, 0}, P{-1000, H, 0}, P{W + 1000, H + 1000, 0},
                              P{W + 1000, H, 0});
  borderBars[3].SetCornersRaw(P{W + 1000, H + 1000, 0}, P{W, H + 1000, 0}, P{W + 1000, -1000, 0},
                              P{W, -1000, 0});
}

D3DXMATRIX RenderContext::WorldWith(const D3DXMATRIX& m, const D3DXMATRIX& parallax) const {
  // The camera world replaces the world base and is not multiplied with it. Fitting the whole
  // target skips both, yet parallax still applies while the camera is on.
  D3DXMATRIX world = fitMode == kFitWholeTarget ? m : m * (cameraActive ? cameraWorld : worldBase);
  if (cameraActive) world = world * parallax;
  return world;
}

D3DXMATRIX RenderContext::WorldFor(const D3DXMATRIX& m) const {
  return WorldWith(m, cameraOffsetTranslation);
}

D3DXMATRIX RenderContext::ParallaxAt(float depthPercent) const {
  // Depth 100 gives f = 0, depth 50 gives 1 (the full offset once more) and depth 200 gives -0.5.
  // The test for 0 avoids the division.
  const float f = depthPercent != 0.0f ? 100.0f / depthPercent - 1.0f : 0.0f;
  return TranslationMatrix(f * cameraOffset.x, f * cameraOffset.y, f * cameraOffset.z);
}

std::optional<D3DXVECTOR3> RenderContext::PictureAt(float x, float y, float depthPercent) const {
  // The projection is left out because x and y are already pixels, the space the view maps to.
  const D3DXMATRIX drawn = WorldWith(IdentityMatrix(), ParallaxAt(depthPercent)) * view;
  D3DXMATRIX inverse;
  if (D3DXMatrixInverse(&inverse, nullptr, &drawn) == nullptr) return std::nullopt;
  const D3DXVECTOR4 point(x, y, 0.0f, 1.0f);
  D3DXVECTOR4 p;
  D3DXVec4Transform(&p, &point, &inverse);
  return D3DXVECTOR3(p.x, p.y, p.z);
}

void RenderContext::SetWorldTransform(const D3DXMATRIX& m) {
  const D3DXMATRIX world = WorldFor(m);
  if (gfx::Device* device = CurrentDevice())
    device->SetTransform(gfx::TransformState::World, &world);
}

void RenderContext::ApplyViewProjection() const {
  if (gfx::Device* device = CurrentDevice()) {
    device->SetTransform(gfx::TransformState::View, &view);
    device->SetTransform(gfx::TransformState::Projection, &projection);
  }
}

D3DXMATRIX& RenderContext::GetWorldViewProjection(D3DXMATRIX& out, const D3DXMATRIX& m) const {
  out = WorldFor(m) * view * projection;
  return out;
}

void RenderContext::ApplyAndDrawBars() {
  gfx::Device* device = CurrentDevice();
  if (device == nullptr) return;
  ApplyViewProjection();
  // The bars take the world base even while the camera runs, so its movement does not shift them.
  device->SetTransform(gfx::TransformState::World, &worldBase);
  device->SetTextureStageState(0, gfx::TextureStageState::ColorArg1, gfx::TextureArg::Diffuse);
  device->SetTextureStageState(0, gfx::TextureStageState::AlphaArg1, gfx::TextureArg::Diffuse);
  for (ColorQuadMesh& bar : borderBars) {
    if (!bar.vertices.buffer) continue;
    device->SetFVF(ColorQuadMesh::kWorldFvf);
    device->SetStreamSource(0, bar.vertices.buffer.Get(), 0, 16);
    device->DrawPrimitive(bar.primitiveType, 0, bar.primitiveCount);
  }
  // Set to Texture whatever was in force before the call, so that later draws do not go on taking
  // the vertex colour.
  device->SetTextureStageState(0, gfx::TextureStageState::ColorArg1, gfx::TextureArg::Texture);
  device->SetTextureStageState(0, gfx::TextureStageState::AlphaArg1, gfx::TextureArg::Texture);
}

int RoundToInt(float value) {
  // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  return SaturatingTruncate<int>(std::nearbyint(static_cast<double>(value)));
}

void InstallRenderContextServices() {
  GetSceneServices().targetSize = [](const RenderContext& context, float& width, float& height) {
    width = context.frameW;
    height = context.frameH;
  };
}
