#include "fx/layer/ds_blure_fx.h"

#include "core/math/ratio.h"
#include "core/startup/thread_slots.h"
#include "platform/gfx/device.h"
#include "player/device/device_values.h"
#include "player/render/render_context.h"
#include "renderers/light/ds_2d_light.h"

DS_BlureFX::DS_BlureFX() {
  speed.SetFactor(0.04f);
}

bool DS_BlureFX::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"DS_BlureFX", kVersion);
  archive.io().WriteUInt32(radius.Value());
  archive.io().WriteInt32(pulseMode.Value());
  return DS_FX_Constructor::Save(archive);
}

bool DS_BlureFX::ReadBody(DS_IOF_Archive& archive, uint32_t) {
  archive.io().ReadUInt32(radius.RawValue());
  archive.io().ReadInt32(pulseMode.RawValue());
  return DS_FX_Constructor::ReadBody(archive, ReadBaseHeader(archive));
}

void DS_BlureFX::Draw(DS_2D_Light& canvas) {
  if (!effect) return;
  const RenderContext* context = RenderContextTlsSlot::Get();
  if (CurrentDevice() == nullptr || context == nullptr) return;
  const DS_2D_Light::BackgroundQuad& quad = canvas.GetBackgroundNode();
  D3DXMATRIX worldViewProj;
  const auto lay = [&](gfx::Texture* picture, DS_2D_Light::BelowAlpha holds) {
    effect->SetFloat("layer_alpha", static_cast<float>(holds));
    effect->SetTechnique("FinalPass");
    effect->SetTexture("Background", picture);
    effect->SetMatrix("WorldViewProj",
                      &context->GetWorldViewProjection(worldViewProj, quad.node.world));
    canvas.DrawTexWithEffect(quad, effect.Get());
  };
  DS_2D_Light::TargetLoan targets = canvas.LendTargets();
  if (!targets) {
    // Without targets to blur in, the picture below comes back as it is.
    lay(canvas.GetTargetTextureSlot()->Get(), canvas.ReadsBelowAlpha());
    return;
  }

  // Down the picture, into the first target.
  targets.Begin();
  const float pulse = WaveValue(pulseMode.Value() + 1) * 0.5f + 0.5f;
  effect->SetFloat("Radius", static_cast<float>(radius.Value()) * TimelineValue() * pulse);
  effect->SetTexture("Mask", GetMaskTexture()->Get());
  effect->SetTexture("Background", canvas.GetTargetTextureSlot()->Get());
  effect->SetMatrix("WorldViewProj",
                    &context->GetWorldViewProjection(worldViewProj, quad.node.world));
  const float down[2] = {0.0f, RatioOr0(1.0f, static_cast<float>(canvas.GetPictureHeight()))};
  effect->SetFloatArray("PixelSize", down, 2);
  effect->SetTechnique(mode.Value() == 0 ? "BlurPassBG" : "BlurPass");
  canvas.DrawTexWithEffect(quad, effect.Get());

  // Across it, into the next: the first pass wrote the picture premultiplied (whole) or the
  // colour alone with the mask's weight (over the picture as it is).
  const ComRef<gfx::Texture> first = targets.Next();
  effect->SetFloat("layer_alpha", static_cast<float>(DS_2D_Light::BelowAlpha::kPremultiplied));
  effect->SetTexture("Background", first.Get());
  const float across[2] = {RatioOr0(1.0f, static_cast<float>(canvas.GetPictureWidth())), 0.0f};
  effect->SetFloatArray("PixelSize", across, 2);
  canvas.DrawTexWithEffect(quad, effect.Get());
  const ComRef<gfx::Texture> blurred = targets.End();

  // Back onto the canvas: laid on by its coverage, or over the picture by the mask's weight.
  lay(blurred.Get(), mode.Value() == 0 ? DS_2D_Light::BelowAlpha::kLayer
                                       : DS_2D_Light::BelowAlpha::kPremultiplied);
}
