// One object drawn alone into render targets of another object's (a linked background copy's),
// outside the slide's object pass.
#include <utility>

#include "core/scene/zkw_render_obj.h"
#include "platform/gfx/device.h"
#include "player/device/device_values.h"
#include "player/render/fit_mode.h"
#include "renderers/light/ds_2d_light.h"

namespace {

void ClearToTransparent(gfx::Device& device) {
  device.Clear(0, nullptr, gfx::ClearFlags::Target, 0x00000000, 1.0f, 0);
}

}  // namespace

ComRef<gfx::Texture>* DS_2D_Light::RenderAlone(ZKW_RenderObj* object, RenderTargetSet& into,
                                               const std::function<void()>& ground) {
  gfx::Device* device = CurrentDevice();
  if (device == nullptr || !into.current) return &into.current;
  into.Begin();
  PushView(into.width, into.height, kFitWholeTarget);
  ClearToTransparent(*device);
  if (object != nullptr) {
    const CoverageWritten coverage(*this);
    // The blend overrides and the layer the pass set for the object it draws, and the picture
    // below, are the slide's; the object drawn alone sees none of them.
    const uint32_t flags = std::exchange(renderFlags, 0u);
    const BelowAlpha below = std::exchange(belowAlpha, BelowAlpha::kOpaque);
    const ComRef<gfx::Texture> picture = targetTexture;
    if (ground) ground();
    RenderTargetSet* const outerTargets = std::exchange(aloneTargets_, &into);
    object->Render(*this, nullptr);
    aloneTargets_ = outerTargets;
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
