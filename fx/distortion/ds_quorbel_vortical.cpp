/*
 * Passes a swirl on a tilted ellipse to the effect: Draw derives two opposite rotations, a signed
 * amplitude and the phase shift from the stored fields and keeps nothing between frames.
 */
#include "fx/distortion/ds_quorbel_vortical.h"

#include "core/math/angles.h"
#include "core/param/param_reads.h"
#include "platform/math/d3dx_math.h"

DS_QuorbelVortical::DS_QuorbelVortical() {
  speed.SetFactor(0.1f);
}

bool DS_QuorbelVortical::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"DS_QuorbelVortical", kVersion);
  DS_IOF_Virtual& io = archive.io();
  io.WriteUInt32(ellipseDeformation.Value());
  io.WriteUInt32(ellipseTilt.Value());
  io.WriteInt32(reverseFlag.Value());
  io.WriteUInt32(amplitude.Value());
  return DS_CentralBased::Save(archive);
}

bool DS_QuorbelVortical::ReadBody(DS_IOF_Archive& archive, uint32_t) {
  DS_IOF_Virtual& io = archive.io();
  ReadChangedUInt32(archive, ellipseDeformation);
  io.ReadUInt32(ellipseTilt.RawValue());
  io.ReadInt32(reverseFlag.RawValue());
  ReadChangedUInt32(archive, amplitude);
  return DS_CentralBased::ReadBody(archive, ReadBaseHeader(archive));
}

void DS_QuorbelVortical::Draw(DS_2D_Light& canvas) {
  if (!effect) return;
  BindCenter(canvas);
  // Converted to float before it is negated below: negating the unsigned value would wrap, turning
  // 30 into 4294967266 instead of -30.
  const float tilt = static_cast<float>(ellipseTilt.Value());
  D3DXMATRIX turn, back;
  D3DXMatrixRotationZ(&turn, DegreesToRadians180(tilt));
  D3DXMatrixRotationZ(&back, DegreesToRadians180(-tilt));
  effect->SetMatrix("r_matrix2", &turn);
  effect->SetMatrix("r_matrix3", &back);
  effect->SetFloat("ElipsDeform", ellipseDeformation.Scaled());
  // Only exactly 1 reverses the swirl; other non-zero values count as forward. A stored amplitude
  // of 40 gives 0.2, or -0.2 reversed.
  effect->SetFloat("Amplitude",
                   reverseFlag.Value() == 1 ? -amplitude.Scaled() : amplitude.Scaled());
  effect->SetFloat("Shift", FractionalTurn());
  BindCommonQuad(canvas);
}
