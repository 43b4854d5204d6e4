#pragma once

#include <memory>

#include "particles/behaviour/particle/particle_record.h"

// A fresh particle record to stand as the parent of what a source makes: `age` seconds old, at
// life fraction `life`.
inline ParticleHandle ParentParticle(float age = 0.0f, float life = 0.0f) {
  ParticleHandle p(std::make_unique<ParticleRecord>());
  p->floats[ParticleRecord::kAge] = age;
  p->floats[ParticleRecord::kLife] = life;
  return p;
}
