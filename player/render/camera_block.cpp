/*
 * Works out where a picture lies in a view and keeps the result as edges, scales and matrices.
 * Setup fits the picture in view pixels, may take the corners on to back buffer pixels, and
 * derives everything else from the two sets. The world, view and projection matrices then go to
 * the current device, if there is one.
 */
#include "player/render/camera_block.h"

#include "platform/gfx/device.h"
#include "player/device/device_values.h"
#include "player/render/device_desc.h"
#include "player/render/fit_mode.h"
#include "player/render/matrix_values.h"

CameraBlock::CameraBlock()
    : screenMatrix(IdentityMatrix()),
      fitMatrix(IdentityMatrix()),
      world(IdentityMatrix()),
      projection(IdentityMatrix()),
      cameraMatrix1(IdentityMatrix()),
      cameraMatrix2(IdentityMatrix()) {
  // From z -1 looking towards +z, the view matrix leaves x and y alone and puts the plane z = 0 at
  // depth 1.
  const D3DXVECTOR3 eye(0.0f, 0.0f, -1.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
}

void CameraBlock::Setup(uint32_t viewW, uint32_t viewH, const Size& picture, int mode,
                        bool keepView) {
  fitMode = mode;
  pictureW = picture.width;
  pictureH = picture.height;
  const float vw = static_cast<float>(viewW), vh = static_cast<float>(viewH);

  QuadCorners fitted;
  FitQuadToTarget(fitted, picture, static_cast<int>(viewW), static_cast<int>(viewH));
  // Kept in view pixels, before the corners are scaled to the back buffer; unitsPerPixel below
  // compares them with the view's width.
  fittedLeft = fitted.Left();
  fittedTop = fitted.Top();
  fittedRight = fitted.Right();
  fittedBottom = fitted.Bottom();
  projection = TargetProjection(vw, vh);

  const bool hasArea = viewW != 0 && viewH != 0 && picture.width != 0 && picture.height != 0;
  float w = vw, h = vh;
  if (hasArea && !keepView) {
    gfx::SurfaceDesc backBuffer;
    GetBackBufferDesc(backBuffer);
    // A zero size means there is no back buffer: corners and w, h then both stay in view pixels.
    if (backBuffer.width != 0 && backBuffer.height != 0) {
      fitted.ScaleToBackBuffer(static_cast<int>(viewW), static_cast<int>(viewH));
      w = static_cast<float>(backBuffer.width);
      h = static_cast<float>(backBuffer.height);
    }
  }
  const float l = fitted.Left(), t = fitted.Top(), r = fitted.Right(), b = fitted.Bottom();

  float B = 1.0f, C = 1.0f;
  if (hasArea) {
    // The side that fills the view sets the ratio: 1600x900 in 800x600 is fitted to 800x450, which
    // gives 1600 / 800 = 2.
    unitsPerPixel = fittedRight - fittedLeft == vw ? static_cast<float>(picture.width) / vw
                                                   : static_cast<float>(picture.height) / vh;
    scaleX = w / (r - l);
    scaleY = h / (b - t);
    screenMatrix = ScalingMatrix(1.0f / unitsPerPixel, 1.0f / unitsPerPixel, 1.0f) *
                   TranslationMatrix(l / (w / vw), t / (h / vh), 0.0f);
    // With equal bars these are view size over fitted size: top 75 and bottom 525 of 600 give cy =
    // 600 / 450 = 1.333, and bx is 1.
    const float bx = (2.0f * l + (r - l)) / (r - l), cy = (2.0f * t + (b - t)) / (b - t);
    if (mode == kFitStretch || mode == kFitWholeTarget) {
      B = bx;
      C = cy;
    } else if (mode == kFitFill) {
      // One factor for both axes keeps the aspect; a left edge at 0 means the bars are above and
      // below, so cy is the one that closes them.
      B = C = l == 0.0f ? cy : bx;
    }
  } else {
    unitsPerPixel = 1.0f;
    scaleX = scaleY = 1.0f;
    screenMatrix = IdentityMatrix();
  }

  if (gfx::Device* device = CurrentDevice()) {
    device->SetTransform(gfx::TransformState::World, &world);
    device->SetTransform(gfx::TransformState::View, &view);
    device->SetTransform(gfx::TransformState::Projection, &projection);
  }

  // The offset keeps the picture's centre in place: with B = 1.333 and width 1600 it is -200, and
  // (800 - 200) x 1.333 is 800 again.
  fitOffsetX = (1.0f - B) * 0.5f * static_cast<float>(pictureW) / B;
  fitOffsetY = (1.0f - C) * 0.5f * static_cast<float>(pictureH) / C;
  fitScaleX = 1.0f / B;
  fitScaleY = 1.0f / C;
  fitMatrix = TranslationMatrix(fitOffsetX, fitOffsetY, 0.0f) * ScalingMatrix(B, C, 1.0f);
}
