/*
 * Holds a tree's settings and drives the tree through a run-time object. CreateRuntimeObject
 * clones the root, hands the clone to a mesh and attaches it, and the clone takes over the parent
 * links of the top nodes it shares with its origin. On each update the mesh writes the settings
 * into the root particle, updates the nodes and has them fill the batches. Render only draws from
 * those batches, so an update has to come first.
 */
#include "particles/tree/preset/pstree_root.h"

#include <climits>

#include "core/archive/vector_io.h"
#include "core/math/matrix_helpers.h"
#include "core/param/param_reads.h"
#include "core/startup/thread_slots.h"
#include "particles/behaviour/particle/smart_vector_records.h"
#include "player/document/doc_res_manager.h"
#include "player/render/render_context.h"

ZKW_PSTree_Root::ZKW_PSTree_Root() : rootParticle(std::make_unique<ParticleRecord>()) {
  // A raw value of 100 times 0.01 is a speed of 1.
  speed.RawValue() = 100;
  speed.SetScale(0.01f, 0.0f);
  rootParticle->floats[ParticleRecord::kAlong] = 0.0f;
  rootParticle->floats[ParticleRecord::kAcross] = 0.0f;
}

// The shared nodes still point at the other root after this; AttachRuntimeObject relinks them. The
// parent base is built anew, so parentLink stays null, which is what ends the nodes' depth count.
ZKW_PSTree_Root::ZKW_PSTree_Root(const ZKW_PSTree_Root& other)
    : DS_ABObj_Constructor(other),
      ZKW_PSTree_Node_Parent(),
      effectLink(other.effectLink),
      position(other.position.Value()),
      children(other.children),
      restartFlag(other.restartFlag.Value()),
      scale(other.scale),
      transparency(other.transparency),
      reserved(other.reserved),
      speed(other.speed),
      mesh(other.mesh),
      rootParticle(other.rootParticle),
      effect(other.effect) {}

bool ZKW_PSTree_Root::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_PSTree_Root", 4);
  WriteFileLink(archive, effectLink);
  DS_IOF_Virtual& io = archive.io();
  WriteVector3(io, position.Value());
  io.WriteInt32(reserved);
  io.WriteInt32(restartFlag.Value());
  io.WriteUInt32(scale.Value());
  io.WriteUInt32(transparency.Value());
  io.WriteUInt32(speed.Value());
  WriteSmartVector(archive, children);
  return DS_ABObj_Constructor::Save(archive);
}

bool ZKW_PSTree_Root::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  ReadEffectLink(archive, effectLink);
  DS_IOF_Virtual& io = archive.io();
  ReadVector3(io, position.RawValue());
  io.ReadInt32(reserved);
  // A field that the record is too old to hold keeps its present value; on a fresh root that is
  // restart flag 1, scale 100, transparency 0 and speed 100.
  if (version >= 2) io.ReadInt32(restartFlag.RawValue());
  if (version >= 3) {
    ReadChangedUInt32(archive, scale);
    ReadChangedUInt32(archive, transparency);
  }
  if (version >= 4) ReadChangedUInt32(archive, speed);
  ReadSmartVector(archive, children);
  for (const DS_SafePtr<ZKW_PSTree_Node>& child : children.Value())
    child->SetParent(this);
  return DS_ABObj_Constructor::ReadBody(archive, ReadBaseHeader(archive));
}

ZKW_PSTree_Root::~ZKW_PSTree_Root() {
  for (const DS_SafePtr<ZKW_PSTree_Node>& child : children.Value())
    if (child && child->parentLink == this) child->SetParent(nullptr);
}

void ZKW_PSTree_Root::AddChild(DS_SafePtr<ZKW_PSTree_Node> child) {
  if (!child) return;
  child->SetParent(this);
  children.Insert(INT_MAX, child);
}

void ZKW_PSTree_Root::Restart() {
  if (restartFlag.Value() == 0) return;
  for (const DS_SafePtr<ZKW_PSTree_Node>& child : children.Value())
    child->ClearParticles();
  rootParticle->floats[ParticleRecord::kAge] = 0.0f;
  for (const DS_SafePtr<ZKW_PSTree_Node>& child : children.Value())
    child->SpawnForParent(rootParticle);
}

std::unique_ptr<ZKW_PSTree_Root> ZKW_PSTree_Root::Clone() const {
  return std::make_unique<ZKW_PSTree_Root>(*this);
}

std::unique_ptr<ZKW_RenderObj> ZKW_PSTree_Root::CreateRuntimeObject() {
  std::unique_ptr<ZKW_PSTree_Root> clone = Clone();
  // The mesh takes ownership of the clone, so the plain pointer is kept to reach it after the
  // move.
  ZKW_PSTree_Root* root = clone.get();
  auto object = std::make_unique<ZKW_PtclSys_Mesh>(std::move(clone));
  root->mesh = object.get();
  root->AttachRuntimeObject();
  return object;
}

void ZKW_PSTree_Root::AttachRuntimeObject() {
  DS_DocResManager* document = CurrentDocument();
  effect = document != nullptr ? document->GetEffect(effectLink) : ComRef<gfx::Effect>();
  // With keepGuid 0 the tree goes to the middle of the picture, (960, 540, 0) for 1920 by 1080.
  // Without a render context it keeps the position it was cloned with.
  if (keepGuid == 0) {
    const RenderContext* context = RenderContextTlsSlot::Get();
    if (context != nullptr)
      position.SetValueSilently(
          D3DXVECTOR3(context->pictureW * 0.5f, context->pictureH * 0.5f, 0.0f));
  }
  for (const DS_SafePtr<ZKW_PSTree_Node>& child : children.Value()) {
    child->CreateDeviceObjects();
    child->SpawnForParent(rootParticle);
    // Moves the top node over from the root this one was cloned from, so that TreeEffect, asked
    // from below, answers the effect loaded above.
    child->SetParent(this);
  }
}

ZKW_PtclSys_Mesh::~ZKW_PtclSys_Mesh() {
  for (const DS_SafePtr<ZKW_PSTree_Node>& child : root_->children.Value())
    child->ClearParticles();
}

void ZKW_PtclSys_Mesh::Update(float now) {
  ZKW_PSTree_Root& root = *root_;
  MediaSpeedParam& clock = root.speed;
  // The first update of the clock moves the tree by nothing, whatever its step.
  const bool fresh = clock.localTime == 0.0f;
  // The test for a fresh clock has to come before this call, because it looks at the state the
  // last update left.
  clock.Advance(now);
  const float step = fresh ? 0.0f : clock.step;
  lastStep = step;

  ParticleRecord& particle = *root.rootParticle;
  particle.Position() = root.position.Value();
  // Transparency 25 gives an alpha of 1 - 0.25 = 0.75.
  particle.floats[ParticleRecord::kAlpha] = root.transparency.Scaled();
  const float s = root.scale.Scaled();
  ScalingAboutPivot(&particle.scaleMatrix, &root.position.Value(), s, s, s);

  const ParticleList parents = {root.rootParticle};
  unsigned count = 0;
  for (const DS_SafePtr<ZKW_PSTree_Node>& child : root.children.Value())
    count += child->UpdateParticles(step, parents);
  // The age grows after the nodes have run, so they see the age at the start of the step: at age
  // 1.0 and step 0.04 they see 1.0, and 1.04 on the next update.
  particle.floats[ParticleRecord::kAge] += step;
  // The nodes' counts are summed first so that the list has its full size before the first node
  // takes a batch.
  batches_.resize(count);
  size_t index = 0;
  const auto& list = root.children.Value();
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    (*it)->FillVertices(batches_, &index);
}

void ZKW_PtclSys_Mesh::Render(DS_2D_Light& renderer, int* readerCount) {
  // Walked even without an effect: the nodes that announced a reader of the picture below switch
  // the target, and none draws.
  size_t index = 0;
  const auto& list = root_->children.Value();
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    (*it)->Render(batches_, &index, renderer, readerCount);
}

int ZKW_PtclSys_Mesh::NeedsPictureBelow() const {
  if (!IsActive()) return 0;
  int sum = 0;
  const auto& list = root_->children.Value();
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    sum += (*it)->NeedsPictureBelow();
  return sum;
}
