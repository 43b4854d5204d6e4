// One object drawn alone into render targets of another object's (a linked background copy's),
// outside the slide's object pass.
#include <utility>

#include "core/scene/zkw_render_obj.h"
#include "platform/gfx/device.h"
#include "player/device/device_values.h"
#include "player/device/drawing_state.h"
#include "player/render/fit_mode.h"
#include "renderers/light/ds_2d_light.h"

namespace {

void ClearToTransparent(gfx::Device& device) {
  device.Clear(0, nullptr, gfx::ClearFlags::Target, 0x00000000, 1.0f, 0);
}

}  // namespace

ComRef<gfx::Texture>* DS_2D_Light::RenderAlone(ZKW_RenderObj* object, RenderTargetSet& into) {
  gfx::Device* device = CurrentDevice();
  if (device == nullptr || !into.current) return &into.current;
  into.Begin();
  PushView(into.width, into.height, kFitWholeTarget);
  ClearToTransparent(*device);
  if (object != nullptr) {
    // Its alpha blend states come back when it ends; ApplyAloneAlphaBlend sets them as the
    // object's views ask.
    const AlphaWritten coverage(device, AlphaBlend::kCoverage);
    // The blend overrides and the layer the pass set for the object it draws, and the picture
    // below, are the slide's; the object drawn alone sees none of them.
    const uint32_t flags = std::exchange(renderFlags, 0u);
    const BelowAlpha below = std::exchange(belowAlpha, BelowAlpha::kOpaque);
    const ComRef<gfx::Texture> picture = targetTexture;
    RenderTargetSet* const outerTargets = std::exchange(aloneTargets_, &into);
    const size_t outerDepth = std::exchange(aloneViewDepth_, savedViews.size());
    ApplyAloneAlphaBlend();
    object->Render(*this, nullptr);
    aloneTargets_ = outerTargets;
    aloneViewDepth_ = outerDepth;
    targetTexture = picture;
    belowAlpha = below;
    renderFlags = flags;
  }
  ComRef<gfx::Texture>* drawn = into.End(false);
  PopView();
  return drawn;
}

void DS_2D_Light::SwitchAlone() {
  gfx::Device* device = CurrentDevice();
  if (aloneTargets_ == nullptr || device == nullptr) return;
  RenderTargetSet& set = *aloneTargets_;
  targetTexture = set.current;
  set.Select(set.OtherIndex());
  ClearToTransparent(*device);
}

bool DS_2D_Light::InAloneView() const {
  return aloneTargets_ != nullptr && savedViews.size() == aloneViewDepth_;
}

void DS_2D_Light::ApplyAloneAlphaBlend() {
  gfx::Device* device = CurrentDevice();
  if (aloneTargets_ == nullptr || device == nullptr) return;
  // Blended by its alpha over transparent black, colour comes out premultiplied; alpha blended
  // as coverage (a + d (1 - a)) says how much of the picture it hides.
  device->SetRenderState(gfx::RenderState::SeparateAlphaBlendEnable, InAloneView() ? 1 : 0);
  device->SetRenderState(gfx::RenderState::SrcBlendAlpha, gfx::Blend::One);
  device->SetRenderState(gfx::RenderState::DestBlendAlpha, gfx::Blend::InvSrcAlpha);
  device->SetRenderState(gfx::RenderState::BlendOpAlpha, gfx::BlendOp::Add);
}

void DS_2D_Light::KeepAloneAlphaUnderAddedLight() {
  gfx::Device* device = CurrentDevice();
  if (!InAloneView() || device == nullptr) return;
  uint32_t destination = 0;
  (void)device->GetRenderState(gfx::RenderState::DestBlend, &destination);
  if (destination != gfx::Blend::One) return;
  device->SetRenderState(gfx::RenderState::SrcBlendAlpha, gfx::Blend::Zero);
  device->SetRenderState(gfx::RenderState::DestBlendAlpha, gfx::Blend::One);
}
