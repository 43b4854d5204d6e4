/*
 * Turns painted dabs into one layer of quads that ripple with three sine waves. AddParticle only
 * stores the dab, so it shows from the next Update, which advances the clocks and has FillLayer
 * rewrite the quads from them. Render then joins layer 0 in the mask and composes it. FillLayer
 * does nothing until an attach has provided the run-time object.
 */
#include "objects/sprites/generators/ds_aurora.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

#include "core/list_limits.h"
#include "core/math/angles.h"
#include "core/param/param_reads.h"
#include "objects/sprites/generators/ds_particles_obj.h"
#include "platform/math/d3dx_math.h"

namespace {

// sin(u / length + clock), in double precision on the float argument.
float Wave(float u, float length, float clock) {
  return static_cast<float>(std::sin(static_cast<double>(u / length + clock)));
}

// The eleven stored values in record order.
template <class Aurora>
auto StoredValues(Aurora& a) {
  using Value = std::conditional_t<std::is_const_v<Aurora>, const MediaParamT<unsigned>,
                                   MediaParamT<unsigned>>;
  // Save and ReadBody both walk this list, so its order is the record layout: moving an entry
  // would make existing records read into the wrong values.
  return std::array<Value*, 11>{&a.curtainHeight, &a.stretchSpeed, &a.stretchAmount,
                                &a.stretchLength, &a.glowSpeed,    &a.glowAmount,
                                &a.glowLength,    &a.swaySpeed,    &a.swayAmount,
                                &a.swayLength,    &a.swayDirection};
}

}  // namespace

DS_Aurora::DS_Aurora() {
  for (MediaSpeedParam* clock : {&stretchSpeed, &glowSpeed, &swaySpeed})
    clock->SetFactor(0.03f);
}

bool DS_Aurora::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"DS_Aurora", kVersion);
  for (const MediaParamT<unsigned>* value : StoredValues(*this))
    archive.io().WriteUInt32(value->Value());
  return DS_AirBrush::Save(archive);
}

bool DS_Aurora::ReadBody(DS_IOF_Archive& archive, uint32_t /*version*/) {
  // Told of the change, so that the scaled values follow.
  for (MediaParamT<unsigned>* value : StoredValues(*this))
    ReadChangedUInt32(archive, *value);
  // The base header is consumed here, straight after the eleven values, and its version, not this
  // record's, goes to the base.
  return DS_AirBrush::ReadBody(archive, ReadBaseHeader(archive));
}

std::unique_ptr<DS_ParticleGenerator> DS_Aurora::Clone() const {
  return std::make_unique<DS_Aurora>(*this);
}

void DS_Aurora::AddParticle(const D3DXVECTOR3& position, float /*a*/, float /*b*/, float /*c*/,
                            float /*d*/) {
  if (dabs.size() < kMaxParticlesPerList) dabs.emplace_back(position);
}

void DS_Aurora::AttachRuntimeObject(DS_ParticlesObj& obj) {
  DS_TexParticleGenerator::AttachRuntimeObject(obj);
  obj.SetLayerCount(1);
  CreateMaskTarget();
}

void DS_Aurora::Update(float t, DS_ParticlesObj& /*obj*/) {
  Step(stretchSpeed, t);
  Step(glowSpeed, t);
  Step(swaySpeed, t);
  FillLayer();
}

void DS_Aurora::Render(DS_2D_Light& renderer, DS_ParticlesObj& obj) {
  RenderJoinMask(0, renderer, obj);
  ApplyBlendMode(renderer);
}

void DS_Aurora::FillLayer() {
  DS_ParticlesObj* obj = runtimeObject;
  if (obj == nullptr) return;
  obj->SetQuadCount(0, static_cast<unsigned>(std::min<size_t>(dabs.size(), kMaxParticlesPerList)));
  if (!obj->LockLayer(0)) return;
  D3DXMATRIX turn;
  D3DXMatrixRotationZ(&turn, DegreesToRadians180(static_cast<float>(swayDirection.Value())));
  const D3DXVECTOR3 across(1.0f, 0.0f, 0.0f);
  D3DXVECTOR3 sideways;
  // Turns the x axis by the sway direction: 0 degrees gives (1, 0, 0) and 90 gives (0, 1, 0).
  D3DXVec3TransformCoord(&sideways, &across, &turn);
  const float width = static_cast<float>(size.Value());
  const float height = static_cast<float>(curtainHeight.Value());
  unsigned i = 0;
  for (GeneratorParticle& dab : dabs) {
    const float u = dab.channels[GeneratorParticle::kLife];
    // A stretch amount of 50 scales to 0.5, so the height factor swings between 0.5 and 1.5; an
    // amount of 0 leaves it at 1.
    const float stretch =
        Wave(u, stretchLength.Scaled(), stretchSpeed.localTime) * stretchAmount.Scaled() + 1.0f;
    const float glow =
        Wave(u, glowLength.Scaled(), glowSpeed.localTime) * glowAmount.Scaled() + 1.0f;
    const float sway = Wave(u, swayLength.Scaled(), swaySpeed.localTime) * swayAmount.Scaled();
    const D3DXVECTOR3 home = dab.position;
    // The quad is placed from the dab's own position, so the dab is moved for the write and put
    // back afterwards. Without the restore the sway would add up frame after frame.
    dab.position += sideways * sway;
    obj->WriteOrientedQuad(i++, dab, width, height * stretch, glow, colour1);
    dab.position = home;
  }
  obj->UnlockLayer(0);
}
