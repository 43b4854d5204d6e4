/*
 * Rotates the picture about the centre, on a circle or a tilted ellipse. Tick reduces the phase or
 * the timeline to one angle in radians, and Draw builds a 2 x 2 transform from it. The matrix is
 * rebuilt on each draw, so only the angle passes between the two.
 */
#include "fx/distortion/ds_rotation_fx.h"

#include "core/math/angles.h"
#include "core/math/ratio.h"
#include "core/param/param_reads.h"
#include "core/scene/scene_services.h"
#include "platform/math/d3dx_math.h"

DS_RotationFX::DS_RotationFX() {
  speed.SetFactor(0.005f);
  timing.flags |= ZKW_SmartTiming::kKindMarker;
  timing.timeMode.SetValueSilently(2);
}

bool DS_RotationFX::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"DS_RotationFX", kVersion);
  DS_IOF_Virtual& io = archive.io();
  io.WriteUInt32(ellipseRatio.Value());
  io.WriteUInt32(ellipseTilt.Value());
  io.WriteInt32(reverseFlag.Value());
  io.WriteInt32(timelineDriven.Value());
  io.WriteUInt32(angleOffset.Value());
  return DS_CentralBased::Save(archive);
}

bool DS_RotationFX::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  DS_IOF_Virtual& io = archive.io();
  ReadChangedUInt32(archive, ellipseRatio);
  io.ReadUInt32(ellipseTilt.RawValue());
  io.ReadInt32(reverseFlag.RawValue());
  // With version 1 both fields keep what the object holds; on a new one that is 0 and 0, a turn by
  // the phase alone.
  if (version >= 2) {
    io.ReadInt32(timelineDriven.RawValue());
    ReadChangedUInt32(archive, angleOffset);
  }
  return DS_CentralBased::ReadBody(archive, ReadBaseHeader(archive));
}

void DS_RotationFX::Tick(float time) {
  DS_FX_Constructor::Tick(time);
  const float sign = reverseFlag.Value() != 0 ? -1.0f : 1.0f;
  // The offset is a starting angle in the first case but the whole range in the second: 90 degrees
  // at a timeline value of 0.5 gives 45 degrees, whatever the phase.
  turn = timelineDriven.Value() == 0 ? (Phase() + angleOffset.Scaled()) * sign
                                     : TimelineValue() * sign * angleOffset.Scaled();
}

void DS_RotationFX::Draw(DS_2D_Light& canvas) {
  if (!effect) return;
  // A stored 0, the default, would otherwise divide by zero in the _21 step.
  const float ratio = ellipseRatio.Scaled() != 0.0f ? ellipseRatio.Scaled() : 1.0f;
  D3DXMATRIX r, tilt, untilt, m;
  D3DXMatrixRotationZ(&r, turn);
  // Scaling one term and dividing the other keeps the determinant at 1, so areas are preserved. At
  // a quarter turn and ratio 0.5, _12 is 0.5 and _21 is -2.
  r._12 *= ratio;
  r._21 /= ratio;
  const float tiltRadians = DegreesToRadians180(static_cast<float>(ellipseTilt.Value()));
  D3DXMatrixRotationZ(&tilt, tiltRadians);
  D3DXMatrixRotationZ(&untilt, DegreesToRadians180(-static_cast<float>(ellipseTilt.Value())));
  // Row vectors pass left to right: the tilt is undone, the turn applied on the ellipse's own
  // axes, then the tilt restored. With a ratio of 1 the two tilts cancel out.
  D3DXMatrixMultiply(&m, &untilt, &r);
  D3DXMatrixMultiply(&m, &m, &tilt);
  const float transform[4] = {m._11, m._12, m._21, m._22};
  effect->SetFloatArray("coord_transf", transform, 4);

  const D3DXVECTOR3 c = AimedCentre();
  float w = 0.0f, h = 0.0f;
  CurrentTargetSize(w, h);
  // A centre at (480, 270) on a 1920 x 1080 target gives (-0.25, -0.25).
  const float offset[2] = {-RatioOr0(c.x, w), -RatioOr0(c.y, h)};
  effect->SetFloatArray("offset", offset, 2);
  const float mix[4] = {1.0f, 1.0f, 1.0f, timing.timeMode.Value() == 1 ? TimelineValue() : 1.0f};
  effect->SetFloatArray("mix_color", mix, 4);
  BindCommon(canvas);
}
