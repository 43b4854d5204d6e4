#pragma once

#include <algorithm>

#include "particles/behaviour/particle/particle_record.h"

// min(1, the particle's alpha x its parent's world alpha): how opaque the preset leaves draw a
// particle of a chain.
inline float ChainAlpha(const ParticleRecord& p) {
  float alpha = p.floats[ParticleRecord::kAlpha];
  if (const ParticleRecord* parent = p.Parent()) alpha *= parent->WorldAlpha();
  return std::min(1.0f, alpha);
}
