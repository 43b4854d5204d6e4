#pragma once

#include <span>

#include "particles/behaviour/effects/effect_clones.h"
#include "particles/behaviour/effects/zkw_particle_effect.h"

// The transform through which a particle runs its node's effects: it clones every effect of the
// node for the particle at Restart and runs the clones on its own clock of speed 1.
class PtclTr_EffectsVector : public ZKW_PtclTransform {
 public:
  PtclTr_EffectsVector(const EffectList* effects, const ZKW_VGeom2D* sourceShape)
      : effects_(effects) {
    context_.sourceShape = sourceShape;
  }

  // Drops the clones and makes a prepared clone of every effect of the node (empty entries
  // are skipped); the clock keeps its time.
  void Restart(ParticleRecord* particle) override;
  // The clock steps by min(dt, 0.2) (nothing for a dt that is not positive); every clone runs.
  bool Apply(float dt, ParticleRecord* particle) override;

  const EffectContext& Context() const { return context_; }
  std::span<ZKW_ParticlSystem_Effect* const> Clones() const { return clones_.Get(); }

 private:
  EffectClones clones_;
  const EffectList* effects_;
  EffectContext context_;
};
