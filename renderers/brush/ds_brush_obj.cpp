#include "renderers/brush/ds_brush_obj.h"

#include "renderers/light/ds_2d_light.h"

DS_BrushObj::DS_BrushObj(std::unique_ptr<DS_FX_Constructor> brush)
    : DS_ABObj(std::move(brush)), brush_(static_cast<DS_FX_Constructor*>(Description())) {}

void DS_BrushObj::Draw(DS_2D_Light& canvas) {
  // What the alpha of the picture below holds, for the effects that read it through Below (the
  // others hold no such value).
  if (gfx::Effect* effect = brush_->effect.Get()) {
    if (const gfx::EffectHandle layerAlpha = effect->GetParameterByName(nullptr, "layer_alpha"))
      effect->SetFloat(layerAlpha, static_cast<float>(canvas.ReadsBelowAlpha()));
  }
  // A brush that is not ready still gets its Draw: kinds that lost their device objects make
  // them again there, and draw from the next frame on.
  brush_->Draw(canvas);
}

void DS_BrushObj::Render(DS_2D_Light& canvas, int* readerCount) {
  // Drawn alone into another object's targets it is planned no switch: it redraws the picture
  // drawn so far as it stands.
  if (Reads() == DS_FX_Constructor::BelowRead::kBySwitch) canvas.SwitchTarget(readerCount);
  Draw(canvas);
}

DS_FX_Constructor::BelowRead DS_BrushObj::Reads() const {
  return brush_->ReadyToDraw() ? brush_->ReadsBelow() : DS_FX_Constructor::BelowRead::kNone;
}

int DS_BrushObj::NeedsPictureBelow() const {
  return IsActive() && Reads() != DS_FX_Constructor::BelowRead::kNone ? 1 : 0;
}

bool DS_BrushObj::RedrawsPictureBelow() const {
  return Reads() == DS_FX_Constructor::BelowRead::kBySwitch;
}

bool DS_BrushObj::NeedsTargetCopy() const {
  return Reads() == DS_FX_Constructor::BelowRead::kThroughCopy;
}
