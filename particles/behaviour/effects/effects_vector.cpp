/*
 * Connects a particle to its effects: Restart remakes its clones and charges their memory to the
 * particle's ticket, and Apply advances the clock before it runs the clones in list order.
 */
#include "particles/behaviour/effects/effects_vector.h"

#include <algorithm>

void PtclTr_EffectsVector::Restart(ParticleRecord* particle) {
  if (effects_ == nullptr) {
    clones_.Clear();
    return;
  }
  const size_t before = clones_.Capacity();
  clones_.Make(*effects_, particle);
  // The particle holds its copies' block: a new one, or what a larger one adds.
  const size_t after = clones_.Capacity();
  // Only growth is charged: going from 0 to 256 bytes adds 256 plus kHeapBlockBytes, going from
  // 256 to 384 adds 128.
  if (particle != nullptr && after > before)
    particle->ticket.Add(after - before + (before == 0 ? kHeapBlockBytes : 0));
}

bool PtclTr_EffectsVector::Apply(float dt, ParticleRecord* particle) {
  MediaSpeedParam& clock = context_.clock;
  clock.step = clock.Scaled() * (dt > 0.0f ? std::min(dt, 0.2f) : 0.0f);
  clock.localTime += clock.step;
  for (ZKW_ParticlSystem_Effect* clone : clones_.Get())
    clone->ApplyToParticle(&context_, particle);
  return true;
}
