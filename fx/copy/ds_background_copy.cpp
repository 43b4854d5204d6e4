#include "fx/copy/ds_background_copy.h"

#include "core/link/builtin_effects.h"
#include "core/math/ratio.h"
#include "core/scene/ds_abobj.h"
#include "core/scene/runtime_object_map.h"
#include "renderers/light/ds_2d_light.h"

DS_BackgroundCopy::DS_BackgroundCopy() {
  effectLink = BuiltinEffect(kBackgroundCopyEffect);
}

bool DS_BackgroundCopy::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"DS_BackgroundCopy", kVersion);
  WriteMediaRectangle(archive, rectangle);
  archive.io().WriteInt32(verticalFlag.Value());
  archive.io().WriteInt32(horizontalFlag.Value());
  archive.WriteGuid(source.Value());
  return DS_FX_Constructor::Save(archive);
}

bool DS_BackgroundCopy::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  ReadMediaRectangle(archive, rectangle);
  archive.io().ReadInt32(verticalFlag.RawValue());
  archive.io().ReadInt32(horizontalFlag.RawValue());
  if (version >= 2) archive.ReadGuid(source.RawValue());
  return DS_FX_Constructor::ReadBody(archive, ReadBaseHeader(archive));
}

LinkedCopyDraw DS_BackgroundCopy::LinkedDraw() const {
  return IsLinked() ? PlanLinkedCopy(FindRuntimeObject(source.Value()))
                    : LinkedCopyDraw::kByCoverage;
}

DS_FX_Constructor::BelowRead DS_BackgroundCopy::ReadsBelow() const {
  if (!IsLinked()) return DS_FX_Constructor::ReadsBelow();
  return LinkedDraw() == LinkedCopyDraw::kOverGround ? BelowRead::kBySwitch : BelowRead::kNone;
}

void DS_BackgroundCopy::Draw(DS_2D_Light& canvas) {
  if (!effect || drawing_) return;
  const float w = static_cast<float>(canvas.GetPictureWidth());
  const float h = static_cast<float>(canvas.GetPictureHeight());
  const float offset[2] = {RatioOr0(static_cast<float>(rectangle.extra1.Value()), w) +
                               (horizontalFlag.Value() != 0 ? 1.0f : 0.0f),
                           RatioOr0(static_cast<float>(rectangle.extra2.Value()), h) +
                               (verticalFlag.Value() != 0 ? 1.0f : 0.0f)};
  const auto setOffset = [&] { effect->SetFloatArray("offset", offset, 2); };
  // The linked object first: it may draw with this very effect, whose values are set after. Over
  // the ground it is drawn on what it lies on where the copy shows it: the picture drawn so far,
  // moved back by the offset.
  const LinkedCopyDraw how = LinkedDraw();
  DS_2D_Light::AloneDrawing alone;
  if (IsLinked()) {
    const auto landing = [&] {
      setOffset();
      effect->SetTechnique("Landing");
      effect->SetTexture("Background", canvas.GetTargetTextureSlot()->Get());
      canvas.DrawTexWithEffect(canvas.GetBackgroundNode(), effect.Get());
    };
    drawing_ = true;
    alone = canvas.RenderAlone(FindRuntimeObject(source.Value()), how, landing);
    drawing_ = false;
  }
  setOffset();
  // The picture drawn so far is laid on by the mask alone, whatever alpha the slide's targets
  // hold; a linked copy lays its own picture on by what the object covers, over the picture
  // drawn so far or, when it reads it, redrawing it.
  const char* technique = mode.Value() != 0 ? "MainFX" : "Main";
  if (IsLinked()) technique = how == LinkedCopyDraw::kOverGround ? "LinkedFX" : "Linked";
  effect->SetTechnique(technique);
  BindMaskPosition(canvas);
  const float s = scale.Scaled();
  const float scaled[2] = {RatioOr0(PictureAspect(canvas), s), RatioOr0(1.0f, s)};
  effect->SetFloatArray("Scale", scaled, 2);
  effect->SetTexture("Mask", GetMaskTexture()->Get());
  effect->SetTexture("Background", canvas.GetTargetTextureSlot()->Get());
  effect->SetTexture("Copied", alone.drawn.Get());
  effect->SetTexture("Ground", alone.ground.Get());
  canvas.DrawTexWithEffect(canvas.GetBackgroundNode(), effect.Get());
}
