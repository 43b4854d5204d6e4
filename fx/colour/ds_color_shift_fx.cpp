/*
 * Tick turns the phase and the timeline value into a hue and two channel factors, and Draw only
 * converts and binds them. A Tick has to come before the first Draw, since the factors start at 0
 * rather than at the neutral 1.
 */
#include "fx/colour/ds_color_shift_fx.h"

#include <array>
#include <cmath>

#include "core/math/angles.h"
#include "core/param/param_reads.h"

namespace {

// The pair an effect scales a channel with, c x pair.x + pair.y: towards 0 for a factor below 1,
// towards 1 above it.
std::array<float, 2> ShiftPair(float factor) {
  // A factor of 0.5 gives (0.5, 0) and takes 0.8 to 0.4; 1.5 gives (0.5, 0.5) and takes it to 0.9.
  // Both branches meet at (1, 0), no change, for a factor of 1.
  if (factor < 1.0f) return {factor, 0.0f};
  return {2.0f - factor, factor - 1.0f};
}

}  // namespace

DS_ColorShiftFX::DS_ColorShiftFX() {
  speed.SetScale(0.02f, 0.0f);
  speed.SetValue(50);
}

bool DS_ColorShiftFX::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"DS_ColorShiftFX", kVersion);
  DS_IOF_Virtual& io = archive.io();
  io.WriteInt32(hueMode.Value());
  io.WriteUInt32(hueSwing.Value());
  io.WriteUInt32(hueShift.Value());
  io.WriteUInt32(saturationShift.Value());
  io.WriteUInt32(valueShift.Value());
  return DS_FX_Constructor::Save(archive);
}

bool DS_ColorShiftFX::ReadBody(DS_IOF_Archive& archive, uint32_t) {
  archive.io().ReadInt32(hueMode.RawValue());
  ReadChangedUInt32(archive, hueSwing);
  ReadChangedUInt32(archive, hueShift);
  ReadChangedUInt32(archive, saturationShift);
  ReadChangedUInt32(archive, valueShift);
  return DS_FX_Constructor::ReadBody(archive, ReadBaseHeader(archive));
}

void DS_ColorShiftFX::Tick(float time) {
  const float v = TimelineValue();
  // A stored 150 scales to 0.5, so a timeline value of 0.5 gives 1.25; at timeline value 0 the
  // factor is 1 and the channel is left alone.
  saturationFactor = saturationShift.Scaled() * v + 1.0f;
  valueFactor = valueShift.Scaled() * v + 1.0f;
  float s = 0.0f;
  switch (const int m = hueMode.Value()) {
    case 0:
      break;
    case 1: {
      // The whole phase modulo 2, its sign kept; fmod keeps phases past the int range exact.
      const float k = std::fmod(std::floor(Phase()), 2.0f);
      // Scales the distance from the neutral 1, not the factor itself: phase 2.7 gives k = 0 and
      // both factors 1, phase 3.7 gives k = 1 and keeps them.
      saturationFactor = (saturationFactor - 1.0f) * k + 1.0f;
      valueFactor = (valueFactor - 1.0f) * k + 1.0f;
      s = hueSwing.Scaled() * k;
      break;
    }
    case 5:
      s = Phase() / kTwoPi;
      break;
    default:
      s = WaveValue(m) * hueSwing.Scaled();
      break;
  }
  hue = (hueShift.Scaled() + s) * v;
  DS_FX_Constructor::Tick(time);
}

void DS_ColorShiftFX::Draw(DS_2D_Light& canvas) {
  if (!effect) return;
  effect->SetFloat("color_shift", hue);
  const std::array<float, 2> value = ShiftPair(valueFactor);
  const std::array<float, 2> saturation = ShiftPair(saturationFactor);
  effect->SetFloatArray("val_shift", value.data(), 2);
  effect->SetFloatArray("sat_shift", saturation.data(), 2);
  BindCommon(canvas);
}
