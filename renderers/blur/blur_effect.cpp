/*
 * Blurs a picture at reduced size by drawing it back and forth between two render targets.
 * BeginFirstPass saves the current targets and points drawing at targetA; the owner then draws its
 * picture, and Apply runs the blur passes, restores the saved targets and leaves the result in
 * targetA. The two calls must come in pairs, because they share drawing_, the saved surfaces and
 * the pushed view. The surface and inner glow variants decide when the targets are made, from the
 * render context's sizes or after a device reset.
 */
#include "renderers/blur/blur_effect.h"

#include <algorithm>

#include "core/float_to_int.h"
#include "core/startup/thread_slots.h"
#include "platform/gfx/device.h"
#include "player/device/device_values.h"
#include "player/render/fit_mode.h"
#include "player/render/render_context.h"
#include "player/render/render_target_set.h"
#include "renderers/light/ds_2d_light.h"

namespace {

// Takes percent off size, but never goes below 1: 1920 less 80 percent gives 384. A size of 0 also
// yields 1, so the result can't tell that a size is missing.
uint32_t Reduced(uint32_t size, unsigned percent) {
  const double kept = static_cast<double>(size) * (100 - percent) / 100.0;
  return std::max<uint32_t>(1, SaturatingTruncate<uint32_t>(static_cast<float>(kept)));
}

}  // namespace

void ZKW_BlurEffect::ComputeReducedSize() {
  // The cap keeps at least a fifth of each side, and keeps the unsigned 100 - percent in Reduced
  // from wrapping round.
  const unsigned p = std::min(reduction.Value(), 80u);
  reducedW = Reduced(width, p);
  reducedH = Reduced(height, p);
}

bool ZKW_BlurEffect::CreateTargets() {
  if (reducedW == 0 || reducedH == 0) return false;
  targetA = MakeRenderTarget(reducedW, reducedH);
  targetB = MakeRenderTarget(reducedW, reducedH);
  return true;
}

void ZKW_BlurEffect::ReleaseTargets() {
  targetA.Reset();
  targetB.Reset();
}

void ZKW_BlurEffect::BeginFirstPass(DS_2D_Light& renderer) {
  SaveRenderTargets(savedTarget, savedDepth);
  gfx::Device* device = CurrentDevice();
  // Apply reads this flag to know whether targetA received a picture; without a device or a target
  // the blur passes are skipped.
  drawing_ = device != nullptr && targetA;
  if (drawing_) {
    SetTextureAsTarget(targetA.Get());
    device->SetDepthStencilSurface(nullptr);
    ownerDrawing_.emplace(device);
  }
  // The view is pushed even when nothing can be drawn, because Apply pops it in every case.
  renderer.PushView(reducedW, reducedH, kFitWholeTarget);
  if (drawing_) device->Clear(0, nullptr, gfx::ClearFlags::Target, 0x00000000, 1.0f, 0);
}

// Draws source into destination through one technique. The two must be different textures, as a
// pass can't reliably read the target it writes.
void ZKW_BlurEffect::BlurPass(gfx::Texture* destination, gfx::Texture* source,
                              DS_2D_Light& renderer, gfx::EffectHandle technique) {
  gfx::Device* device = CurrentDevice();
  if (device == nullptr || destination == nullptr || !effect) return;
  SetTextureAsTarget(destination);
  device->Clear(0, nullptr, gfx::ClearFlags::Target, 0x00000000, 1.0f, 0);
  effect->SetTexture("Texture", source);
  effect->SetTechnique(technique);
  const WithoutParallax wholeTarget(RenderContextTlsSlot::Get());
  renderer.DrawTexWithEffect(renderer.GetBackgroundNode(), effect.Get());
}

// Each round is a vertical pass from targetA to targetB and a horizontal one back, so the result
// ends in targetA whatever the count. The first round always runs with its own vertical technique;
// an extraRounds of 2 makes six passes, if kMaxBlurRounds allows it.
void ZKW_BlurEffect::Apply(DS_2D_Light& renderer, int extraRounds) {
  gfx::Device* device = CurrentDevice();
  ownerDrawing_.reset();
  if (drawing_ && effect && HasTargets()) {
    effect->SetFloat("TexW", static_cast<float>(reducedW));
    effect->SetFloat("TexH", static_cast<float>(reducedH));
    BlurPass(targetB.Get(), targetA.Get(), renderer, "GaussianBlurVFirst");
    BlurPass(targetA.Get(), targetB.Get(), renderer, "GaussianBlurH");
    for (int round = 0; round < std::clamp(extraRounds, 0, kMaxBlurRounds); ++round) {
      BlurPass(targetB.Get(), targetA.Get(), renderer, "GaussianBlurV");
      BlurPass(targetA.Get(), targetB.Get(), renderer, "GaussianBlurH");
    }
  }
  if (device != nullptr && savedTarget) {
    device->SetRenderTarget(0, savedTarget.Get());
    device->SetDepthStencilSurface(savedDepth.Get());
  }
  // Dropping the references here keeps the saved surfaces from being held between frames.
  savedTarget.Reset();
  savedDepth.Reset();
  drawing_ = false;
  renderer.PopView();
}

void ZKW_BlurSurface::OnResetDevice() {
  if (width == 0 || height == 0) return;
  ComputeReducedSize();
  CreateTargets();
}

void ZKW_BlurSurface::FitToRenderContext() {
  const RenderContext* context = RenderContextTlsSlot::Get();
  if (context == nullptr) return;
  width = SaturatingTruncate<uint32_t>(context->pictureW);
  height = SaturatingTruncate<uint32_t>(context->pictureH);
  if (width == 0 || height == 0) return;
  ComputeReducedSize();
  CreateTargets();
}

// Existing targets are kept as they are, so a changed picture size is not noticed here.
bool ZKW_BlurSurface::FitWhenMissing() {
  if (!HasTargets()) FitToRenderContext();
  return HasTargets();
}

void ZKW_BlurSurface::OnSizeParamChanged() {
  // Before its owner fits it there is no size to reduce: targets of 1 x 1 would pass for fitted.
  if (width == 0 || height == 0) return;
  ComputeReducedSize();
  ReleaseTargets();
  CreateTargets();
}

void ZKW_InnerGlowEffect::OnLostDevice() {
  ReleaseTargets();
  glowTarget.Reset();
}

void ZKW_InnerGlowEffect::OnResetDevice() {
  // The glow target has a size of its own, so it is remade even when the blur has none yet.
  glowTarget = MakeRenderTarget(glowWidth, glowHeight);
  if (width == 0 || height == 0) return;
  ComputeReducedSize();
  CreateTargets();
}

void ZKW_InnerGlowEffect::FitToRenderContext() {
  const RenderContext* context = RenderContextTlsSlot::Get();
  if (context == nullptr) return;
  width = SaturatingTruncate<uint32_t>(context->pictureW);
  height = SaturatingTruncate<uint32_t>(context->pictureH);
  if (width != 0 && height != 0) {
    ComputeReducedSize();
    CreateTargets();
  }
  // The glow target covers the frame at full size, while the blur targets follow the picture and
  // are reduced.
  glowWidth = SaturatingTruncate<uint32_t>(context->frameW);
  glowHeight = SaturatingTruncate<uint32_t>(context->frameH);
  glowTarget = MakeRenderTarget(glowWidth, glowHeight);
}

void ZKW_InnerGlowEffect::OnSizeParamChanged() {
  ComputeReducedSize();
  ReleaseTargets();
  CreateTargets();
}

void SetGlowInputs(gfx::Effect* effect, gfx::Texture* glow, uint32_t colour, float brightness) {
  effect->SetTexture("GlowTexture", glow);
  // The lowest byte goes first and the top byte is ignored: 0x00FF8000 gives 0, about 0.5 and 1.
  const float rgb[3] = {static_cast<float>(colour & 0xFF) / 255.0f,
                        static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                        static_cast<float>((colour >> 16) & 0xFF) / 255.0f};
  effect->SetFloatArray("GlowColor", rgb, 3);
  effect->SetFloat("GlowBrightness", brightness);
}
