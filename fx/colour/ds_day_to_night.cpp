/*
 * Binds a night grade whose strength follows the timeline. The soft-light colour exists twice, as
 * three numbers and as a computed colour: loading and saving carry the stored colour through
 * unchanged, while copying replaces it with the one the numbers give.
 */
#include "fx/colour/ds_day_to_night.h"

#include <array>
#include <cmath>

#include "core/math/angles.h"
#include "core/param/param_reads.h"

// The members are listed by hand, so a new one has to be added here too, or Clone hands out a copy
// with that member at its default.
DS_DayToNight::DS_DayToNight(const DS_DayToNight& other)
    : DS_FX_Constructor(other),
      multiplyColor(other.multiplyColor),
      softLight(other.softLight),
      desaturation(other.desaturation) {
  softLight.SetHSB(softLight.hue.Value(), softLight.saturation.Value(),
                   softLight.brightness.Value());
}

bool DS_DayToNight::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"DS_DayToNight", kVersion);
  DS_IOF_Virtual& io = archive.io();
  io.WriteDword(multiplyColor.Value());
  io.WriteUInt32(softLight.hue.Value());
  io.WriteUInt32(softLight.saturation.Value());
  io.WriteUInt32(softLight.brightness.Value());
  const D3DXCOLOR& c = softLight.Color();
  io.WriteFloat(c.r);
  io.WriteFloat(c.g);
  io.WriteFloat(c.b);
  io.WriteFloat(c.a);
  io.WriteUInt32(desaturation.Value());
  return DS_FX_Constructor::Save(archive);
}

bool DS_DayToNight::ReadBody(DS_IOF_Archive& archive, uint32_t) {
  DS_IOF_Virtual& io = archive.io();
  io.ReadDword(multiplyColor.RawValue());
  io.ReadUInt32(softLight.hue.RawValue());
  io.ReadUInt32(softLight.saturation.RawValue());
  io.ReadUInt32(softLight.brightness.RawValue());
  D3DXCOLOR c = softLight.Color();
  io.ReadFloat(c.r);
  io.ReadFloat(c.g);
  io.ReadFloat(c.b);
  io.ReadFloat(c.a);
  // Has to follow the reads of hue, saturation and brightness without a SetHSB in between, which
  // would replace the stored colour by a computed one.
  softLight.SetColorRaw(c);
  ReadChangedUInt32(archive, desaturation);
  return DS_FX_Constructor::ReadBody(archive, ReadBaseHeader(archive));
}

void DS_DayToNight::Draw(DS_2D_Light& canvas) {
  if (!effect) return;
  BindScale(canvas);
  const std::array<float, 4> multiply = ColorWordFloats(multiplyColor.Value(), 1.0f);
  const D3DXCOLOR& soft = softLight.Color();
  const float softColor[4] = {soft.r, soft.g, soft.b, soft.a};
  effect->SetFloatArray("mul_color", multiply.data(), 4);
  effect->SetFloatArray("soft_light_color", softColor, 4);
  // A quarter sine eases the grade in, fast at first and level at the end: timeline value 0.5
  // already gives about 0.71, and 1 gives 1.
  effect->SetFloat("Fade", std::sin(TimelineValue() * kHalfPi));
  effect->SetFloat("Disaturate", desaturation.Scaled());
  BindCommonQuad(canvas);
}
