#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "particles/behaviour/effects/zkw_particle_effect.h"

// One particle's copies of its node's effects, all made in one block of memory that the particle
// keeps from one start to the next: a node that spawns many particles with many effects costs
// one allocation a particle at most, not one an effect, and a restarted particle none.
class EffectClones {
 public:
  EffectClones() = default;
  ~EffectClones() { Clear(); }
  EffectClones(const EffectClones&) = delete;
  EffectClones& operator=(const EffectClones&) = delete;

  // The bytes of the block that copies of `effects` take (empty entries are skipped).
  static size_t BlockBytes(const EffectList& effects);
  // Ends the copies held, then copies every effect of `effects` in order (empty entries are
  // skipped), each prepared for `particle` before the next is made: the random numbers are drawn
  // in the order of one Clone and PrepareParticle after the other.
  void Make(const EffectList& effects, ParticleRecord* particle);
  // Ends the copies in the order they were made; the block stays for the next Make.
  void Clear();

  std::span<ZKW_ParticlSystem_Effect* const> Get() const { return {Slots(), count_}; }
  // The bytes of the block the copies take.
  size_t Capacity() const { return capacity_; }

 private:
  ZKW_ParticlSystem_Effect** Slots() const {
    return reinterpret_cast<ZKW_ParticlSystem_Effect**>(block_.get());
  }

  // The copies' addresses, then the copies, each at a multiple of the effects' kAlignment.
  std::unique_ptr<std::byte[]> block_;
  size_t capacity_ = 0;
  size_t count_ = 0;
};
