#pragma once

#include <algorithm>
#include <cstdint>

#include "core/graph/graph_spread_prm.h"
#include "core/param/media_param_t.h"
#include "particles/behaviour/particle/tree_particle_budget.h"
#include "particles/behaviour/physics/zkw_ptclsys_physics.h"

// A fixed number of children for every new parent particle, dying with their parent.
class ZKW_PtclSysPhys_ConstPntGroup : public ZKW_PtclSysPhys_Points {
 public:
  ZKW_PtclSysPhys_ConstPntGroup() = default;

  // Version 1: UInt32 count, then the points record.
  bool Save(DS_IOF_Archive& archive) const override;
  // Any version: the count stored directly, then the points record.
  void ReadBody(DS_IOF_Archive& archive, uint32_t version);

  // `count` children per parent, in parent order, each through InitNewParticle at once; they
  // are appended to the list and answered. The list never grows past the named limit of live
  // particles, nor the tree past its budget, whatever the count.
  ParticleList SpawnForParents(ParticleList* parents) override;
  // Sets DiesWithParent.
  void InitNewParticle(ParticleRecord* particle) override;

  MediaParamT<unsigned> count{1};  // children per parent

 protected:
  // Appends `perParent` children of each parent to the list and answers them; `setup` runs on
  // each child as it is made.
  template <class Setup>
  ParticleList SpawnChildren(const ParticleList& parents, uint64_t perParent, Setup&& setup);
};

// Particles whose life fraction cycles forever, dying with their parent. A base only: its record
// is read as part of its kinds'.
class ZKW_PtclSysPhys_LifeEndless : public ZKW_PtclSysPhys_Points {
 public:
  ZKW_PtclSysPhys_LifeEndless() = default;

  // Version 1: the period (graph record, value, spread percent), then the points record.
  bool Save(DS_IOF_Archive& archive) const override;
  void ReadBody(DS_IOF_Archive& archive, uint32_t version);

  // DiesWithParent and a life cycling over the period (its value-and-spread factor with random
  // number 0 times the envelope at 0).
  void InitNewParticle(ParticleRecord* particle) override;

  GraphSpreadPrm period{10, 0.1f};  // seconds
};

template <class Setup>
ParticleList ZKW_PtclSysPhys_ConstPntGroup::SpawnChildren(const ParticleList& parents,
                                                          uint64_t perParent, Setup&& setup) {
  ParticleList made;
  made.reserve(static_cast<size_t>(
      std::min<uint64_t>(SpawnRoom(particles.size()), parents.size() * perParent)));
  // The room is asked again for each particle, as those made before it hold what they hold.
  const auto room = [&] { return SpawnRoom(particles.size() + made.size(), made.size()) > 0; };
  for (const ParticleHandle& parent : parents) {
    for (uint64_t i = 0; i < perParent && room(); ++i) {
      made.push_back(MakeChildParticle(parent));
      setup(made.back().Get());
    }
  }
  particles.insert(particles.end(), made.begin(), made.end());
  return made;
}
