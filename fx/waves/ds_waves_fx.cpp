/*
 * Drives a shader that shifts the picture in straight waves. UpdateDirection caches two vectors
 * from the angle and the parallel flag, and Draw sends them with the wave's size, the phase and
 * the timeline value. Code that changes either input without a change notice must call
 * UpdateDirection itself, or Draw goes on using the old vectors.
 */
#include "fx/waves/ds_waves_fx.h"

#include "core/link/builtin_effects.h"
#include "core/param/param_reads.h"
#include "fx/bases/ds_direction_based.h"

DS_WavesFX::DS_WavesFX() {
  speed.SetValue(25);
  effectLink = BuiltinEffect(kWavesEffect);
  timing.flags |= ZKW_SmartTiming::kKindMarker;
  // Both inputs are watched, since the wave normal depends on the flag as well as the angle.
  callbacks_.Watch(&DS_WavesFX::UpdateDirection, directionAngle);
  callbacks_.Watch(&DS_WavesFX::UpdateDirection, parallelFlag);
  UpdateDirection();
}

// The callback set is left to its default initialiser, which ties it to this object, so both
// watches have to be registered again.
DS_WavesFX::DS_WavesFX(const DS_WavesFX& other)
    : DS_FX_Constructor(other),
      amplitude(other.amplitude),
      wavelength(other.wavelength),
      directionAngle(other.directionAngle),
      parallelFlag(other.parallelFlag),
      direction(other.direction),
      waveNormal(other.waveNormal) {
  callbacks_.Watch(&DS_WavesFX::UpdateDirection, directionAngle);
  callbacks_.Watch(&DS_WavesFX::UpdateDirection, parallelFlag);
  UpdateDirection();
}

bool DS_WavesFX::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"DS_WavesFX", kVersion);
  DS_IOF_Virtual& io = archive.io();
  io.WriteUInt32(amplitude.Value());
  io.WriteUInt32(wavelength.Value());
  io.WriteUInt32(directionAngle.Value());
  io.WriteInt32(parallelFlag.Value());
  return DS_FX_Constructor::Save(archive);
}

bool DS_WavesFX::ReadBody(DS_IOF_Archive& archive, uint32_t) {
  ReadChangedUInt32(archive, amplitude);
  ReadChangedUInt32(archive, wavelength);
  archive.io().ReadUInt32(directionAngle.RawValue());
  archive.io().ReadInt32(parallelFlag.RawValue());
  return DS_FX_Constructor::ReadBody(archive, ReadBaseHeader(archive));
}

void DS_WavesFX::UpdateDirection() {
  const unsigned a = directionAngle.Value();
  direction = TurnedOnScreen(a, D3DXVECTOR4(1.0f, 0.0f, 0.0f, 0.0f));
  // At angle 0 the normal is (0, 1), at right angles to the shift, so the waves sway sideways.
  // With the flag it is the direction negated, (-1, 0), and the shift runs along the line on which
  // the wave advances.
  waveNormal = TurnedOnScreen(a, parallelFlag.Value() != 0 ? D3DXVECTOR4(-1.0f, 0.0f, 0.0f, 0.0f)
                                                           : D3DXVECTOR4(0.0f, 1.0f, 0.0f, 0.0f));
}

void DS_WavesFX::Draw(DS_2D_Light& canvas) {
  if (!effect) return;
  const float along[2] = {-direction.x, -direction.y};
  const float normal[2] = {waveNormal.x, waveNormal.y};
  effect->SetFloatArray("direction", along, 2);
  effect->SetFloatArray("direction_n", normal, 2);
  // The default wavelength 0.026 gives about 38.5; stored 0 still leaves 0.001, hence 1000.
  effect->SetFloat("frequency", 1.0f / wavelength.Scaled());
  // A timeline value of 0.5 halves the default 0.0125 to 0.00625, and 0 leaves the picture
  // unshifted.
  effect->SetFloat("amplitude", amplitude.Scaled() * TimelineValue());
  effect->SetFloat("time", Phase() * 0.08f);
  BindCommon(canvas);
}
