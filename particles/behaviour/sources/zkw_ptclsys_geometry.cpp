/*
 * Provides what the particle sources share: the common settings record, the making of particles
 * and their update and removal. NewParticle calls the virtual InitParticle, which by default leads
 * to InitParticleWithPhase; a derived source can override it to supply its own oscillation phase.
 * The attached transforms point into this object's parameters, so it must stay alive and in place
 * while its particles are updated.
 */
#include "particles/behaviour/sources/zkw_ptclsys_geometry.h"

#include <algorithm>
#include "core/crt_rand.h"

#include "core/archive/vector_io.h"
#include "core/math/angles.h"
#include "core/param/param_reads.h"
#include "particles/behaviour/particle/oscillation_transforms.h"

ZKW_PtclSys_Geometry::ZKW_PtclSys_Geometry() {
  // Turns stored translucency into alpha: 0 gives 1, and 30 gives 1 - 0.3 = 0.7.
  translucency.value.SetScale(-0.01f, 1.0f);
  for (OscillationParams* offset : {&alongOscillation, &acrossOscillation}) {
    offset->amplitude.SetScale(1.0f, 0.0f);
    offset->amplitude.SetValue(50);
  }
}

ZKW_PtclSys_Geometry::~ZKW_PtclSys_Geometry() = default;

bool ZKW_PtclSys_Geometry::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_PtclSys_Geometry", 1);
  DS_IOF_Virtual& io = archive.io();
  io.WriteWideString(name);
  WriteVector3(io, position.Value());
  WriteOscillationParams(archive, sizeOscillation);
  WriteOscillationParams(archive, translucencyOscillation);
  WriteValueSpread(archive, size);
  io.WriteUInt32(translucency.value.Value());
  io.WriteUInt32(translucency.jitter.Value());
  WriteModedScaledParams(archive, sizeEnvelope);
  WriteModedScaledParams(archive, translucencyEnvelope);
  WriteOscillationParams(archive, alongOscillation);
  WriteOscillationParams(archive, acrossOscillation);
  WriteSpinPrm(archive, spin);
  return true;
}

// Reads the fields alone, in exactly the order Save writes them; the caller must already have
// consumed the record's header. Any change to the order in Save has to be made here too.
void ReadGeometryBase(DS_IOF_Archive& archive, ZKW_PtclSys_Geometry& g) {
  DS_IOF_Virtual& io = archive.io();
  io.ReadWideString(g.name);
  ReadVector3(io, g.position.RawValue());
  ReadOscillationParams(archive, g.sizeOscillation);
  ReadOscillationParams(archive, g.translucencyOscillation);
  ReadValueSpread(archive, g.size);
  ReadChangedUInt32(archive, g.translucency.value);
  ReadChangedUInt32(archive, g.translucency.jitter);
  ReadModedScaledParams(archive, g.sizeEnvelope);
  ReadModedScaledParams(archive, g.translucencyEnvelope);
  ReadOscillationParams(archive, g.alongOscillation);
  ReadOscillationParams(archive, g.acrossOscillation);
  ReadSpinPrm(archive, g.spin);
}

void ZKW_PtclSys_Geometry::ReadBody(DS_IOF_Archive& archive, uint32_t) {
  ReadGeometryBase(archive, *this);
}

// For derived records, where this part is nested with a header of its own that has to be read
// first.
void ReadGeometryBasePart(DS_IOF_Archive& archive, ZKW_PtclSys_Geometry& geometry) {
  ReadBaseHeader(archive);
  ReadGeometryBase(archive, geometry);
}

void ZKW_PtclSys_Geometry::SetAtlasGrid(int columns, int rows) {
  atlasColumns = std::max(columns, 1);
  atlasRows = std::max(rows, 1);
}

void ZKW_PtclSys_Geometry::DrawAtlasCell(ParticleRecord& p) const {
  // Both counts serve as divisor and modulus below, so neither may be 0.
  const int columns = std::max(atlasColumns, 1);
  const int rows = std::max(atlasRows, 1);
  p.presetCell[0] = 1.0f / static_cast<float>(columns);
  p.presetCell[1] = 1.0f / static_cast<float>(rows);
  // The first two floats are the cell's size and the last two its corner, as fractions of the
  // atlas. With 4 columns and 2 rows a cell is 0.25 by 0.5, and a random 6 picks column 6 % 4 = 2,
  // at 0.5.
  p.presetCell[2] = static_cast<float>(crt_rand() % columns) / static_cast<float>(columns);
  p.presetCell[3] = static_cast<float>(crt_rand() % rows) / static_cast<float>(rows);
}

ParticleHandle ZKW_PtclSys_Geometry::NewParticle(const ParticleHandle* parent) {
  ParticleHandle particle = MakeChildParticle(parent != nullptr ? *parent : ParticleHandle());
  particle->Position() = position.Value();
  InitParticle(*particle);
  // Stored here, so callers must not add the returned handle to `particles` again.
  particles.push_back(particle);
  return particle;
}

void ZKW_PtclSys_Geometry::InitParticle(ParticleRecord& particle) {
  InitParticleWithPhase(particle, nullptr);
}

void ZKW_PtclSys_Geometry::InitParticleWithPhase(ParticleRecord& p, const float* phase) {
  DrawAtlasCell(p);

  AttachTransform<PtclTr_JitterCtrl>(p, ParticleRecord::kScale, &size);
  AttachTransform<PtclTr_JitterUpdater>(p, ParticleRecord::kAlpha, &translucency);
  const struct {
    int slot;
    const OscillationParams* params;
    float base;
  } oscillations[] = {
      {ParticleRecord::kScale, &sizeOscillation, 1.0f},
      {ParticleRecord::kAlpha, &translucencyOscillation, 1.0f},
      {ParticleRecord::kAlong, &alongOscillation, 0.0f},
      {ParticleRecord::kAcross, &acrossOscillation, 0.0f},
  };
  // A given phase is shared by all four oscillations; without one, each draws its own between 0
  // and a full turn. Scale and alpha get a base of 1, the two offsets a base of 0.
  for (const auto& o : oscillations) {
    // The harmonic phase is drawn before the Perlin part draws its seed.
    const float harmonicPhase = phase != nullptr ? *phase : crt_rand_unit() * kTwoPi;
    AttachTransform<PtclTr_Oscilator>(p, o.slot, o.params, o.base, harmonicPhase);
  }
  AttachRandomSpin(p, &spin);
}

void ZKW_PtclSys_Geometry::UpdateParticles(float dt) {
  for (auto it = particles.begin(); it != particles.end();) {
    // An empty handle, or an Update that returns false, removes the entry. The erase returns the
    // next position, so the iterator advances only when a particle is kept; otherwise the one
    // after a removed particle would miss its step.
    if (*it && (*it)->Update(dt))
      ++it;
    else
      it = particles.erase(it);
  }
}

void ZKW_PtclSys_Geometry::ClearParticles() {
  particles.clear();
}
