/*
 * Feeds a water shader from parameters and a few cached values. UpdateDirection turns the angle
 * into a vector, Tick turns the phase into the bump transform, and Draw reads both along with the
 * bump texture that Prepare fetched. SurfaceValue bounds the one parameter whose formulas can
 * break down.
 */
#include "fx/water/ds_water_fx.h"

#include <algorithm>
#include <cmath>

#include "core/link/builtin_effects.h"
#include "core/math/angles.h"
#include "core/math/ratio.h"
#include "core/param/param_reads.h"
#include "core/scene/scene_services.h"
#include "platform/math/d3dx_math.h"
#include "player/document/doc_res_manager.h"

DS_WaterFX::DS_WaterFX() {
  speed.SetScale(0.02f, 0.0f);
  speed.SetValue(50);
  scale.SetValue(30);
  effectLink = BuiltinEffect(kWaterEffect);
  callbacks_.Watch(&DS_WaterFX::UpdateDirection, angle);
  // The member's initial (1, 0) does not match the default angle, so the vector is computed here:
  // 40 degrees gives about (0.77, 0.64).
  UpdateDirection();
}

// callbacks_ is absent from the list, so its default initialiser binds a new set to this object. A
// member added to the class must be added here too, or a clone starts with its default.
DS_WaterFX::DS_WaterFX(const DS_WaterFX& other)
    : DS_FX_Constructor(other),
      surface(other.surface),
      bumpScale(other.bumpScale),
      direction2Scale(other.direction2Scale),
      direction1Scale(other.direction1Scale),
      angle(other.angle),
      shadows(other.shadows),
      lightHeight(other.lightHeight),
      color(other.color),
      bumpLink(other.bumpLink),
      bumpTexture(other.bumpTexture),
      direction(other.direction) {
  std::copy(std::begin(other.bumpTransform), std::end(other.bumpTransform), bumpTransform);
  callbacks_.Watch(&DS_WaterFX::UpdateDirection, angle);
  UpdateDirection();
}

bool DS_WaterFX::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"DS_WaterFX", kVersion);
  DS_IOF_Virtual& io = archive.io();
  io.WriteUInt32(surface.Value());
  io.WriteUInt32(bumpScale.Value());
  io.WriteUInt32(direction2Scale.Value());
  io.WriteUInt32(direction1Scale.Value());
  io.WriteUInt32(angle.Value());
  io.WriteUInt32(shadows.Value());
  io.WriteUInt32(lightHeight.Value());
  io.WriteDword(color.Value());
  RegisterSavedLinkWithDocument(bumpLink);
  WriteFileLink(archive, bumpLink);
  return DS_FX_Constructor::Save(archive);
}

bool DS_WaterFX::ReadBody(DS_IOF_Archive& archive, uint32_t) {
  DS_IOF_Virtual& io = archive.io();
  ReadChangedUInt32(archive, surface);
  ReadChangedUInt32(archive, bumpScale);
  ReadChangedUInt32(archive, direction2Scale);
  ReadChangedUInt32(archive, direction1Scale);
  io.ReadUInt32(angle.RawValue());
  ReadChangedUInt32(archive, shadows);
  ReadChangedUInt32(archive, lightHeight);
  io.ReadDword(color.RawValue());
  ReadFileLink(archive, bumpLink);
  return DS_FX_Constructor::ReadBody(archive, ReadBaseHeader(archive));
}

// D3DX multiplies row vectors, so the x axis comes out as the first row of the rotation matrix.
void DS_WaterFX::UpdateDirection() {
  D3DXMATRIX m;
  D3DXMatrixRotationZ(&m, DegreesToRadians180(static_cast<float>(angle.Value())));
  const D3DXVECTOR4 x(1.0f, 0.0f, 0.0f, 0.0f);
  D3DXVec4Transform(&direction, &x, &m);
}

// Draw takes the root of e = 2 / n - 1 and divides by e - 1, so n has to be above 0, at most 2 and
// not 1. Stored 20 passes as 0.002, stored 30000 is clamped from 3 to 2, and stored 10000 gives 1
// and becomes 0.9999. The test repeats Draw's arithmetic, which also catches an n so near 1 that
// the result rounds to 1.
float DS_WaterFX::SurfaceValue() const {
  const float n = std::clamp(surface.Scaled(), kLeastSurface, kMostSurface);
  // e - 1 is 0 where 2 / n rounds to 2.
  return 2.0f / n - 1.0f == 1.0f ? kBelowOne : n;
}

void DS_WaterFX::Prepare(ComRef<gfx::Texture>* maskSlot) {
  bumpTexture.Reset();
  if (DS_DocResManager* document = CurrentDocument())
    bumpTexture = document->GetImageTextures(bumpLink).CurrentTexture();
  DS_FX_Constructor::Prepare(maskSlot);
}

void DS_WaterFX::Tick(float time) {
  // The base steps first, so the turn below uses this frame's phase. In a new brush the transform
  // is all zeros until the first Tick.
  DS_FX_Constructor::Tick(time);
  const float w = Phase() * 0.5f * 9.0f;
  const float r = bumpScale.Scaled();
  bumpTransform[0] = std::cos(w) * r;
  bumpTransform[1] = -std::sin(w) * r;
  bumpTransform[2] = std::sin(w) * r;
  bumpTransform[3] = std::cos(w) * r;
}

void DS_WaterFX::Draw(DS_2D_Light& canvas) {
  if (!effect) return;
  const float n = SurfaceValue();
  const float e = 2.0f / n - 1.0f;
  effect->SetTexture("BumpMap", bumpTexture.Get());
  effect->SetFloatArray("BampTrans", bumpTransform, 4);
  // With the default n = 0.002, e is 999, P1 is (-0.998, -1, -0.998) and the middle of P2 is (31.6
  // + 999) / 998, about 1.033.
  const float p1[3] = {n - 1.0f, -1.0f, n - 1.0f};
  effect->SetFloatArray("P1", p1, 3);
  const float p2[3] = {1.0f, (std::sqrt(e) + e) / (e - 1.0f), 1.0f};
  effect->SetFloatArray("P2", p2, 3);
  effect->SetFloat("Time", Phase() * 2.0f);
  const float s1 = direction1Scale.Scaled(), s2 = direction2Scale.Scaled();
  // The first scale divides and the second multiplies: raising them shortens Direction1 and
  // lengthens Direction2. The defaults, 0.011 and 0.005, give lengths of about 45.5 and 0.0025.
  const float d1[2] = {RatioOr0(-0.5f * direction.x, s1), RatioOr0(-0.5f * direction.y, s1)};
  effect->SetFloatArray("Direction1", d1, 2);
  const float d2[2] = {-0.5f * s2 * direction.x, -0.5f * s2 * direction.y};
  effect->SetFloatArray("Direction2", d2, 2);
  effect->SetFloat("Shadows", shadows.Scaled());
  // The fixed 1 and 2 keep the length above 0, so normalising works even at light height 0, giving
  // about (0.447, 0.894, 0). Stored 20 gives (1/3, 2/3, 2/3).
  D3DXVECTOR3 half(1.0f, 2.0f, lightHeight.Scaled());
  D3DXVec3Normalize(&half, &half);
  effect->SetFloatArray("Vhalf", &half.x, 3);
  effect->SetFloatArray("Color", ColorrefRgb(color.Value()).data(), 3);
  BindCommon(canvas);
}
