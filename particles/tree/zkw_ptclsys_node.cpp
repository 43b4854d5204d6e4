/*
 * Implements the walks over a particle node tree and the reading and writing of its nodes. The
 * base node mostly passes each call on to its children, or up to its parent for coordinates, and
 * derived kinds add their own work. The root starts the spawn and update walks, handing its own
 * particle list to the first level as parents. Filling and rendering share a running batch index,
 * so both have to visit the nodes in the same order.
 */
#include "particles/tree/zkw_ptclsys_node.h"

#include <climits>
#include <memory>
#include <utility>

#include "core/registry/read_by_name.h"
#include "platform/math/d3dx_math.h"

std::unique_ptr<ZKW_PtclSys_Physics> ReadPhysicsByName(DS_IOF_Archive& archive) {
  std::unique_ptr<ZKW_IOF_Item> item = ReadByName(archive, GetIofItemRegistry());
  auto* physics = dynamic_cast<ZKW_PtclSys_Physics*>(item.get());
  // A null item and an item of another class both end here; the latter is freed by item on return.
  if (physics == nullptr) return nullptr;
  item.release();
  return std::unique_ptr<ZKW_PtclSys_Physics>(physics);
}

bool ZKW_PtclSys_Node::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_PtclSys_Node", 2);
  archive.io().WriteWideString(name);
  WriteSmartVector(archive, children);
  // Always empty, but it holds the place that ReadBody skips over before the effects.
  archive.io().WriteWideString(zkw_string());
  WriteSmartVector(archive, effects);
  return true;
}

void ZKW_PtclSys_Node::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  archive.io().ReadWideString(name);
  ReadSmartVector(archive, children);
  // Parents are not stored in the record, so the links are rebuilt here.
  for (const DS_SafePtr<ZKW_PtclSys_Node>& child : children.Value())
    child->parent = this;
  if (version >= 2) {
    // Read only to move the archive on to the effects; the value is dropped.
    zkw_string attachment;
    archive.io().ReadWideString(attachment);
    ReadSmartVector(archive, effects);
  }
}

void ZKW_PtclSys_Node::AddChild(DS_SafePtr<ZKW_PtclSys_Node> child) {
  if (!child) return;
  child->parent = this;
  children.Insert(INT_MAX, child);
}

// Leaves the matrix alone when there is no parent, so the caller has to pass in an initialised
// one, such as the identity.
void ZKW_PtclSys_Node::ComputeWorldMatrix(D3DXMATRIX* m) const {
  if (parent != nullptr) parent->ComputeWorldMatrix(m);
}

void ZKW_PtclSys_Node::WorldToLocal(D3DXVECTOR3* p) const {
  if (parent != nullptr) parent->WorldToLocal(p);
}

void ZKW_PtclSys_Node::CreateDeviceObjects() {
  for (const DS_SafePtr<ZKW_PtclSys_Node>& child : children.Value())
    child->CreateDeviceObjects();
}

void ZKW_PtclSys_Node::Reset() {
  for (const DS_SafePtr<ZKW_PtclSys_Node>& child : children.Value())
    child->Reset();
}

void ZKW_PtclSys_Node::SpawnFromParents(ParticleList* parents) {
  for (const DS_SafePtr<ZKW_PtclSys_Node>& child : children.Value())
    child->SpawnFromParents(parents);
}

// Unlike the other walks, this default does not visit the children; a kind whose children should
// move has to override it, as the root does.
int ZKW_PtclSys_Node::UpdateParticles(float, ParticleList*) {
  return 0;
}

void ZKW_PtclSys_Node::FillChildren(QuadBatches& batches, size_t* index) {
  // With children A and B that fill one batch each, B takes batch 0 and A batch 1. RenderChildren
  // has to keep this order, or A would draw B's vertices.
  const auto& list = children.Value();
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    (*it)->FillVertices(batches, index);
}

void ZKW_PtclSys_Node::RenderChildren(QuadBatches& batches, size_t* index, DS_2D_Light& renderer,
                                      int* readerCount) {
  const auto& list = children.Value();
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    (*it)->Render(batches, index, renderer, readerCount);
}

void ZKW_PtclSys_Node::FillVertices(QuadBatches& batches, size_t* index) {
  FillChildren(batches, index);
}

void ZKW_PtclSys_Node::Render(QuadBatches& batches, size_t* index, DS_2D_Light& renderer,
                              int* readerCount) {
  RenderChildren(batches, index, renderer, readerCount);
}

int ZKW_PtclSys_Node::NeedsPictureBelow() const {
  int sum = 0;
  for (const DS_SafePtr<ZKW_PtclSys_Node>& child : children.Value())
    sum += child->NeedsPictureBelow();
  return sum;
}

ZKW_PtclSysNode_Root::ZKW_PtclSysNode_Root(const D3DXVECTOR3& at)
    : physics(std::make_unique<ZKW_PtclSysPhys_RootPnt>(at)) {}

bool ZKW_PtclSysNode_Root::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_PtclSysNode_Root", 1);
  physics->Save(archive);
  return ZKW_PtclSys_Node::Save(archive);
}

void ZKW_PtclSysNode_Root::ReadBody(DS_IOF_Archive& archive, uint32_t) {
  // A null result keeps the physics made by the constructor, so physics is never empty after a
  // read.
  if (auto root = ReadPhysicsAs<ZKW_PtclSysPhys_RootPnt>(archive))
    physics = DS_SafePtr<ZKW_PtclSysPhys_RootPnt>(std::move(root));
  ReadNodePart(archive);
}

// With position (1, 2, 3) and target offset (10, 0, 0) the origin is (11, 2, 3).
// ComputeWorldMatrix adds it and WorldToLocal takes it away again.
D3DXVECTOR3 ZKW_PtclSysNode_Root::Origin() const {
  const D3DXVECTOR3& at = physics->position.Value();
  const float* offset = physics->targetOffset;
  return D3DXVECTOR3(at.x + offset[0], at.y + offset[1], at.z + offset[2]);
}

void ZKW_PtclSysNode_Root::ComputeWorldMatrix(D3DXMATRIX* m) const {
  ZKW_PtclSys_Node::ComputeWorldMatrix(m);
  const D3DXVECTOR3 origin = Origin();
  D3DXMATRIX translation;
  D3DXMatrixTranslation(&translation, origin.x, origin.y, origin.z);
  *m = *m * translation;
}

void ZKW_PtclSysNode_Root::WorldToLocal(D3DXVECTOR3* p) const {
  *p -= Origin();
  ZKW_PtclSys_Node::WorldToLocal(p);
}

void ZKW_PtclSysNode_Root::SpawnFromParents(ParticleList*) {
  // The scope has to last for the whole walk, so that the particles made below count against this
  // tree's budget.
  const TreeWalkScope walk(count_);
  ZKW_PtclSys_Node::SpawnFromParents(&physics->particles);
  asSpawned_ = true;
}

int ZKW_PtclSysNode_Root::UpdateParticles(float step, ParticleList*) {
  const TreeWalkScope walk(count_);
  // Cleared before anything moves, so a later Restart rebuilds the tree instead of returning
  // early.
  asSpawned_ = false;
  // The root point is updated before the children, which read its particle as their parent.
  physics->Update(nullptr, step);
  int batches = 0;
  for (const DS_SafePtr<ZKW_PtclSys_Node>& child : children.Value())
    batches += child->UpdateParticles(step, &physics->particles);
  return batches;
}
