/*
 * Shifts the picture by a scrolling bump texture. Prepare fits the grid and fetches the texture,
 * Tick advances the phase and a separate heat clock, and Draw hands the heat clock's time, the
 * scaled strengths and the texture to the effect.
 */
#include "fx/relief/ds_heat_distortion.h"

#include "core/link/builtin_pictures.h"
#include "core/math/ratio.h"
#include "core/param/param_reads.h"
#include "player/document/doc_res_manager.h"
#include "renderers/light/ds_2d_light.h"

DS_HeatDistortion::DS_HeatDistortion() {
  heatSpeed.SetScale(0.001f, 0.0f);
}

bool DS_HeatDistortion::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"DS_HeatDistortion", kVersion);
  DS_IOF_Virtual& io = archive.io();
  io.WriteUInt32(heatSpeed.Value());
  io.WriteUInt32(strength.Value());
  io.WriteUInt32(bumpScale.Value());
  return DS_FX_Constructor::Save(archive);
}

// Reads in the order Save writes, since the fields carry no tags. The base's record follows under
// its own header, whose result selects the layout the base reads.
bool DS_HeatDistortion::ReadBody(DS_IOF_Archive& archive, uint32_t) {
  ReadChangedUInt32(archive, heatSpeed);
  ReadChangedUInt32(archive, strength);
  ReadChangedUInt32(archive, bumpScale);
  return DS_FX_Constructor::ReadBody(archive, ReadBaseHeader(archive));
}

void DS_HeatDistortion::Prepare(ComRef<gfx::Texture>* maskSlot) {
  DS_FX_Constructor::Prepare(maskSlot);
  ResizeGridOverMask();
  // Released first, so that without a document no texture from an earlier Prepare stays bound.
  bumpTexture.Reset();
  if (DS_DocResManager* document = CurrentDocument())
    bumpTexture = document->GetImageTextures(BuiltinPicture(kHeatBumpPicture)).CurrentTexture();
}

void DS_HeatDistortion::Tick(float time) {
  DS_FX_Constructor::Tick(time);
  heatSpeed.Advance(time);
}

void DS_HeatDistortion::Draw(DS_2D_Light& canvas) {
  if (!effect) return;
  BindScale(canvas);
  const float heatPhase = heatSpeed.localTime;
  const float b = bumpScale.Scaled();
  const float offset[2] = {heatPhase, -heatPhase};
  // Stored bump scale 50 gives b = 1 - 0.45 = 0.55; on a 1600 x 900 picture the pair is (0.55,
  // 0.309).
  const float scale[2] = {b, b * RatioOr0(static_cast<float>(canvas.GetPictureHeight()),
                                          static_cast<float>(canvas.GetPictureWidth()))};
  effect->SetFloat("stenght", strength.Scaled() * 0.05f);
  effect->SetFloatArray("Offset", offset, 2);
  effect->SetFloatArray("bump_scale", scale, 2);
  effect->SetTexture("Bumpmap", bumpTexture.Get());
  BindCommonQuad(canvas);
}
