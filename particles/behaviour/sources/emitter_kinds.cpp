/*
 * Implements six particle sources that share one course: EmitCore makes the batch at its anchor,
 * the kind adds its own offsets, velocity or direction and transforms, and Keep stores the batch
 * and returns it. Point, Circular, Sector and Rect turn directions or offsets by the parent's
 * rotation, while Field and Stream do not use it. Each record holds the kind's own fields first
 * and the emitter part last, so Save and ReadBody have to change together, with older versions
 * handled by branches in ReadBody.
 */
#include "particles/behaviour/sources/emitter_kinds.h"

#include <cmath>
#include <memory>

#include "core/archive/vector_io.h"
#include "core/crt_rand.h"
#include "core/math/angles.h"
#include "core/math/random_direction.h"
#include "core/param/param_reads.h"
#include "geometry/figure/zkw_vfigure_rect.h"
#include "particles/behaviour/particle/force_transforms.h"
#include "particles/behaviour/particle/particle_transforms.h"
#include "particles/behaviour/particle/stream_transforms.h"
#include "platform/math/d3dx_math.h"

namespace {

// The parent's rotation, identity without a parent.
D3DXMATRIX ParentRotation(const ParticleHandle* parent) {
  if (parent != nullptr && parent->Get() != nullptr) return (*parent)->rotationA;
  // The identity lets callers apply the turn without asking whether there is a parent.
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  return identity;
}

D3DXVECTOR3 TurnDirection(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
  D3DXVECTOR3 out;
  // Transforms as a normal, so a translation in the matrix has no effect and lengths change only
  // if the matrix scales.
  D3DXVec3TransformNormal(&out, &v, &m);
  return out;
}

// A unit direction within the sector: spread / 2 on either side of its direction.
D3DXVECTOR3 SectorDirection(const MediaSector& sector) {
  // Both values become floats before the subtraction, since unsigned ones would wrap. Direction 10
  // with spread 40 gives the range from -10 to 30 degrees.
  const float direction = static_cast<float>(sector.Value());
  const float half = static_cast<float>(sector.spread.Value()) * 0.5f;
  D3DXVECTOR3 out;
  RandomDirection2D(&out, 1.0f, direction - half, direction + half);
  return out;
}

// The old records' three UInt32 of a sector figure.
void ReadSectorFigure(DS_IOF_Archive& archive, ZKW_CustomFigure& figure) {
  uint32_t direction = 0, spread = 0, radius = 0;
  archive.io().ReadUInt32(direction);
  archive.io().ReadUInt32(spread);
  archive.io().ReadUInt32(radius);
  figure.MakeSectorFigure(direction, spread, radius);
}

void AddForcedMotion(ZKW_PSGeometry_Emitter& emitter, ParticleRecord& p, const ForcesPrm& forces) {
  // The transform gets the addresses of the emitter's forces and size, not their values.
  AttachTransform<PtclTr_StandardForces>(p, &forces, &emitter.size);
  AttachTransform<PtclTr_Kinematic>(p);
}

}  // namespace

void ReadSector(DS_IOF_Archive& archive, MediaSector& sector) {
  archive.io().ReadUInt32(sector.RawValue());
  archive.io().ReadUInt32(sector.spread.RawValue());
  // Runs once both raw values are in, because writing through RawValue only fills the stored
  // number.
  sector.Recompute();
}

void WriteSector(DS_IOF_Archive& archive, const MediaSector& sector) {
  archive.io().WriteUInt32(sector.Value());
  archive.io().WriteUInt32(sector.spread.Value());
}

// Point.

bool ZKW_PSGeomEmit_Point::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_PSGeomEmit_Point", 3);
  archive.io().WriteInt32(figureSpin.Value());
  WriteForcesPrm(archive, forces);
  archive.io().WriteInt32(reverse.Value());
  return ZKW_PSGeometry_Emitter::Save(archive);
}

void ZKW_PSGeomEmit_Point::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  // Version 1 keeps its figure ahead of the other fields, so it must be taken first. The emitter
  // part read at the end can still replace it if that part carries a figure of its own.
  if (version < 2) ReadSectorFigure(archive, figure);
  archive.io().ReadInt32(figureSpin.RawValue());
  ReadForcesPrm(archive, forces);
  if (version > 2)
    archive.io().ReadInt32(reverse.RawValue());
  else
    reverse.RawValue() = 0;
  // Comes last, as in Save, because the emitter part follows this kind's fields in the stream.
  ReadEmitterPart(archive, *this);
}

ParticleList ZKW_PSGeomEmit_Point::Emit(float dt, ParticleHandle* parent) {
  ParticleList made = EmitCore(dt, parent);
  const D3DXMATRIX turn = ParentRotation(parent);
  for (ParticleHandle& p : made) {
    // These defaults hold when there is no figure: the particle starts at its anchor and flies
    // along the parent's x axis.
    D3DXVECTOR3 offset(0, 0, 0), direction(1, 0, 0);
    if (ZKW_VFigure* shape = figure.Figure())
      shape->EmitPointAndDirection(&offset, &direction, figureSpin.Value() == 1);
    // Reverse 0 gives a factor of 1 and reverse 1 gives -1, which flips the direction.
    direction *= 1.0f - 2.0f * static_cast<float>(reverse.Value());
    // Only the figure's offset is turned; the place that EmitCore chose stays as it is.
    p->Position() += TurnDirection(offset, turn);
    direction = TurnDirection(direction, turn);
    // The speed is drawn anew for each particle, so a batch spreads out even when its directions
    // agree.
    p->Velocity() = direction * DrawSpeed();
    AddForcedMotion(*this, *p, forces);
    AddEnvelopeMultipliers(*p, parent != nullptr ? parent->Get() : nullptr);
  }
  return Keep(std::move(made));
}

// Circular.

ZKW_PSGeomEmit_Circular::ZKW_PSGeomEmit_Circular() {
  radialSpeed.value.SetScale(1.0f, 0.0f);
}

bool ZKW_PSGeomEmit_Circular::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_PSGeomEmit_Circular", 2);
  archive.io().WriteInt32(rotationMode.Value());
  archive.io().WriteUInt32(radialSpeed.value.Value());
  archive.io().WriteUInt32(radialSpeed.jitter.Value());
  archive.io().WriteInt32(radialMode.Value());
  return ZKW_PSGeometry_Emitter::Save(archive);
}

void ZKW_PSGeomEmit_Circular::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  archive.io().ReadInt32(rotationMode.RawValue());
  if (version > 1) {
    ReadChangedUInt32(archive, radialSpeed.value);
    ReadChangedUInt32(archive, radialSpeed.jitter);
    archive.io().ReadInt32(radialMode.RawValue());
  } else {
    // Version 1 has no radial fields. Speed and mode are zeroed so that an object read over again
    // does not keep older ones; the jitter stays unchanged.
    radialSpeed.value.SetValue(0);
    radialMode.RawValue() = 0;
  }
  ReadEmitterPart(archive, *this);
}

ParticleList ZKW_PSGeomEmit_Circular::Emit(float dt, ParticleHandle* parent) {
  ParticleList made = EmitCore(dt, parent);
  const D3DXMATRIX turn = ParentRotation(parent);
  for (ParticleHandle& p : made) {
    // One draw goes to both transforms, so a particle's circular and radial motion are tied to the
    // same random value.
    const float r = crt_rand_unit();
    // Even draws turn one way and odd draws the other.
    const int sign = crt_rand() % 2 != 0 ? -1 : 1;
    // Taken before the figure's offset is added, so both transforms get the anchor as centre and
    // not the particle's shifted start.
    const D3DXVECTOR3 centre = p->Position();
    auto* circular = AttachTransform<PtclTr_Circular>(*p, r, sign, centre, &speed, &rotationMode);
    AttachTransform<PtclTr_Radial>(*p, r, centre, &radialSpeed, &radialMode);
    D3DXVECTOR3 offset(0, 0, 0);
    if (ZKW_VFigure* shape = figure.Figure()) shape->AddRandomPoint(&offset);
    p->Position() += TurnDirection(offset, turn);
    // Has to follow the offset and precede the direction: this method sets no velocity itself, and
    // the lines below read the one present after this zero step.
    circular->Apply(0.0f, p.Get());
    D3DXVECTOR3 direction;
    D3DXVec3Normalize(&direction, &p->Velocity());
    p->vectors[ParticleRecord::kDirection] = direction;
    AddEnvelopeMultipliers(*p, parent != nullptr ? parent->Get() : nullptr);
  }
  return Keep(std::move(made));
}

// Sector.

bool ZKW_PSGeomEmit_Sector::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_PSGeomEmit_Sector", 2);
  WriteSector(archive, sector);
  WriteForcesPrm(archive, forces);
  return ZKW_PSGeometry_Emitter::Save(archive);
}

void ZKW_PSGeomEmit_Sector::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  // The old figure's three numbers stand before the sector in version 1, so skipping them would
  // shift every later field.
  if (version < 2) ReadSectorFigure(archive, figure);
  ReadSector(archive, sector);
  ReadForcesPrm(archive, forces);
  ReadEmitterPart(archive, *this);
}

ParticleList ZKW_PSGeomEmit_Sector::Emit(float dt, ParticleHandle* parent) {
  ParticleList made = EmitCore(dt, parent);
  const D3DXMATRIX turn = ParentRotation(parent);
  for (ParticleHandle& p : made) {
    // The sector is relative to the parent: a direction is drawn inside it first and then turned
    // with the parent.
    const D3DXVECTOR3 direction = TurnDirection(SectorDirection(sector), turn);
    // Works on the position in place, so the figure's point is not turned by the parent's
    // rotation, unlike in the Point and Circular kinds.
    if (ZKW_VFigure* shape = figure.Figure()) shape->AddRandomPoint(&p->Position());
    p->Velocity() = direction * DrawSpeed();
    AddForcedMotion(*this, *p, forces);
    AddEnvelopeMultipliers(*p, parent != nullptr ? parent->Get() : nullptr);
  }
  return Keep(std::move(made));
}

// Rect.

bool ZKW_PSGeomEmit_Rect::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_PSGeomEmit_Rect", 3);
  WriteSector(archive, sector);
  WriteForcesPrm(archive, forces);
  archive.io().WriteInt32(directionFromFigure.Value());
  return ZKW_PSGeometry_Emitter::Save(archive);
}

void ZKW_PSGeomEmit_Rect::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  // Version 1 starts with a width and a height, from which a rectangle figure is built before the
  // common fields are read.
  if (version < 2) {
    auto rect = std::make_unique<ZKW_VFigure_Rect>();
    archive.io().ReadUInt32(rect->width.RawValue());
    archive.io().ReadUInt32(rect->height.RawValue());
    figure.SetFigure(DS_SafePtr<ZKW_VFigure>(std::move(rect)), nullptr);
  }
  ReadSector(archive, sector);
  ReadForcesPrm(archive, forces);
  if (version > 2)
    archive.io().ReadInt32(directionFromFigure.RawValue());
  else
    directionFromFigure.RawValue() = 0;
  ReadEmitterPart(archive, *this);
}

ParticleList ZKW_PSGeomEmit_Rect::Emit(float dt, ParticleHandle* parent) {
  ParticleList made = EmitCore(dt, parent);
  const D3DXMATRIX turn = ParentRotation(parent);
  for (ParticleHandle& p : made) {
    D3DXVECTOR3 direction(1, 0, 0);
    ZKW_VFigure* shape = figure.Figure();
    // Either the figure supplies a direction that the sector's angle then turns, or the figure
    // supplies just the point and the sector the whole direction.
    if (directionFromFigure.Value() != 0) {
      if (shape != nullptr) shape->EmitPointAndDirection(&p->Position(), &direction, false);
      // The draw is centred, so the angle varies by half the spread to each side. The 360 taken
      // off is a full turn and changes nothing in the rotation: value 90, spread 40 and a draw of
      // 0.75 give -260 degrees, the same as 100.
      const float degrees = static_cast<float>(sector.Value()) - 360.0f +
                            static_cast<float>(sector.spread.Value()) * (crt_rand_unit() - 0.5f);
      D3DXMATRIX about;
      D3DXMatrixRotationZ(&about, DegreesToRadiansFactor(degrees));
      direction = TurnDirection(direction, about);
    } else {
      if (shape != nullptr) shape->AddRandomPoint(&p->Position());
      direction = SectorDirection(sector);
    }
    // The parent's turn comes after the sector's, so the sector angle is measured in the parent's
    // frame.
    direction = TurnDirection(direction, turn);
    p->Velocity() = direction * DrawSpeed();
    AddForcedMotion(*this, *p, forces);
    AddEnvelopeMultipliers(*p, parent != nullptr ? parent->Get() : nullptr);
  }
  return Keep(std::move(made));
}

// Field.

bool ZKW_PSGeomEmit_Field::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_PSGeomEmit_Field", 1);
  archive.io().WriteUInt32(width.Value());
  archive.io().WriteUInt32(depth.Value());
  archive.io().WriteUInt32(tilt.Value());
  return ZKW_PSGeometry_Emitter::Save(archive);
}

void ZKW_PSGeomEmit_Field::ReadBody(DS_IOF_Archive& archive, uint32_t) {
  archive.io().ReadUInt32(width.RawValue());
  archive.io().ReadUInt32(depth.RawValue());
  // Unlike the two raw reads above, the tilt goes through the helper, as the jittered speeds do.
  ReadChangedUInt32(archive, tilt);
  ReadEmitterPart(archive, *this);
}

ParticleList ZKW_PSGeomEmit_Field::Emit(float dt, ParticleHandle* parent) {
  ParticleList made = EmitCore(dt, parent);
  const float w = static_cast<float>(width.Value());
  const float d = static_cast<float>(depth.Value());
  for (ParticleHandle& p : made) {
    // Subtracting a half centres the field on the anchor. With a width of 200, a draw of 0.75
    // gives u = 0.25 and moves the particle 50 along x.
    const float u = crt_rand_unit() - 0.5f;
    const float v = crt_rand_unit() - 0.5f;
    p->Position().x += u * w;
    p->Position().y += v * d;
    // The velocity slot receives the particle's place in the field as fractions of width and
    // depth, not a drawn speed. A change to u or v therefore affects both the start and the
    // velocity.
    p->Velocity() = D3DXVECTOR3(u, v, 0.0f);
    AttachTransform<PtclTr_PerspectiveField>(*p, this);
    AddEnvelopeMultipliers(*p, parent != nullptr ? parent->Get() : nullptr);
  }
  return Keep(std::move(made));
}

// Stream.

bool ZKW_PSGeomEmit_Stream::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_PSGeomEmit_Stream", 1);
  WriteVector3(archive.io(), start.Value());
  WriteVector3(archive.io(), end.Value());
  archive.io().WriteUInt32(firstEdge.Value());
  archive.io().WriteUInt32(secondEdge.Value());
  archive.io().WriteInt32(perspective.Value());
  return ZKW_PSGeometry_Emitter::Save(archive);
}

void ZKW_PSGeomEmit_Stream::ReadBody(DS_IOF_Archive& archive, uint32_t) {
  ReadVector3(archive.io(), start.RawValue());
  ReadVector3(archive.io(), end.RawValue());
  archive.io().ReadUInt32(firstEdge.RawValue());
  // Each edge is recomputed right after its raw value is read.
  firstEdge.Recompute();
  archive.io().ReadUInt32(secondEdge.RawValue());
  secondEdge.Recompute();
  archive.io().ReadInt32(perspective.RawValue());
  ReadEmitterPart(archive, *this);
}

ParticleList ZKW_PSGeomEmit_Stream::Emit(float dt, ParticleHandle* parent) {
  ParticleList made = EmitCore(dt, parent);
  const float a1 = DegreesToRadiansFactor(static_cast<float>(firstEdge.Value()));
  const float a2 = DegreesToRadiansFactor(static_cast<float>(secondEdge.Value()));
  // The sine is negated, so growing angles turn towards negative y: 0 degrees is (1, 0) and 90
  // degrees is (0, -1).
  const D3DXVECTOR3 first(std::cos(a1), -std::sin(a1), 0.0f);
  const D3DXVECTOR3 second(std::cos(a2), -std::sin(a2), 0.0f);
  for (ParticleHandle& p : made) {
    // The same h picks the point on the line and the direction, so directions fan out evenly from
    // the first edge at start to the second at end.
    const float h = crt_rand_unit();
    p->Position() += start.Value() + (end.Value() - start.Value()) * h;
    // A plain blend that is not brought back to unit length: edges of 0 and 90 degrees with h =
    // 0.5 give (0.5, -0.5), about 0.71 long.
    p->vectors[ParticleRecord::kDirection] = first + (second - first) * h;
    // A second draw, independent of h, so particles born at the same point of the line can still
    // differ.
    AttachTransform<PtclTr_PerspectiveFlow>(*p, this, crt_rand_unit());
    AttachTransform<PtclTr_Kinematic>(*p);
    AddEnvelopeMultipliers(*p, parent != nullptr ? parent->Get() : nullptr);
  }
  return Keep(std::move(made));
}
