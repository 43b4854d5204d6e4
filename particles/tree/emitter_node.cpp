/*
 * Makes a node's own particles and passes each new batch down the tree. The physics moves the
 * particles and returns the ones it has just made; these are given their transforms here and then
 * serve as parents for the children's spawn. Both ways in, SpawnFromParents and MoveAndSpawn,
 * follow this order. The memory kept for a new particle is estimated from what the last one added,
 * so initialising one batch tunes the scopes opened for the next.
 */
#include "particles/tree/emitter_node.h"

#include <memory>
#include <utility>

#include "particles/behaviour/effects/effects_vector.h"
#include "particles/behaviour/particle/particle_transforms.h"
#include "particles/behaviour/physics/point_groups.h"
#include "platform/math/d3dx_math.h"

bool ZKW_PtclSysNode_Emitter::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_PtclSysNode_Emitter", 1);
  if (physics) {
    physics->Save(archive);
  } else {
    // A node read without a physics writes a group of no children, which reads back.
    ZKW_PtclSysPhys_ConstPntGroup none;
    none.count.RawValue() = 0;
    none.Save(archive);
  }
  return ZKW_PtclSys_Node::Save(archive);
}

void ZKW_PtclSysNode_Emitter::ReadPhysics(DS_IOF_Archive& archive) {
  std::unique_ptr<ZKW_PtclSysPhys_Points> read = ReadPhysicsAs<ZKW_PtclSysPhys_Points>(archive);
  physics.Release();
  if (read) SetPhysics(std::move(read));
}

void ZKW_PtclSysNode_Emitter::ReadBody(DS_IOF_Archive& archive, uint32_t) {
  ReadPhysics(archive);
  ReadNodePart(archive);
}

void ZKW_PtclSysNode_Emitter::ComputeWorldMatrix(D3DXMATRIX* m) const {
  ZKW_PtclSys_Node::ComputeWorldMatrix(m);
  if (const ZKW_VGeom2D* shape = GetGeometry()) {
    D3DXVECTOR3 centre(0, 0, 0);
    shape->GetCenter(&centre);
    D3DXMATRIX translation;
    D3DXMatrixTranslation(&translation, centre.x, centre.y, centre.z);
    *m = *m * translation;
  }
}

// Takes off the shape's centre first because ComputeWorldMatrix puts it on last; the two must stay
// mirror images.
void ZKW_PtclSysNode_Emitter::WorldToLocal(D3DXVECTOR3* p) const {
  if (const ZKW_VGeom2D* shape = GetGeometry()) {
    D3DXVECTOR3 centre(0, 0, 0);
    shape->GetCenter(&centre);
    *p -= centre;
  }
  ZKW_PtclSys_Node::WorldToLocal(p);
}

void ZKW_PtclSysNode_Emitter::Reset() {
  if (physics) physics->KillAll();
  ZKW_PtclSys_Node::Reset();
}

// With effects needing 3000 bytes, the first estimate is 4024. Once a particle has been measured
// at 5000 the answer is 5000, and if the effects later grow to 6000 it is 6000, as the effects are
// the lower bound.
uint64_t ZKW_PtclSysNode_Emitter::NewParticleBytes() const {
  // Until a first particle tells what the node attaches, its kind's own transforms are taken to
  // hold this much.
  constexpr uint64_t kUnmeasured = 1024;
  const size_t clones = EffectClones::BlockBytes(effects);
  const uint64_t ofEffects =
      TransformBytes(sizeof(PtclTr_EffectsVector)) + clones + (clones > 0 ? kHeapBlockBytes : 0);
  return initBytes_ > 0 ? std::max(initBytes_, ofEffects) : ofEffects + kUnmeasured;
}

void ZKW_PtclSysNode_Emitter::InitNewParticles(ParticleList& made) {
  // Taken once, so the whole batch uses the same estimate although initBytes_ changes inside the
  // loop. For three particles the scopes keep 2, 1 and 0 times this amount for those still to
  // come.
  const uint64_t each = NewParticleBytes();
  for (size_t i = 0; i < made.size(); ++i) {
    ParticleHandle& particle = made[i];
    // What the particle makes of its own (a stripe line's curve) leaves aside what the particles
    // after it will take.
    const TreeNodeScope node(0, (made.size() - i - 1) * each);
    // Only the growth of the ticket counts, not what the physics had already charged to the
    // particle.
    const uint64_t before = particle ? particle->ticket.Bytes() : 0;
    InitNewParticle(particle);
    if (particle) initBytes_ = particle->ticket.Bytes() - before;
  }
}

void ZKW_PtclSysNode_Emitter::SpawnFromParents(ParticleList* parents) {
  ParticleList made;
  if (physics) {
    const TreeNodeScope node(NewParticleBytes());
    made = physics->SpawnForParents(parents);
  }
  InitNewParticles(made);
  ZKW_PtclSys_Node::SpawnFromParents(&made);
}

void ZKW_PtclSysNode_Emitter::MoveAndSpawn(float step, ParticleList* parents) {
  if (!physics) return;
  ParticleList made;
  {
    // The scope closes with this block, before InitNewParticles opens its own scope for each
    // particle.
    const TreeNodeScope node(NewParticleBytes());
    made = physics->Update(parents, step);
  }
  InitNewParticles(made);
  ZKW_PtclSys_Node::SpawnFromParents(&made);
}

int ZKW_PtclSysNode_Emitter::ChildBatches(float step, ParticleList* parents) {
  int batches = 0;
  for (const DS_SafePtr<ZKW_PtclSys_Node>& child : children.Value())
    batches += child->UpdateParticles(step, parents);
  return batches;
}

// New particles are initialised and spawned for before the children update. Without a physics the
// first step does nothing, but the children still run.
int ZKW_PtclSysNode_Emitter::UpdateParticles(float step, ParticleList* parents) {
  MoveAndSpawn(step, parents);
  return ChildBatches(step, parents);
}

bool ZKW_PtclSysNode_Emitter::NeedsDepthSort() const {
  return ZKW_PtclSys_Node::NeedsDepthSort() || (physics && physics->NeedsDepthSort());
}

ZKW_VGeom2D* ZKW_PtclSysNode_Emitter::GetGeometry() const {
  return physics ? physics->GetGeometry() : nullptr;
}

void ZKW_PtclSysNode_Emitter::InitNewParticle(ParticleHandle& particle) {
  if (!particle) return;
  ParticleRecord* p = particle.Get();
  AttachTransform<PtclTr_EffectsVector>(*p, &effects,
                                        parent != nullptr ? parent->GetGeometry() : nullptr);
  for (const DS_SafePtr<ZKW_PtclTransform>& transform : p->transforms) {
    if (!transform) continue;
    transform->Restart(p);
    transform->Apply(0.0f, p);
  }
  // Attached after the loop, so the loop neither restarts it nor runs it with the zero step.
  if (!p->Has(ParticleRecord::kNoKinematic)) AttachTransform<PtclTr_Kinematic>(*p);
}
