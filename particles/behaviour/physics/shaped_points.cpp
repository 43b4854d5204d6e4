/*
 * Places new particles on the physics' shape, either at random points or on a regular grid. Nest
 * kinds spawn through the fixed-count group, which calls InitNewParticle; swarm and flow first let
 * the nest choose the point, then attach their motion. Fixed spots replace the spawn itself: they
 * give each particle its endless life, then its grid place and, in loop mode 1, a loop. The
 * reading code also accepts older records, in which nest, swarm and flow carry the shape
 * themselves.
 */
#include "particles/behaviour/physics/shaped_points.h"

#include <algorithm>
#include <memory>

#include "core/crt_rand.h"
#include "particles/behaviour/particle/motion_transforms.h"
#include "particles/behaviour/particle/swarm_transforms.h"
#include "particles/behaviour/particle/tree_particle_budget.h"

namespace {

// Installs a shape record as the physics' shape (a class no registry holds leaves it).
void ReadShape(DS_IOF_Archive& archive, ZKW_PtclSys_Physics& physics) {
  if (std::unique_ptr<ZKW_VGeom2D> shape = ReadVGeom2D(archive))
    physics.SetGeometry(std::move(shape));
}

}  // namespace

bool ZKW_PtclSysPhys_PntNest::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_PtclSysPhys_PntNest", 2);
  return ZKW_PtclSysPhys_ConstPntGroup::Save(archive);
}

void ZKW_PtclSysPhys_PntNest::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  if (version < 2) ReadShape(archive, *this);
  ZKW_PtclSysPhys_ConstPntGroup::ReadBody(archive, ReadBaseHeader(archive));
}

template <class ReadBlock>
void ZKW_PtclSysPhys_PntNest::ReadShapedBody(DS_IOF_Archive& archive, uint32_t version,
                                             ReadBlock&& readBlock) {
  // In a version 1 record the point group's header follows the block directly. Calling the nest's
  // ReadBody there would take that header for the nest's own and shift everything read after it.
  if (version < 2) {
    ReadShape(archive, *this);
    readBlock();
    ZKW_PtclSysPhys_ConstPntGroup::ReadBody(archive, ReadBaseHeader(archive));
  } else {
    readBlock();
    ZKW_PtclSysPhys_PntNest::ReadBody(archive, ReadBaseHeader(archive));
  }
}

// The group's InitNewParticle is deliberately not called, since it would set DiesWithParent.
// Without a shape the particle keeps the position it was made with.
void ZKW_PtclSysPhys_PntNest::InitNewParticle(ParticleRecord* particle) {
  const ZKW_VGeom2D* shape = GetGeometry();
  if (shape == nullptr) return;
  D3DXVECTOR3& surface = particle->vectors[ParticleRecord::kSurface];
  // The surface coordinates go through a local array because RandomPoint works on two floats; they
  // are written back so that the particle keeps the coordinates belonging to its position.
  float uv[2] = {surface.x, surface.y};
  shape->RandomPoint(&particle->Position(), uv);
  surface.x = uv[0];
  surface.y = uv[1];
}

bool ZKW_PtclSysPhys_Swarm::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_PtclSysPhys_Swarm", 2);
  WriteRandomFlyPrm(archive, fly);
  return ZKW_PtclSysPhys_PntNest::Save(archive);
}

void ZKW_PtclSysPhys_Swarm::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  ReadShapedBody(archive, version, [&] { ReadRandomFlyPrm(archive, fly); });
}

void ZKW_PtclSysPhys_Swarm::InitNewParticle(ParticleRecord* particle) {
  ZKW_PtclSysPhys_PntNest::InitNewParticle(particle);
  // Drawn in a statement of its own: C++ does not fix the order in which the arguments of a call
  // are evaluated, so drawing it inside the call could swap it with the retarget time's draw from
  // the random sequence.
  const D3DXVECTOR3 velocity = RandomFlyVelocity();
  AttachTransform<PtclTr_RandomFly>(*particle, GetGeometry(), &fly, velocity,
                                    PtclTr_RandomFly::DrawRetargetTime(fly));
}

bool ZKW_PtclSysPhys_Flow::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_PtclSysPhys_Flow", 2);
  WriteFlowPrm(archive, flow);
  return ZKW_PtclSysPhys_PntNest::Save(archive);
}

void ZKW_PtclSysPhys_Flow::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  ReadShapedBody(archive, version, [&] { ReadFlowPrm(archive, flow); });
}

void ZKW_PtclSysPhys_Flow::InitNewParticle(ParticleRecord* particle) {
  ZKW_PtclSysPhys_PntNest::InitNewParticle(particle);
  // Two separate statements fix the order of the draws, speed before scatter, which an argument
  // list would not.
  const float speedRandom = crt_rand_unit();
  const float scatterRandom = crt_rand_unit();
  AttachTransform<PtclTr_Flow>(*particle, GetGeometry(), &flow, speedRandom, scatterRandom);
}

bool ZKW_PtclSysPhys_FixedSpots::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_PtclSysPhys_FixedSpots", 2);
  archive.io().WriteUInt32(rows.Value());
  archive.io().WriteUInt32(columns.Value());
  archive.io().WriteInt32(loopMode.Value());
  WriteLoopPrm(archive, loop);
  return ZKW_PtclSysPhys_LifeEndless::Save(archive);
}

void ZKW_PtclSysPhys_FixedSpots::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  archive.io().ReadUInt32(rows.RawValue());
  archive.io().ReadUInt32(columns.RawValue());
  // A version 1 record leaves the loop mode and block as they are; in a new object the mode is 0,
  // so its spots stay in place.
  if (version >= 2) {
    archive.io().ReadInt32(loopMode.RawValue());
    ReadLoopPrm(archive, loop);
  }
  ZKW_PtclSysPhys_LifeEndless::ReadBody(archive, ReadBaseHeader(archive));
}

// Two parents with 3 columns and 3 rows ask for 18 spots, made parent by parent and column by
// column. Without parents, or without a parametric shape to turn u and v into a position, nothing
// is made.
ParticleList ZKW_PtclSysPhys_FixedSpots::SpawnForParents(ParticleList* parents) {
  const ZKW_VGeom2D* shape = GetGeometry();
  if (parents == nullptr || shape == nullptr || !shape->IsParametric()) return {};
  // Widened to 64 bits so that the product of the two does not wrap: 65536 x 65536 would be 0 in
  // 32 bits.
  const uint64_t columnCount = columns.Value(), rowCount = rows.Value();
  ParticleList made;
  made.reserve(static_cast<size_t>(
      std::min<uint64_t>(SpawnRoom(particles.size()), parents->size() * columnCount * rowCount)));
  // The room is asked again for each spot, as those made before it hold what they hold.
  const auto room = [&] { return SpawnRoom(particles.size() + made.size(), made.size()) > 0; };
  for (const ParticleHandle& parent : *parents) {
    for (uint64_t i = 0; i < columnCount && room(); ++i) {
      // The centre of cell i, (i + 0.5) / columnCount: three columns give 1/6, 1/2 and 5/6, so no
      // spot lies on the edges at 0 or 1.
      const float u =
          (2.0f * static_cast<float>(i) + 1.0f) * 0.5f / static_cast<float>(columnCount);
      for (uint64_t j = 0; j < rowCount && room(); ++j) {
        const float v = (2.0f * static_cast<float>(j) + 1.0f) * 0.5f / static_cast<float>(rowCount);
        ParticleHandle spot = MakeChildParticle(parent);
        // The life setup comes first; the surface coordinates and the position are then set from
        // the same u and v, so the two agree.
        InitNewParticle(spot.Get());
        D3DXVECTOR3& surface = spot->vectors[ParticleRecord::kSurface];
        surface.x = u;
        surface.y = v;
        float uv[2] = {u, v};
        shape->PointAt(uv, &spot->Position(), nullptr);
        // The random number is drawn only in mode 1, so spots in other modes take nothing from the
        // random sequence here.
        if (loopMode.Value() == 1)
          AttachTransform<PtclTr_Loop>(*spot, shape, u, v, &loop, crt_rand_unit());
        made.push_back(std::move(spot));
      }
    }
  }
  // The spots join the list only now, which is why the room check adds made.size() to
  // particles.size().
  particles.insert(particles.end(), made.begin(), made.end());
  return made;
}
