#include <optional>

#include "core/float_to_int.h"
#include "core/scene/ds_abobj.h"
#include "core/startup/thread_slots.h"
#include "platform/gfx/device.h"
#include "player/device/device_values.h"
#include "player/device/drawing_state.h"
#include "player/document/scene_view.h"
#include "player/render/device_desc.h"
#include "player/render/fit_mode.h"
#include "player/render/matrix_values.h"
#include "player/render/render_context.h"
#include "renderers/light/ds_2d_light.h"
#include "renderers/light/pass_plan.h"
#include "renderers/light/picture_below_check.h"

namespace {

int ContextFitMode() {
  const RenderContext* context = RenderContextTlsSlot::Get();
  return context != nullptr ? context->fitMode : kFitInside;
}

void ClearTarget(uint32_t colour) {
  if (gfx::Device* d = CurrentDevice())
    d->Clear(0, nullptr, gfx::ClearFlags::Target, colour, 1.0f, 0);
}

// The depth of an object's description in percent; 100 (the picture's) without one.
float DepthOf(const ZKW_RenderObj& object) {
  if (const auto* abObject = dynamic_cast<const DS_ABObj*>(&object)) {
    if (const DS_ABObj_Constructor* description = abObject->Description())
      return static_cast<float>(description->depth.Value());
  }
  return 100.0f;
}

}  // namespace

void DS_2D_Light::PushView(uint32_t width, uint32_t height, int mode) {
  savedFits.push_back(ContextFitMode());
  savedViews.push_back(viewQuad);
  savedFlags.push_back(pushedView);
  pushedView = 1;
  viewQuad.SetRect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
  camera.ApplyView(viewQuad, PictureSize(), mode, true);
  ApplyCoverageAlpha();
}

void DS_2D_Light::PopView() {
  if (savedViews.empty() || savedFits.empty() || savedFlags.empty()) return;
  viewQuad = savedViews.back();
  const int mode = savedFits.back();
  pushedView = savedFlags.back();
  savedViews.pop_back();
  savedFits.pop_back();
  savedFlags.pop_back();
  camera.ApplyView(viewQuad, PictureSize(), mode, pushedView != 0);
  ApplyCoverageAlpha();
}

void DS_2D_Light::BeginTargets() {
  fitMode = ContextFitMode();
  // Made only now that a pass has readers. Without any size the renderer draws on the frame;
  // its readers read the picture itself.
  if (!targets.current) (void)CreateAtBackBufferMultiple(targets);
  targets.Begin();
  // Without targets the pass draws on the frame as it is, in the frame's view.
  if (!targets.Begun()) return;
  savedTargetViews.push_back({viewQuad, savedViews.size()});
  viewQuad.SetRect(0.0f, 0.0f, static_cast<float>(targets.width),
                   static_cast<float>(targets.height));
  camera.ApplyView(viewQuad, PictureSize(), kFitWholeTarget, false);
}

ComRef<gfx::Texture>* DS_2D_Light::EndTargets(bool clear) {
  // Only what BeginTargets redirected is ended; the frame and the view stay otherwise.
  if (!targets.Begun()) return &targets.current;
  targets.End(clear);
  if (!savedTargetViews.empty()) {
    const SavedTargetView saved = savedTargetViews.back();
    savedTargetViews.pop_back();
    viewQuad = saved.view;
    // Views pushed inside the pass would pop back into the targets' view.
    for (size_t i = saved.pushDepth; i < savedViews.size() && i < savedFits.size(); ++i) {
      savedViews[i] = saved.view;
      savedFits[i] = fitMode;
    }
  }
  camera.ApplyView(viewQuad, PictureSize(), fitMode, false);
  return &targets.current;
}

ComRef<gfx::Texture>* DS_2D_Light::FlipTarget(bool clear) {
  const int previous = targets.currentIndex;
  // Without begun targets a flip would take drawing away from the frame.
  if (targets.Begun()) {
    targets.Select(targets.OtherIndex());
    if (clear) ClearTarget(0x00000000);
  }
  return &targets.textures[previous];
}

void DS_2D_Light::DrawWithBackgroundQuad(gfx::Texture* texture) {
  gfx::Device* d = CurrentDevice();
  if (d == nullptr || !background.vertices.buffer) return;
  SetViewProjection();
  RenderContext* context = RenderContextTlsSlot::Get();
  const WithoutParallax atPictureDepth(context);
  if (context != nullptr) context->SetWorldTransform(background.node.world);
  d->SetTexture(0, texture);
  d->SetFVF(gfx::Fvf::Xyz | gfx::Fvf::Tex1);
  d->SetStreamSource(0, background.vertices.buffer.Get(), 0, 20);
  d->DrawPrimitive(background.primitiveType, 0, background.primitiveCount);
}

void DS_2D_Light::SwitchTarget(int* readerCount, bool clear) {
  // Without a reader count the object is drawn outside the slide's pass: the slide's targets
  // are not its to switch.
  if (readerCount == nullptr) {
    SwitchAlone();
    return;
  }
  --*readerCount;
  if (!targets.Begun()) {
    // Nothing was redirected: the reader draws on the frame and reads what it has.
  } else if (*readerCount > 0) {
    targets.Select(targets.OtherIndex());
    if (clear) ClearTarget(0x00000000);
    targetTexture = targets.textures[targets.OtherIndex()];
  } else {
    const ComRef<gfx::Texture> old = targetTexture;
    EndTargets(true);
    targetTexture = targets.current;
    if (!clear) DrawWithBackgroundQuad(old.Get());
  }
  if (clear) renderFlags |= kFreshTarget;
}

void DS_2D_Light::LayPictureBelow() {
  gfx::Device* d = CurrentDevice();
  if (d == nullptr) return;
  // Laid whole, whatever the blend the last object left: the picture replaces what was there.
  const uint32_t blend = d->State().Get(gfx::RenderState::AlphaBlendEnable);
  d->SetRenderState(gfx::RenderState::AlphaBlendEnable, 0);
  DrawWithBackgroundQuad(targetTexture.Get());
  d->SetRenderState(gfx::RenderState::AlphaBlendEnable, blend);
}

void DS_2D_Light::FinishTargets() {
  if (!targets.Begun() || NeedsOffscreenPass()) return;
  EndTargets(true);
  targetTexture = targets.current;
  DrawWithBackgroundQuad(targets.current.Get());
}

void DS_2D_Light::SetViewQuad(const QuadCorners& quad) {
  if (pushedView == 0) viewQuad = quad;
  camera.ApplyView(viewQuad, PictureSize(), ContextFitMode(), pushedView != 0);
  const int w = SaturatingTruncate<int>(viewQuad.corners[3].x - viewQuad.corners[0].x);
  const int h = SaturatingTruncate<int>(viewQuad.corners[2].y - viewQuad.corners[1].y);
  QuadCorners fitted;
  FitQuadToTarget(fitted, PictureSize(), w, h);
  fitted.ScaleToBackBuffer(w, h);
  gfx::SurfaceDesc backBuffer;
  GetBackBufferDesc(backBuffer);
  SceneView& view = *GetSceneView();
  view.scaleX = w > 0 ? static_cast<float>(backBuffer.width) / static_cast<float>(w) : 0.0f;
  view.scaleY = h > 0 ? static_cast<float>(backBuffer.height) / static_cast<float>(h) : 0.0f;
  view.quad = fitted;
  view.pictureWidth = picture.width;
  view.pictureHeight = picture.height;
}

void DS_2D_Light::SetFitMode(int mode) {
  fitMode = mode;
  camera.ApplyView(viewQuad, PictureSize(), mode, pushedView != 0);
  DS_2D_Light::SetViewQuad(viewQuad);
}

void DS_2D_Light::DrawBackground(void*) {
  gfx::Device* d = CurrentDevice();
  if (d == nullptr) return;
  SetViewProjection();
  if (RenderContext* context = RenderContextTlsSlot::Get()) {
    context->cameraOffsetTranslation = IdentityMatrix();
    context->SetWorldTransform(background.node.world);
  }
  d->Clear(0, nullptr, gfx::ClearFlags::Target, 0xFF000000, 1.0f, 0);
  d->SetTexture(0, background.texture.Get());
  if (!background.vertices.buffer) return;
  d->SetFVF(gfx::Fvf::Xyz | gfx::Fvf::Tex1);
  d->SetStreamSource(0, background.vertices.buffer.Get(), 0, 20);
  d->DrawPrimitive(background.primitiveType, 0, background.primitiveCount);
}

void DS_2D_Light::RenderObjects(const RuntimeObjectList& objects, int count) {
  targetTexture = GetTargetTexture();
  RuntimeObjectList walk;
  for (const DS_SafePtr<ZKW_RenderObj>& handle : objects) {
    auto* abObject = dynamic_cast<DS_ABObj*>(handle.Get());
    if (abObject != nullptr && abObject->ExpandForRender(&walk)) continue;
    walk.push_back(handle);
  }
  // The walk's last object is drawn first.
  std::vector<ZKW_RenderObj*> drawOrder;
  std::vector<PassNeeds> needs;
  for (size_t i = walk.size(); i-- > 0;) {
    if (ZKW_RenderObj* object = walk[i].Get()) {
      drawOrder.push_back(object);
      needs.push_back(PassNeeds::Of(*object));
    }
  }
  const std::vector<PassStep> plan = PlanObjectPass(needs, targets.Begun());

  renderFlags = 0;
  RenderContext* context = RenderContextTlsSlot::Get();
  gfx::Device* d = CurrentDevice();
  for (size_t k = 0; k < drawOrder.size(); ++k) {
    ZKW_RenderObj& object = *drawOrder[k];
    const PassStep& step = plan[k];
    const int readersBefore = count;
    if (step.layer == PassStep::Layer::kSplit) {
      targets.Flip(true);
    } else if (step.layer == PassStep::Layer::kJoin) {
      targetTexture = *targets.Flip(false);
    }
    belowAlpha = step.readsAs;
    // What lies below the object, for the objects after it when it reads the picture below and
    // lies on no layer: what it drew before it switched is none of it.
    const ComRef<gfx::Texture> belowObject = targetTexture;
    if (needs[k].drawn) {
      if (step.switchesForCopy) {
        SwitchTarget(&count, step.clearsForNext);
        // Without targets, or as the last reader, it draws on the frame, which has the picture.
        if (step.laysPictureFirst && targets.Begun()) LayPictureBelow();
      }
      if (step.sourceOne) renderFlags |= kSourceOne;
      if (context != nullptr)
        context->cameraOffsetTranslation = context->ParallaxAt(DepthOf(object));
      std::optional<CoverageWritten> coverage;
      if (step.writesCoverage) coverage.emplace(*this);
      object.Render(*this, &count);
      renderFlags &= ~(kFreshTarget | kSourceOne);
    }
    belowAlpha = BelowAlpha::kOpaque;
    if constexpr (kChecksPictureBelowContract)
      CheckPictureBelowContract(object, needs[k].drawn, needs[k].readers, readersBefore - count);
    if (step.after == PassStep::PictureAfter::kSlidePicture) {
      targetTexture = GetTargetTexture();
    } else if (step.after == PassStep::PictureAfter::kBelowIt) {
      targetTexture = belowObject;
    }
    if (d != nullptr) {
      d->SetRenderState(gfx::RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
      d->SetRenderState(gfx::RenderState::SrcBlend, gfx::Blend::SrcAlpha);
    }
  }
  renderFlags = 0;
  // A reader that never switched must not leave the frame off screen.
  FinishTargets();
}
