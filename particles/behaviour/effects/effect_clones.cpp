/*
 * Lays out copies of a node's effects in one block: first a table of pointers, then the copies
 * themselves. BlockBytes and Make must walk the list and round in the same way, since Make writes
 * into the block without a further size check.
 */
#include "particles/behaviour/effects/effect_clones.h"

namespace {

constexpr size_t kAlign = ZKW_ParticlSystem_Effect::kAlignment;

// Rounds up to a multiple of the alignment: if that were 16, 20 bytes would take 32 and 32 would
// stay 32.
constexpr size_t RoundUp(size_t bytes) {
  return (bytes + kAlign - 1) / kAlign * kAlign;
}

}  // namespace

size_t EffectClones::BlockBytes(const EffectList& effects) {
  size_t count = 0, bytes = 0;
  for (const DS_SafePtr<ZKW_ParticlSystem_Effect>& effect : effects.Value()) {
    if (!effect) continue;
    ++count;
    bytes += RoundUp(effect->CloneSize());
  }
  return RoundUp(count * sizeof(ZKW_ParticlSystem_Effect*)) + bytes;
}

void EffectClones::Make(const EffectList& effects, ParticleRecord* particle) {
  Clear();
  size_t count = 0;
  for (const DS_SafePtr<ZKW_ParticlSystem_Effect>& effect : effects.Value())
    if (effect) ++count;
  const size_t head = RoundUp(count * sizeof(ZKW_ParticlSystem_Effect*));
  const size_t needed = BlockBytes(effects);
  if (needed > capacity_) {
    // The old block goes first, and capacity_ is 0 until the new one exists, so an allocation that
    // throws leaves an empty, consistent state.
    block_.reset();
    capacity_ = 0;
    block_ = std::make_unique_for_overwrite<std::byte[]>(needed);
    capacity_ = needed;
  }
  size_t at = head;
  for (const DS_SafePtr<ZKW_ParticlSystem_Effect>& effect : effects.Value()) {
    if (!effect) continue;
    // Counted once made, so that a copy that throws leaves only whole copies to end.
    Slots()[count_] = effect->CloneInto(block_.get() + at);
    ZKW_ParticlSystem_Effect& clone = *Slots()[count_++];
    at += RoundUp(effect->CloneSize());
    clone.PrepareParticle(particle);
  }
}

void EffectClones::Clear() {
  for (size_t i = 0; i < count_; ++i)
    Slots()[i]->~ZKW_ParticlSystem_Effect();
  count_ = 0;
}
