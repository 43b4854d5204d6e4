/*
 * Keeps a wave effect's two settings in the brush record, ahead of the base brush's own record,
 * and hands them to the shader at each draw.
 */
#include "renderers/brush/ds_underwater_fx.h"

#include "core/link/builtin_effects.h"
#include "core/param/param_reads.h"
#include "renderers/light/ds_2d_light.h"

DS_UnderwaterFX::DS_UnderwaterFX() {
  speed.SetValue(25);
  effectLink = BuiltinEffect(kUnderwaterEffect);
}

bool DS_UnderwaterFX::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"DS_UnderwaterFX", kVersion);
  archive.io().WriteUInt32(amplitude.Value());
  archive.io().WriteUInt32(waveSize.Value());
  return DS_FX_Constructor::Save(archive);
}

bool DS_UnderwaterFX::ReadBody(DS_IOF_Archive& archive, uint32_t) {
  ReadChangedUInt32(archive, amplitude);
  ReadChangedUInt32(archive, waveSize);
  return DS_FX_Constructor::ReadBody(archive, ReadBaseHeader(archive));
}

void DS_UnderwaterFX::Draw(DS_2D_Light& canvas) {
  if (!effect) return;
  const float w = static_cast<float>(canvas.GetPictureWidth());
  const float h = static_cast<float>(canvas.GetPictureHeight());
  // The scaled wave size is at least 0.001, so this doesn't divide by zero. At the default 0.101 f
  // is about 9.9, and an 800 x 600 picture gets the frequencies 13.2 and 9.9.
  const float f = 1.0f / waveSize.Scaled();
  const float frequency[2] = {h != 0.0f ? f * w / h : f, f};
  effect->SetFloatArray("frequency", frequency, 2);
  effect->SetFloat("amplitude", amplitude.Scaled());
  effect->SetFloat("time", Phase() * 0.08f);
  BindCommon(canvas);
}
