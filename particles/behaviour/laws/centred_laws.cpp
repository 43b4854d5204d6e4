/*
 * Sets particles up to move about a centre, which is a shape's centre plus the law's offset. The
 * radial law fixes a velocity once, while the spiral and tunnel laws attach transforms that read
 * the law's parameters later, so the law has to outlive the particles it set up. All three run the
 * base step first, since it picks the start position. Records nest from the most derived kind down
 * to the base, and reading follows the same order.
 */
#include "particles/behaviour/laws/centred_laws.h"

#include <cmath>
#include <numbers>

#include "core/crt_rand.h"
#include "core/math/angles.h"
#include "core/param/param_reads.h"
#include "particles/behaviour/particle/motion_transforms.h"
#include "platform/math/d3dx_math.h"

bool ZKW_PtclSysMLaw_Centred::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_PtclSysMLaw_Centred", 1);
  WriteGraphSpreadPrm(archive, speed);
  const D3DXVECTOR3& offset = centreOffset.Value();
  archive.io().WriteFloat(offset.x);
  archive.io().WriteFloat(offset.y);
  archive.io().WriteFloat(offset.z);
  return ZKW_PtclSys_MotionLaw::Save(archive);
}

void ZKW_PtclSysMLaw_Centred::ReadBody(DS_IOF_Archive& archive, uint32_t) {
  ReadGraphSpreadPrm(archive, speed);
  D3DXVECTOR3& offset = centreOffset.RawValue();
  archive.io().ReadFloat(offset.x);
  archive.io().ReadFloat(offset.y);
  archive.io().ReadFloat(offset.z);
  ReadLawPart(archive);
}

float ZKW_PtclSysMLaw_Centred::DrawSpeed() const {
  unsigned cursor = 1;
  // With the value at 50, a spread factor of 0.5, r = 0.5 and an envelope starting at 1, this
  // gives 50 x (0.25 + 0.5) = 37.5.
  return speed.FactorAt(crt_rand_unit(), 0.0f, &cursor);
}

D3DXVECTOR3 ZKW_PtclSysMLaw_Centred::CentreOf(const ZKW_VGeom2D* shape) const {
  D3DXVECTOR3 c(0, 0, 0);
  if (shape != nullptr) shape->GetCenter(&c);
  return c + centreOffset.Value();
}

bool ZKW_PtclSysMLaw_Radial::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_PtclSysMLaw_Radial", 3);
  archive.io().WriteInt32(mode.Value());
  return ZKW_PtclSysMLaw_Centred::Save(archive);
}

void ZKW_PtclSysMLaw_Radial::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  if (version > 1) archive.io().ReadInt32(mode.RawValue());
  if (version > 2) {
    ReadCentredPart(archive);
  } else {
    // In older records the speed follows the base header directly, with no offset floats. The
    // header is read only to move past it, and the centre offset keeps the value it had.
    ReadBaseHeader(archive);
    ReadGraphSpreadPrm(archive, speed);
    ReadLawPart(archive);
  }
}

void ZKW_PtclSysMLaw_Radial::ApplyToParticle(ParticleRecord* p, const ZKW_VGeom2D* shape) {
  ZKW_PtclSys_MotionLaw::ApplyToParticle(p, shape);
  const D3DXVECTOR3 d = p->Position() - CentreOf(shape);
  const float length = D3DXVec3Length(&d);
  D3DXVECTOR3 direction(1, 0, 0);
  // A particle exactly on the centre has no outward direction, and dividing by its zero length
  // would spoil the velocity, so a random direction stands in.
  if (length > 0.0f) {
    direction = d / length;
  } else if (shape != nullptr) {
    shape->RandomDirection(&direction);
  } else {
    // No shape to ask: the same kind of draw a shape makes.
    const double a = static_cast<double>(crt_rand_unit()) * (2.0 * std::numbers::pi);
    direction = D3DXVECTOR3(static_cast<float>(std::cos(a)), static_cast<float>(-std::sin(a)), 0);
  }
  // The stored direction points outward even when the velocity is about to be reversed.
  p->vectors[ParticleRecord::kDirection] = direction;
  float s = 1.0f;
  if (mode.Value() == 1) {
    s = -1.0f;
  } else if (mode.Value() == 2) {
    s = crt_rand() % 2 == 0 ? 1.0f : -1.0f;
  }
  // For a centre at the origin, a particle at (3, 4, 0) has direction (0.6, 0.8, 0); at speed 50
  // in mode 1 its velocity is (-30, -40, 0).
  p->Velocity() = direction * (s * DrawSpeed());
}

bool ZKW_PtclSysMLaw_Spiral::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_PtclSysMLaw_Spiral", 2);
  WriteSpiralPrm(archive, spiral);
  return ZKW_PtclSysMLaw_Centred::Save(archive);
}

void ZKW_PtclSysMLaw_Spiral::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  ReadSpiralPrm(archive, spiral);
  if (version > 1) {
    ReadCentredPart(archive);
  } else {
    ReadLawPart(archive);
  }
}

void ZKW_PtclSysMLaw_Spiral::ApplyToParticle(ParticleRecord* p, const ZKW_VGeom2D* shape) {
  ZKW_PtclSys_MotionLaw::ApplyToParticle(p, shape);
  // The two draws are separate statements because the evaluation order of call arguments is not
  // fixed, and swapping them would change the result for a given random sequence.
  const float r = crt_rand_unit();
  const int sign = crt_rand() % 2 != 0 ? -1 : 1;
  AttachTransform<PtclTr_Spiral>(*p, r, sign, &spiral, shape, &centreOffset);
}

ZKW_PtclSysMLCentred_Tunel::ZKW_PtclSysMLCentred_Tunel() {
  // The default speed value of 50 thus counts as 100, which the transform takes as degrees per
  // unit of dt.
  speed.value.SetFactor(2.0f);
}

bool ZKW_PtclSysMLCentred_Tunel::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_PtclSysMLCentred_Tunel", 1);
  archive.io().WriteUInt32(depth.Value());
  archive.io().WriteInt32(directionMode.Value());
  archive.io().WriteInt32(reverse.Value());
  archive.io().WriteUInt32(distance.Value());
  return ZKW_PtclSysMLaw_Centred::Save(archive);
}

void ZKW_PtclSysMLCentred_Tunel::ReadBody(DS_IOF_Archive& archive, uint32_t) {
  ReadChangedUInt32(archive, depth);
  archive.io().ReadInt32(directionMode.RawValue());
  archive.io().ReadInt32(reverse.RawValue());
  ReadChangedUInt32(archive, distance);
  ReadCentredPart(archive);
}

void ZKW_PtclSysMLCentred_Tunel::ApplyToParticle(ParticleRecord* p, const ZKW_VGeom2D* shape) {
  ZKW_PtclSys_MotionLaw::ApplyToParticle(p, shape);
  // The sign is drawn in every direction mode, though only modes other than 0 and 1 use it, and it
  // stays with the particle from then on.
  AttachTransform<Transform>(*p, this, crt_rand() % 2 != 0 ? -1.0f : 1.0f);
  p->flags |= ParticleRecord::kNoKinematic;
}

bool ZKW_PtclSysMLCentred_Tunel::Transform::Apply(float dt, ParticleRecord* p) {
  // The centre is the remembered object, not the shape the particle started on, and it is looked
  // up on each call, so the orbit follows it.
  const D3DXVECTOR3 c = law->CentreOf(law->centre);
  const int mode = law->directionMode.Value();
  const float e = mode == 0 ? 1.0f : mode == 1 ? -1.0f : sign;
  // The speed is drawn afresh on each call, so with a spread the turn varies from step to step.
  const float angle = DegreesToRadiansFactor(e * law->DrawSpeed() * dt);
  D3DXMATRIX toCentre, turn, back;
  D3DXMatrixTranslation(&toCentre, -c.x, -c.y, -c.z);
  D3DXMatrixRotationZ(&turn, angle);
  D3DXMatrixTranslation(&back, c.x, c.y, c.z);
  // D3DX multiplies row vectors from the left, so the leftmost matrix acts first: centre to
  // origin, turn, then back.
  const D3DXMATRIX about = toCentre * turn * back;
  D3DXVECTOR3& position = p->Position();
  D3DXVec3TransformCoord(&position, &position, &about);
  const float fullDepth = law->depth.Scaled();
  const float life = p->floats[ParticleRecord::kLife];
  const float h = law->reverse.Value() == 0 ? fullDepth * life : fullDepth * (1.0f - life);
  const D3DXVECTOR3 d = c - position;
  position.z = h;
  p->Velocity() = d;
  // This is the perspective pull. With a scaled depth of 30, a scaled distance of 10 and life at
  // 0.5, h is 15 and k is 15 / 25 = 0.6: the particle is drawn 60% of the way to the centre and
  // scaled by 0.4.
  const float k = h / (law->distance.Scaled() + h);
  p->vectors[ParticleRecord::kPositionOffset] = d * k;
  p->floats[ParticleRecord::kScale] *= 1.0f - k;
  D3DXVec3Normalize(&p->vectors[ParticleRecord::kDirection], &d);
  // A reversed particle starts at full depth, where k would already pull it in. Taking off that
  // starting pull makes its offset 0 at life 0; with the numbers above it then drifts outward to
  // -0.75 x d at life 1.
  if (law->reverse.Value() == 1) {
    p->vectors[ParticleRecord::kPositionOffset] -=
        d * (fullDepth / (law->distance.Scaled() + fullDepth));
  }
  return true;
}
