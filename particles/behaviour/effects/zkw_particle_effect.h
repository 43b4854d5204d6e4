#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "core/archive/ds_iof_archive.h"
#include "core/ds_safe_ptr.h"
#include "core/object/ds_iof_item.h"
#include "core/param/media_speed_param.h"
#include "core/param/smart_vector.h"
#include "geometry/shape/zkw_vgeom2d.h"
#include "particles/behaviour/particle/particle_record.h"

// What an effect sees when it changes a particle: a clock of speed 1 whose step is the frame's
// clamped step, and the shape of the emitter node's parent node (or null).
struct EffectContext {
  MediaSpeedParam clock;
  const ZKW_VGeom2D* sourceShape = nullptr;
};

// A particle-system effect: an archived object of a node's effect list that changes every
// particle of the node once per frame. Effects hold parameters; each particle runs its own clone
// (which draws its own random numbers). Linked named objects do not exist here: the record's link
// name is read and dropped, and written empty.
class ZKW_ParticlSystem_Effect : public ZKW_IOF_Item {
 public:
  // The base part: "ZKW_ParticlSystem_Effect" version 3, the name, an empty link name and the
  // clock flag (one byte). Kinds write their own fields first.
  bool Save(DS_IOF_Archive& archive) const override;
  // The base body after its header: the name; version 2 and later the link name (dropped);
  // version 3 and later the clock flag.
  bool ReadFields(DS_IOF_Archive& archive, uint32_t version);

  // Called once on a fresh clone for its particle.
  virtual bool PrepareParticle(ParticleRecord*) { return true; }
  virtual bool ApplyToParticle(EffectContext* context, ParticleRecord* particle) = 0;
  // A new per-particle copy.
  virtual std::unique_ptr<ZKW_ParticlSystem_Effect> Clone() const = 0;
  // The same copy made in `storage`, CloneSize() bytes aligned to kAlignment, drawing what Clone
  // draws. Whoever made it ends it with its destructor and frees the storage.
  virtual ZKW_ParticlSystem_Effect* CloneInto(void* storage) const = 0;
  virtual size_t CloneSize() const = 0;
  // What operator new aligns to: storage from it holds any effect.
  static constexpr size_t kAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
  virtual bool NeedsWrapAddressing() const { return false; }

  zkw_string name;
  bool useClockTime = false;  // angle kinds: the clock's local time instead of the life fraction

 protected:
  ZKW_ParticlSystem_Effect() = default;
  ZKW_ParticlSystem_Effect(const ZKW_ParticlSystem_Effect&) = default;
  ZKW_ParticlSystem_Effect& operator=(const ZKW_ParticlSystem_Effect&) = delete;
};

// Every effect the system makes: the kind X with a transform face, through which picture nodes
// and the exploding picture attach their own rotation or spin to a particle. The face runs the
// kind with a fresh context (local time 0, no source shape) on every call.
template <class X>
class ZKW_PtclSysEffect final : public X, public ZKW_PtclTransform {
 public:
  ZKW_PtclSysEffect() = default;
  // X's copy draws the clone's own random numbers.
  ZKW_PtclSysEffect(const ZKW_PtclSysEffect& other) : X(other), ZKW_PtclTransform() {}

  std::unique_ptr<ZKW_ParticlSystem_Effect> Clone() const override {
    return std::make_unique<ZKW_PtclSysEffect>(*this);
  }
  ZKW_ParticlSystem_Effect* CloneInto(void* storage) const override {
    static_assert(alignof(ZKW_PtclSysEffect) <= ZKW_ParticlSystem_Effect::kAlignment);
    return ::new (storage) ZKW_PtclSysEffect(*this);
  }
  size_t CloneSize() const override { return sizeof(ZKW_PtclSysEffect); }
  bool Apply(float, ParticleRecord* particle) override {
    // Effects only read their context: one per thread, set back to a fresh clock for each call,
    // spares making its parameters for every particle and frame.
    thread_local EffectContext context;
    context.clock.step = 0.0f;
    context.clock.localTime = 0.0f;
    context.sourceShape = nullptr;
    return X::ApplyToParticle(&context, particle);
  }
};

using EffectList = ZKW_SmartVectorPtr<ZKW_ParticlSystem_Effect>;
