#include "particles/behaviour/effects/effects_vector.h"

#include <algorithm>

void PtclTr_EffectsVector::Restart(ParticleRecord* particle) {
  if (effects_ == nullptr) {
    clones_.Clear();
    return;
  }
  clones_.Make(*effects_, particle);
}

bool PtclTr_EffectsVector::Apply(float dt, ParticleRecord* particle) {
  MediaSpeedParam& clock = context_.clock;
  clock.step = clock.Scaled() * (dt > 0.0f ? std::min(dt, 0.2f) : 0.0f);
  clock.localTime += clock.step;
  for (ZKW_ParticlSystem_Effect* clone : clones_.Get())
    clone->ApplyToParticle(&context_, particle);
  return true;
}
